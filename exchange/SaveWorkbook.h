// Fixed by the program's design: CellRef, SaveGridToWorkbook; every other name here is ours.
#pragma once

#include "grid/GridCells.h"

#include <string>

namespace pairsheet {

// The A1 name of a cell: the column's letters followed by the row number (CellRef(40, 7) = "G40").
// Columns go on past XFD as XFE, XFF, ...: a name, whatever a format can hold.
std::string CellRef(int row, int column);

// Writes every cell of the grid, as text, into the first sheet of a new workbook named sheetName,
// through the "Excel.Application" automation server, and saves it under fileName exactly as given
// (the format follows the extension). Returns true when the file was written; a failed save throws
// AutomationError with the server's reason. The server is quit on every path. A grid larger than
// the chosen format holds throws WorkbookError before the block is built or the server started,
// with the message the server would give, naming the formats that hold it.
bool SaveGridToWorkbook(const GridCells& grid, const std::string& sheetName,
                        const std::string& fileName);

} // namespace pairsheet
