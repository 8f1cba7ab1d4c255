#include "Sheet.h"

#include "WorkbookError.h"

#include <algorithm>

namespace pairsheet::workbook {

namespace {

// Rows and columns count from 1; beyond that a sheet takes any extent memory allows, and each
// reader keeps to its own format's limits.
void checkAddress(const Sheet& sheet, std::uint32_t row, std::uint32_t column) {
    if (row < 1 || column < 1)
        throw WorkbookError("Das Tabellenblatt \"" + sheet.name +
                            "\" enth\xC3\xA4lt eine Zelle ohne g\xC3\xBCltige Adresse (Zeile " +
                            std::to_string(row) + ", Spalte " + std::to_string(column) + ").");
}

const std::vector<Sheet::Cell> kNoCells;

} // namespace

void Sheet::setCell(std::uint32_t row, std::uint32_t column, CellValue value) {
    checkAddress(*this, row, column);
    if (rows_.size() < row)
        rows_.resize(row);
    auto& cells = rows_[row - 1];
    // Readers deliver cells in column order, so appending is the common case.
    if (cells.empty() || cells.back().column < column) {
        cells.push_back({column, std::move(value)});
    } else {
        auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                   [](const Cell& c, std::uint32_t col) { return c.column < col; });
        if (at != cells.end() && at->column == column)
            at->value = std::move(value);
        else
            cells.insert(at, {column, std::move(value)});
    }
    lastRow_ = std::max(lastRow_, row);
    lastColumn_ = std::max(lastColumn_, column);
}

void Sheet::markUsed(std::uint32_t row, std::uint32_t column) {
    checkAddress(*this, row, column);
    lastRow_ = std::max(lastRow_, row);
    lastColumn_ = std::max(lastColumn_, column);
}

const CellValue* Sheet::cell(std::uint32_t row, std::uint32_t column) const {
    const auto& cells = this->row(row);
    auto at = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const Cell& c, std::uint32_t col) { return c.column < col; });
    if (at == cells.end() || at->column != column || at->value.kind == CellKind::Empty)
        return nullptr;
    return &at->value;
}

const std::vector<Sheet::Cell>& Sheet::row(std::uint32_t row) const {
    if (row < 1 || row > rows_.size())
        return kNoCells;
    return rows_[row - 1];
}

} // namespace pairsheet::workbook
