#pragma once

#include "workbook/CellTextSource.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pairsheet::test {

using Rows = std::vector<std::vector<std::string>>;

// Cells given row by row; every row as long as the first.
class RowsSource : public workbook::CellTextSource {
public:
    explicit RowsSource(Rows rows) : rows_(std::move(rows)) {}
    std::uint32_t rowCount() const override { return static_cast<std::uint32_t>(rows_.size()); }
    std::uint32_t columnCount() const override {
        return rows_.empty() ? 0 : static_cast<std::uint32_t>(rows_[0].size());
    }
    std::string_view text(std::uint32_t row, std::uint32_t column) const override {
        return rows_[row][column];
    }

private:
    Rows rows_;
};

// A block of any size that holds one text everywhere, without storing it.
class UniformSource : public workbook::CellTextSource {
public:
    UniformSource(std::uint32_t rows, std::uint32_t columns, std::string text)
        : rows_(rows), columns_(columns), text_(std::move(text)) {}
    std::uint32_t rowCount() const override { return rows_; }
    std::uint32_t columnCount() const override { return columns_; }
    std::string_view text(std::uint32_t, std::uint32_t) const override { return text_; }

private:
    std::uint32_t rows_;
    std::uint32_t columns_;
    std::string text_;
};

} // namespace pairsheet::test
