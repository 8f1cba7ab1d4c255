#pragma once

#include <cstdint>
#include <string_view>

namespace pairsheet::workbook {

// A rectangular block of texts that a writer saves row by row, without the caller copying it into
// a Sheet first (a result of a million rows is written straight from the block it arrived in).
class CellTextSource {
public:
    virtual ~CellTextSource() = default;
    virtual std::uint32_t rowCount() const = 0;
    virtual std::uint32_t columnCount() const = 0;
    // The text of a cell, row and column from 0. Valid until the next call.
    virtual std::string_view text(std::uint32_t row, std::uint32_t column) const = 0;
};

} // namespace pairsheet::workbook
