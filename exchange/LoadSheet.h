// Fixed by the program's design: LoadSheetIntoGrid; every other name here is ours to change.
#pragma once

#include "grid/TableGrid.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pairsheet {

namespace automation {
class Variant;
struct LocaleSettings;
} // namespace automation

// How a load turns what the server delivers into the grid's texts.
struct LoadOptions {
    // Error cells (#DIV/0!, #N/A, ...) load as their names in the user's language ("#DIV/0!",
    // "#NV", "#WERT!", "#BEZUG!", "#NAME?", "#ZAHL!", "#NULL!" in German) instead of ending the
    // load with the conversion error.
    bool errorValuesAsText = false;
    // The loaded worksheet's name is asked of the server (one more call) into LoadNotes::sheetName.
    bool readSheetName = false;
};

// What a load did that the user should be told of besides the table itself.
struct LoadNotes {
    // The sheet's last used cell, when its used range was too large to read but the cells that
    // hold values were not: the load then stopped at the last row and column holding a value,
    // and what lies beyond holds only formatting.
    struct Cell {
        std::int32_t row;
        std::int32_t column;
    };
    std::optional<Cell> usedRangeEnd;
    // With LoadOptions::readSheetName, the name of the worksheet that was loaded.
    std::string sheetName;
};

// The text of one value of the block as a grid cell shows it in the locale
// (automation::variantToText), and with errorValuesAsText an error value's name.
std::string loadedCellText(const automation::Variant& value,
                           const automation::LocaleSettings& locale, const LoadOptions& options);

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

// Either of the above (the first worksheet without a sheet), with the options. When the server
// refuses to read the used range (it is too large) and the area up to the last row and column
// holding a value is smaller, that area is loaded instead and notes, if given, names the used
// range's last cell; the refusal of the smaller area, if any, passes on as usual.
bool LoadSheetIntoGrid(TableGrid& grid, const std::string& fileName,
                       const std::optional<std::string>& sheet, const LoadOptions& options,
                       LoadNotes* notes = nullptr);

} // namespace pairsheet
