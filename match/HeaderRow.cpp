#include "match/HeaderRow.h"

#include "match/ColumnNumber.h"

#include <algorithm>

namespace pairsheet {

namespace {

std::string namesList(const std::vector<std::string>& headers) {
    std::string list;
    for (const std::string& name : headers)
        list += (list.empty() ? "\"" : ", \"") + name + "\"";
    return list;
}

} // namespace

std::vector<std::string> takeHeaderRow(TableGrid& table) {
    if (table.rowCount() < 2)
        return {};
    std::vector<std::string> headers;
    for (int c = 0; c < table.columnCount(); ++c)
        headers.emplace_back(table.cell(c, 1));
    const int fixedRows = table.fixedRows();
    // Removed in place, so the rows below keep the values their cells were loaded from. A table
    // that was only its header row is then as empty as an empty file loads, without a fixed row.
    table.removeRow(1);
    if (table.rowCount() > fixedRows)
        table.setFixedRows(fixedRows);
    return headers;
}

std::string columnTextOf(std::string_view text, const std::vector<std::string>& headers,
                         int tableNumber) {
    const auto named = std::count(headers.begin(), headers.end(), text);
    const std::string table = "Tabelle " + std::to_string(tableNumber);
    if (named > 1)
        throw ColumnNameError("Die Spalte \"" + std::string(text) + "\" gibt es in " + table +
                              " mehrmals; Spalten: " + namesList(headers));
    if (named == 1)
        return std::to_string(std::find(headers.begin(), headers.end(), text) - headers.begin() +
                              1);
    try {
        parseIntegerText(text);
    } catch (const ConversionError&) {
        throw ColumnNameError("Die Spalte \"" + std::string(text) + "\" gibt es in " + table +
                              " nicht; Spalten: " + namesList(headers));
    }
    return std::string(text);
}

} // namespace pairsheet
