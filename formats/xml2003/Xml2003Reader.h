#pragma once

#include "workbook/Sheet.h"
#include "workbook/WorkbookFile.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace pairsheet::formats::xml2003 {

// Whether a file's first bytes are those of an XML spreadsheet as Excel 2002 and 2003 save it:
// markup whose root is a Workbook element of the namespace
// urn:schemas-microsoft-com:office:spreadsheet.
bool isXml2003(std::string_view head);

// Reads an XML spreadsheet: every worksheet in order with its name, the cells of the first (see
// Xml2003Handler for the cell rules), and the worksheet that was active when it was saved. Throws
// WorkbookError with a German message naming the file when it cannot be read, is not well-formed
// XML or no such spreadsheet, holds no worksheet, or breaks the limits of a sheet.
workbook::Workbook readXml2003(const std::filesystem::path& file);

// Opens the spreadsheet as readXml2003 does, keeping its bytes so that any other worksheet is read
// when its cells are asked for. Throws as readXml2003.
std::unique_ptr<workbook::WorkbookFile> openXml2003(const std::filesystem::path& file);

// openXml2003 for a file already read whole; displayName names it in error messages.
std::unique_ptr<workbook::WorkbookFile> openXml2003Document(std::string document,
                                                            const std::string& displayName);

// The same for a file already in memory; displayName names it in error messages.
workbook::Workbook readXml2003Bytes(std::string_view bytes, const std::string& displayName);

} // namespace pairsheet::formats::xml2003
