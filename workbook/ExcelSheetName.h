#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pairsheet::workbook {

// The rule for the names of an Excel workbook's sheets, the same in .xls and .xlsx and in the
// server that stands in for the spreadsheet application: 1 to 31 characters (counted in UTF-16
// code units, as the formats count them), none of [ ] : * ? / \, not beginning or ending with an
// apostrophe.

// Why name breaks the rule, as the end of a German sentence ("er ist leer", "er ist länger als
// 31 Zeichen", ...), or nothing when it keeps it.
std::optional<std::string> excelSheetNameProblem(std::string_view name);

// Throws WorkbookError saying that fileName cannot be saved when name breaks the rule.
void checkExcelSheetName(const std::string& name, const std::string& fileName);

} // namespace pairsheet::workbook
