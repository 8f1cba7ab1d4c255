#pragma once

#include "grid/GridCells.h"
#include "grid/TableGrid.h"

#include <string>

namespace pairsheet::test {

// The grid as text, one line per row with its cells joined by "|", for readable comparisons.
inline std::string dumpGrid(const GridCells& grid) {
    std::string out;
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.columnCount(); ++c) {
            if (c > 0)
                out += '|';
            out += grid.cell(c, r);
        }
        out += '\n';
    }
    return out;
}

// A grid filled from rows of texts; the widest row sets the column count.
inline TableGrid makeGrid(std::initializer_list<std::initializer_list<const char*>> rows) {
    TableGrid grid;
    int columns = 1;
    for (const auto& row : rows)
        columns = std::max(columns, static_cast<int>(row.size()));
    grid.setColumnCount(columns);
    grid.setRowCount(static_cast<int>(rows.size()));
    int r = 0;
    for (const auto& row : rows) {
        int c = 0;
        for (const char* text : row)
            grid.setCell(c++, r, text);
        ++r;
    }
    return grid;
}

// A grid of rows x columns whose cell (c, r) holds "Zelle r/c", all different: a result that
// outgrows a size limit.
inline TableGrid numberedGrid(int rows, int columns) {
    TableGrid grid;
    grid.setColumnCount(columns);
    grid.setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid.setCell(c, r, "Zelle " + std::to_string(r) + "/" + std::to_string(c));
    return grid;
}

} // namespace pairsheet::test
