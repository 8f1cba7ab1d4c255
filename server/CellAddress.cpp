/*
 * Reads cell references in one left-to-right pass per cell. parseCellArea splits the text at the
 * first colon, sends each side through parseCell and joins the two one-cell areas with united, so
 * the corners may come in either order: "D25:A1" gives rows 1 to 25, columns 1 to 4. If either
 * side fails, the whole reference does.
 */
#include "server/CellAddress.h"

#include <algorithm>

namespace pairsheet::server {

namespace {

std::optional<CellArea> parseCell(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '$')
        ++i;
    std::uint64_t column = 0;
    const std::size_t lettersStart = i;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper < 'A' || upper > 'Z')
            break;
        // Letters count in base 26 with A as 1, so "AB" gives 1 * 26 + 2 = 28. Checking the limit
        // after each letter keeps the next multiplication far from overflowing 64 bits.
        column = column * 26 + static_cast<std::uint64_t>(upper - 'A' + 1);
        if (column > kSheetColumns)
            return std::nullopt;
    }
    if (i == lettersStart)
        return std::nullopt;
    if (i < text.size() && text[i] == '$')
        ++i;
    std::uint64_t row = 0;
    const std::size_t digitsStart = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        row = row * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (row > kSheetRows)
            return std::nullopt;
    }
    // Leftover text fails here, such as the second colon in "A1:B2:C3".
    if (i == digitsStart || i != text.size() || row == 0)
        return std::nullopt;
    const auto r = static_cast<std::uint32_t>(row);
    const auto c = static_cast<std::uint32_t>(column);
    return CellArea{r, c, r, c};
}

} // namespace

CellArea CellArea::united(const CellArea& other) const {
    return {std::min(firstRow, other.firstRow), std::min(firstColumn, other.firstColumn),
            std::max(lastRow, other.lastRow), std::max(lastColumn, other.lastColumn)};
}

std::optional<CellArea> parseCellArea(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return parseCell(text);
    const auto first = parseCell(text.substr(0, colon));
    const auto second = parseCell(text.substr(colon + 1));
    if (!first || !second)
        return std::nullopt;
    return first->united(*second);
}

} // namespace pairsheet::server
