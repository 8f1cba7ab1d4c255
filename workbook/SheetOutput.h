#pragma once

#include "workbook/CellTextSource.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pairsheet::workbook {

// A block of cells, rows and columns from 1, first to last inclusive.
struct CellBlock {
    std::uint32_t firstRow;
    std::uint32_t firstColumn;
    std::uint32_t lastRow;
    std::uint32_t lastColumn;
};

// One sheet as a writer saves it: its name, its cells from A1, and how it shows them.
struct SheetOutput {
    std::string name;
    const CellTextSource& cells;
    // Rows at the top that stay in view while the rest scrolls (frozen panes); 0 for none.
    std::uint32_t frozenRows = 0;
    // The block whose first row carries filter buttons, where the format has them.
    std::optional<CellBlock> autoFilter;
};

// The formats of the typed cells of the sheets, each once, in the order first met; a writer
// declares them before it writes the cells.
std::vector<ShownFormat> shownFormatsUsed(std::span<const SheetOutput> sheets);

// The place of a format in the list shownFormatsUsed gave.
std::size_t placeOf(const std::vector<ShownFormat>& formats, const ShownFormat& format);

} // namespace pairsheet::workbook
