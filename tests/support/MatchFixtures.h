#pragma once

#include "grid/TableGrid.h"

#include <memory>
#include <string>
#include <vector>

namespace pairsheet::test {

using Rows = std::vector<std::vector<std::string>>;

// A loaded table: header row "Spalte 1".."Spalte n" (the one fixed row), then the given rows.
// The widest row sets the column count unless columns asks for more.
inline TableGrid loadedTable(const Rows& rows, int columns = 1) {
    for (const auto& row : rows)
        columns = std::max(columns, static_cast<int>(row.size()));
    TableGrid grid;
    grid.setColumnCount(columns);
    grid.setRowCount(static_cast<int>(rows.size()) + 1);
    for (int c = 0; c < columns; ++c)
        grid.setCell(c, 0, "Spalte " + std::to_string(c + 1));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            grid.setCell(static_cast<int>(c), static_cast<int>(r) + 1, rows[r][c]);
    if (grid.rowCount() > 1)
        grid.setFixedRows(1);
    return grid;
}

// A table as runMatch shares it with its result.
inline std::shared_ptr<const TableGrid> shared(TableGrid table) {
    return std::make_shared<const TableGrid>(std::move(table));
}

} // namespace pairsheet::test
