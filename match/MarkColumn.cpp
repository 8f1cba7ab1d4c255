/*
 * Keeps marks in column 0, growing the grid just when a non-empty mark falls below its last row.
 */
#include "match/MarkColumn.h"

namespace pairsheet {

std::string_view readMark(const TableGrid& marks, int row) {
    return marks.cell(0, row);
}

void writeMark(TableGrid& marks, int row, std::string_view mark) {
    if (row < 0)
        return;
    if (row >= marks.rowCount()) {
        if (mark.empty())
            return;
        marks.setRowCount(row + 1);
    }
    marks.setCell(0, row, mark);
}

} // namespace pairsheet
