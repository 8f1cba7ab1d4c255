#pragma once

#include "TableGrid.h"

#include <string>

namespace pairsheet {

// Copies the used area (A1 to the last used cell) of the first sheet of a workbook into the grid,
// through the "Excel.Application" automation server: sheet row i, column j lands in grid cell
// (j-1, i-1), each value turned into text in the user's locale. A sheet with one used cell, or
// none, gives one row and one column: the server's single value for a one-cell range is taken
// as a block of one element. Returns true after a normal run;
// every failure throws (AutomationError with the server's or the conversion's message). The server
// is quit on every path.
bool LoadSheetIntoGrid(TableGrid& grid, const std::string& fileName);

} // namespace pairsheet
