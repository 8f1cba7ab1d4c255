/*
 * Tests a sheet name against Excel's naming rule and words the first breach it finds as the end of
 * a German sentence, which the throwing check then builds into its save error.
 */
#include "workbook/ExcelSheetName.h"

#include "workbook/Utf8.h"
#include "workbook/WorkbookError.h"

namespace pairsheet::workbook {

namespace {

constexpr std::size_t kMaxSheetName = 31;

} // namespace

std::optional<std::string> excelSheetNameProblem(std::string_view name) {
    if (name.empty())
        return "er ist leer";
    // Counts UTF-16 units, not bytes: "ä" takes two bytes in UTF-8 but counts once.
    if (utf16Length(name) > kMaxSheetName)
        return "er ist länger als 31 Zeichen";
    if (name.find_first_of("[]:*?/\\") != std::string_view::npos)
        return "er enthält eines der Zeichen [ ] : * ? / \\";
    // front() and back() need at least one character, so the test for an empty name has to come
    // first.
    if (name.front() == '\'' || name.back() == '\'')
        return "er beginnt oder endet mit einem Apostroph";
    return std::nullopt;
}

void checkExcelSheetName(const std::string& name, const std::string& fileName) {
    if (const auto problem = excelSheetNameProblem(name))
        throw WorkbookError("Die Datei \"" + fileName +
                            "\" kann nicht gespeichert werden: Der Blattname \"" + name +
                            "\" ist in einer Excel-Arbeitsmappe nicht erlaubt, " + *problem + ".");
}

} // namespace pairsheet::workbook
