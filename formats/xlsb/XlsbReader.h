#pragma once

#include "formats/package/ZipPackage.h"
#include "workbook/Sheet.h"
#include "workbook/WorkbookFile.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace pairsheet::formats::xlsb {

// Reads a binary Excel workbook (.xlsb): the zip package of an .xlsx workbook whose parts are
// binary records instead of XML. The worksheets come in tab order with their names (chart, dialog
// and macro sheets are left out; hidden sheets are worksheets all the same), with the one that was
// active when it was saved. Only the sheet asked for is read. Cells deliver what the .xlsx reader
// delivers: numbers (dates and currency amounts by their number format, dates moved to the 1900
// date system when the file counts from 1904), texts, booleans, error values and the saved results
// of formulas; blank cells extend the used range.
// Throws workbook::WorkbookError with a German message naming the file for anything that is not
// such a workbook, is damaged (a record cut off or too short, a sheet pointing at another part, a
// missing shared string), holds a cell beyond 1,048,576 rows or 16,384 columns or a text longer
// than 32,767 characters, inflates beyond limits, or does not fit into memory.
std::unique_ptr<workbook::WorkbookFile> openXlsb(formats::package::ZipPackage package);

// The same for a file, and for a file held in memory (displayName names it in messages), each
// with its first worksheet read.
workbook::Workbook readXlsb(const std::filesystem::path& file,
                            formats::package::ZipLimits limits = {});
workbook::Workbook readXlsbBytes(std::string_view bytes, const std::string& displayName,
                                 formats::package::ZipLimits limits = {});

// Whether a zip package is a binary workbook: its officeDocument relationship names a binary
// workbook part that is there. Throws WorkbookError for malformed relationships.
bool isXlsbPackage(formats::package::ZipPackage& package);

} // namespace pairsheet::formats::xlsb
