// Fixed by the program's design: LoadSheetIntoGrid; every other name here is ours to change.
#pragma once

#include "grid/TableGrid.h"

#include <optional>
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

// The same for a chosen worksheet instead of the first. `sheet` is a worksheet's name or its
// number from 1 in tab order (chart, dialog and macro sheets are no worksheets): a worksheet of
// that name wins (written exactly so, else differing only in case, as the server compares names),
// then the number. A workbook without such a sheet throws AutomationError (kException) with
// 'Die Datei "x" hat kein Tabellenblatt "Foo". Tabellenblätter: 1 "A", 2 "B"'. Only the chosen
// sheet's cells are read.
bool LoadSheetIntoGrid(TableGrid& grid, const std::string& fileName, const std::string& sheet);

// Either of the two above (the first sheet when `sheet` is empty), with one more call that asks
// the server for the loaded worksheet's name and puts it into sheetName.
bool LoadSheetIntoGrid(TableGrid& grid, const std::string& fileName,
                       const std::optional<std::string>& sheet, std::string& sheetName);

} // namespace pairsheet
