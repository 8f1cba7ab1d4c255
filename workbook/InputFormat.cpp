/*
 * Keeps one table of the readable formats and derives from it the lookup by format and the filter
 * texts of the open dialog.
 */
#include "workbook/InputFormat.h"

namespace pairsheet::workbook {

namespace {

// CSV also has to stay last because inputFormatInfo() returns the last entry for a format that has
// no row here.
const std::vector<InputFormatInfo> kInputFormats = {
    {InputFormat::Xls, "Exceltabellen", {".xls"}},
    {InputFormat::Xlsx, "Excel-Arbeitsmappen", {".xlsx", ".xlsm"}},
    {InputFormat::Xlsb, "Binäre Excel-Arbeitsmappen", {".xlsb"}},
    {InputFormat::Ods, "OpenDocument-Tabellen", {".ods"}},
    {InputFormat::FlatOds, "Flache OpenDocument-Tabellen", {".fods"}},
    {InputFormat::Xml2003, "XML-Kalkulationstabellen 2003", {".xml"}},
    {InputFormat::Html, "HTML-Tabellen", {".html", ".htm"}},
    {InputFormat::Csv, "CSV-Dateien", {".csv"}},
};

// The first pattern goes without a leading blank: ".xlsx" and ".xlsm" give "*.xlsx *.xlsm".
std::string patterns(const InputFormatInfo& info) {
    std::string list;
    for (const std::string_view extension : info.extensions)
        list += (list.empty() ? "*" : " *") + std::string(extension);
    return list;
}

} // namespace

std::span<const InputFormatInfo> inputFormats() {
    // The span points into the table itself, which lives until the program ends.
    return kInputFormats;
}

const InputFormatInfo& inputFormatInfo(InputFormat format) {
    for (const InputFormatInfo& info : kInputFormats)
        if (info.format == format)
            return info;
    return kInputFormats.back();
}

std::string dialogFilter(const InputFormatInfo& info) {
    return std::string(info.dialogText) + " (" + patterns(info) + ")";
}

std::string allTablesFilter() {
    std::string all;
    for (const InputFormatInfo& info : kInputFormats)
        all += (all.empty() ? "" : " ") + patterns(info);
    return "Alle Tabellen (" + all + ")";
}

} // namespace pairsheet::workbook
