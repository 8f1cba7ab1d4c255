#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pairsheet::server {

// The server's sheets take as many rows and columns as memory allows, beyond what any file format
// holds (each writer checks its own format's limit); a cell's row and column only have to fit the
// 32-bit Row and Column properties.
inline constexpr std::uint32_t kSheetRows = 2147483647;
inline constexpr std::uint32_t kSheetColumns = 2147483647;

// One cell, row and column from 1.
struct CellPlace {
    std::uint32_t row = 1;
    std::uint32_t column = 1;
};

// A rectangle of cells, rows and columns from 1, corners included.
struct CellArea {
    std::uint32_t firstRow = 1;
    std::uint32_t firstColumn = 1;
    std::uint32_t lastRow = 1;
    std::uint32_t lastColumn = 1;

    std::uint32_t rows() const { return lastRow - firstRow + 1; }
    std::uint32_t columns() const { return lastColumn - firstColumn + 1; }
    // The smallest area holding both.
    CellArea united(const CellArea& other) const;
    bool operator==(const CellArea&) const = default;
};

// Parses an A1 reference ("B7", "$B$7", "XFE1048577") or an area ("A1:D25") inside the sheet's
// extent; anything else gives nullopt. Letters may be lower case.
std::optional<CellArea> parseCellArea(std::string_view text);

} // namespace pairsheet::server
