/*
 * Collects the distinct display formats of typed cells by scanning the sheets row by row, skipping
 * cells with empty text; a format's position in that list is its number, which placeOf looks up.
 */
#include "workbook/SheetOutput.h"

#include <algorithm>

namespace pairsheet::workbook {

std::vector<ShownFormat> shownFormatsUsed(std::span<const SheetOutput> sheets) {
    std::vector<ShownFormat> formats;
    for (const SheetOutput& sheet : sheets)
        for (std::uint32_t r = 0; r < sheet.cells.rowCount(); ++r)
            for (std::uint32_t c = 0; c < sheet.cells.columnCount(); ++c)
                if (!sheet.cells.text(r, c).empty())
                    if (const auto typed = sheet.cells.typedCell(r, c);
                        typed && placeOf(formats, typed->format) == formats.size())
                        formats.push_back(typed->format);
    return formats;
}

// Returns formats.size() for a format not in the list, which is how shownFormatsUsed recognises a
// new one.
std::size_t placeOf(const std::vector<ShownFormat>& formats, const ShownFormat& format) {
    return static_cast<std::size_t>(std::find(formats.begin(), formats.end(), format) -
                                    formats.begin());
}

} // namespace pairsheet::workbook
