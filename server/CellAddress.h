#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pairsheet::server {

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

// Parses an A1 reference ("B7", "$B$7") or an area ("A1:D25") inside the sheet's limits
// (XFD1048576); anything else gives nullopt. Letters may be lower case.
std::optional<CellArea> parseCellArea(std::string_view text);

} // namespace pairsheet::server
