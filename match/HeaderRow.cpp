#include "HeaderRow.h"

#include "ColumnNumber.h"
#include "ResultSections.h"

#include <algorithm>

namespace pairsheet {

namespace {

std::string namesList(const std::vector<std::string>& headers) {
    std::string list;
    for (const std::string& name : headers)
        list += (list.empty() ? "\"" : ", \"") + name + "\"";
    return list;
}

// The title in column 0 stays: a header text for that cell has no place in the title row.
void writeBesideTitle(TableGrid& result, int titleRow, int firstColumn,
                      const std::vector<std::string>& texts) {
    for (std::size_t c = firstColumn == 0 ? 1 : 0; c < texts.size(); ++c)
        result.setCell(firstColumn + static_cast<int>(c), titleRow, texts[c]);
}

} // namespace

std::vector<std::string> takeHeaderRow(TableGrid& table) {
    if (table.rowCount() < 2)
        return {};
    std::vector<std::string> headers;
    for (int c = 0; c < table.columnCount(); ++c)
        headers.emplace_back(table.cell(c, 1));
    TableGrid rest;
    rest.setColumnCount(table.columnCount());
    rest.setRowCount(table.rowCount() - 1);
    for (int c = 0; c < table.columnCount(); ++c)
        rest.setCell(c, 0, table.cell(c, 0));
    for (int r = 2; r < table.rowCount(); ++r)
        for (int c = 0; c < table.columnCount(); ++c)
            if (const std::string_view text = table.cell(c, r); !text.empty())
                rest.setCell(c, r - 1, text);
    rest.setFixedRows(table.fixedRows());
    table = std::move(rest);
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

void labelResultSections(TableGrid& result, const MatchCounts& counts,
                         const std::vector<std::string>& headers1,
                         const std::vector<std::string>& headers2) {
    const ResultSections sections = resultSectionsOf(counts, static_cast<int>(headers1.size()),
                                                     static_cast<int>(headers2.size()));
    const int pairsTitle = sections.pairs.titleRow();
    writeBesideTitle(result, pairsTitle, 0, headers1);
    writeBesideTitle(result, pairsTitle, result.columnCount() - static_cast<int>(headers2.size()),
                     headers2);
    writeBesideTitle(result, sections.rest1.titleRow(), 0, headers1);
    writeBesideTitle(result, sections.rest2.titleRow(), 0, headers2);
}

} // namespace pairsheet
