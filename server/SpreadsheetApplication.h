#pragma once

#include "Dispatch.h"

#include <memory>

namespace pairsheet::server {

// A new instance of the embedded spreadsheet server: its Application object, the root that
// "Excel.Application" hands out. The object model is small: Application (Visible, DisplayAlerts,
// Workbooks, ActiveWorkbook, ActiveSheet, ActiveCell, Cells, Range, Quit), Workbooks (Count, Item
// by position or by file name, Open, Add), Workbook (Name, WorkSheets, ActiveSheet, Activate,
// SaveAs), Worksheets (Count, Item by position or name), Worksheet (Name, Index, Cells, Range,
// Activate) and ranges (Row, Column, Count, Value, Item, SpecialCells(11), Activate).
// Failures throw automation::AutomationError with a German description; after Quit every call
// fails. Numbers, dates and booleans saved as text are written in the locale of the environment.
std::shared_ptr<automation::DispatchObject> makeSpreadsheetApplication();

} // namespace pairsheet::server
