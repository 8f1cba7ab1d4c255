#include "match/HeaderRow.h"

#include "match/ColumnNumber.h"
#include "match/MatchText.h"

#include <algorithm>

namespace pairsheet {

namespace {

std::string namesList(const std::vector<std::string>& headers) {
    std::string list;
    for (const std::string& name : headers)
        list += (list.empty() ? "\"" : ", \"") + name + "\"";
    return list;
}

// "Die Spalte "x" gibt es in Tabelle 2 <how>; Spalten: ..."
ColumnNameError columnNameError(std::string_view text, const std::vector<std::string>& headers,
                                int tableNumber, const char* how) {
    return ColumnNameError("Die Spalte \"" + std::string(text) + "\" gibt es in Tabelle " +
                           std::to_string(tableNumber) + " " + how +
                           "; Spalten: " + namesList(headers));
}

bool isInteger(std::string_view text) {
    try {
        parseIntegerText(text);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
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
    if (named > 1)
        throw columnNameError(text, headers, tableNumber, "mehrmals");
    if (named == 1)
        return std::to_string(std::find(headers.begin(), headers.end(), text) - headers.begin() +
                              1);
    if (!isInteger(text))
        throw columnNameError(text, headers, tableNumber, "nicht");
    return std::string(text);
}

std::string columnTextOfTitle(std::string_view text, const std::vector<std::string>& headers,
                              int tableNumber) {
    if (std::find(headers.begin(), headers.end(), text) != headers.end() || isInteger(text))
        return columnTextOf(text, headers, tableNumber);
    MatchOptions ignoringCase;
    ignoringCase.ignoreCase = true;
    const std::string folded = normalizedForMatch(text, ignoringCase);
    std::size_t found = headers.size();
    for (std::size_t c = 0; c < headers.size(); ++c) {
        if (normalizedForMatch(headers[c], ignoringCase) != folded)
            continue;
        if (found != headers.size())
            throw columnNameError(text, headers, tableNumber, "mehrmals");
        found = c;
    }
    if (found == headers.size())
        throw columnNameError(text, headers, tableNumber, "nicht");
    return std::to_string(found + 1);
}

void giveHeaderRowBack(TableGrid& table, const std::vector<std::string>& headers) {
    if (headers.empty())
        return;
    InsertGridRow(table, 1);
    for (std::size_t c = 0; c < headers.size(); ++c)
        table.setCell(static_cast<int>(c), 1, headers[c]);
    // A table that was only its title row lost its fixed row with it.
    table.setFixedRows(1);
}

} // namespace pairsheet
