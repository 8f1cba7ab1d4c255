#pragma once

#include "automation/Dispatch.h"
#include "server/FileSystemCalls.h"

#include <cstdint>
#include <memory>

namespace pairsheet::server {

// The most cells one Range.Value may deliver on this machine: as many as a quarter of its physical
// memory holds as values, the margin the match keeps for its result too.
std::uint64_t valueCellLimit();

// A new instance of the embedded spreadsheet server: its Application object, the root that
// "Excel.Application" hands out. The object model is small: Application (Visible, DisplayAlerts,
// Workbooks, ActiveWorkbook, ActiveSheet, ActiveCell, Cells, Range, Quit), Workbooks (Count, Item
// by position or by file name, Open, Add), Workbook (Name, WorkSheets, ActiveSheet, Activate,
// SaveAs), Worksheets (Count, Item by position or name), Worksheet (Name, Index, Cells, Range,
// Activate) and ranges (Row, Column, Count, Value, Item, SpecialCells(11), Activate).
// Failures throw automation::AutomationError with a German description; after Quit every call
// fails. Numbers, dates and booleans saved as text are written in the locale of the environment.
// A Range.Value of more than maxValueCells cells is refused with a message naming the file.
// SaveAs replaces files through fileSystem.
std::shared_ptr<automation::DispatchObject>
makeSpreadsheetApplication(std::uint64_t maxValueCells = valueCellLimit(),
                           FileSystemCalls& fileSystem = FileSystemCalls::system());

} // namespace pairsheet::server
