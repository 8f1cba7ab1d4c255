#pragma once

#include "workbook/Sheet.h"
#include "workbook/WorkbookFile.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace pairsheet::formats::xls {

// Reads an Excel 97-2003 workbook (BIFF8) or an Excel 5.0/95 workbook (BIFF5) from its OLE2
// container. Delivers the worksheets in tab order (chart, macro and dialog sheets are left out,
// so sheets[0] is the first worksheet); only the first is read, with its cell values and a used
// range that counts formatting-only cells, the others carry their names only. activeSheet is the
// worksheet that was selected when the file was saved (0 when a chart was). Numbers formatted as
// dates become Date (1904-based serials are moved to the 1900 system), numbers formatted as
// currency become Currency; formulas deliver their saved results. Throws WorkbookError with a
// German message naming the file when the file cannot be opened, is not an Excel workbook, is
// password-protected, is damaged (also when its container holds two workbook streams of one name),
// or holds a text of more than 32,767 characters. Any input is safe: lengths, counts and indices
// are checked before use.
workbook::Workbook readXls(const std::filesystem::path& file);

// Opens the workbook as readXls does, keeping its workbook stream so that each worksheet is read
// when its cells are asked for. Throws as readXls for everything that concerns the whole workbook.
std::unique_ptr<workbook::WorkbookFile> openXls(const std::filesystem::path& file);

// The same for a regular file the caller holds open as fd; displayName names it in error
// messages. The workbook stream is read on opening; fd stays the caller's.
std::unique_ptr<workbook::WorkbookFile> openXls(int fd, const std::string& displayName);

// The same for a file already in memory, which is needed only while this runs.
std::unique_ptr<workbook::WorkbookFile> openXlsBytes(std::string_view bytes,
                                                     const std::string& displayName);

// The same for a file already in memory; displayName names it in error messages.
workbook::Workbook readXlsBytes(std::string_view bytes, const std::string& displayName);

// Whether a file's first bytes are those of an OLE2 container, the file an Excel 97-2003 workbook
// is stored in.
bool looksLikeXls(std::string_view head);

} // namespace pairsheet::formats::xls
