#pragma once

#include "formats/package/ZipPackage.h"
#include "formats/xlsx/XlsxPartHandlers.h"
#include "workbook/Sheet.h"

#include <string>

namespace pairsheet::formats::xlsb {

// Reads the worksheet part into a sheet named name: numbers (also in the RK form), texts (inline,
// rich and shared), booleans, error values and the saved results of formulas; numbers take their
// kind from their cell style's number format. Blank cells, which carry only formatting, extend
// the used range. Throws WorkbookError naming the file (and the sheet and cell where known) for a
// part that is no worksheet, a damaged record, a cell before any row, beyond 1,048,576 rows or
// 16,384 columns, a shared string the book lacks, an unknown error value, or a text longer than a
// cell holds.
workbook::Sheet readWorksheetPart(formats::package::ZipPackage& package, const std::string& part,
                                  const xlsx::XlsxBook& book, const std::string& name);

} // namespace pairsheet::formats::xlsb
