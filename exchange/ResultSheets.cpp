/*
 * Turns a finished match run into four sheets: three that read sections of the result grid under a
 * header row, and one built from summary rows. The grid-backed sheets copy only their header texts
 * and the section's position; cell texts and loaded values are fetched from the shared grid each
 * time they are asked for. The summary sheet owns its texts instead. Sheet rows and columns count
 * from 1, while the grid and the vectors count from 0, so each lookup shifts its indexes.
 */
#include "exchange/ResultSheets.h"

#include "match/ResultSections.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace pairsheet {

namespace {

// A header row above one section of the result grid, read from the grid where it lies.
class SectionTexts : public automation::TextCells {
public:
    // The header needs an entry for each column of the section, because text() indexes it without
    // a bounds check.
    SectionTexts(const GridCells& result, std::vector<std::string> header, ResultSection section)
        : result_(result), header_(std::move(header)), section_(section) {}
    // The header adds one row, so a section without rows still gives a sheet of one row.
    std::uint32_t rows() const override { return static_cast<std::uint32_t>(section_.rows) + 1; }
    std::uint32_t columns() const override { return static_cast<std::uint32_t>(section_.columns); }
    std::optional<std::string_view> text(std::uint32_t row, std::uint32_t column) const override {
        if (row == 1)
            return std::string_view(header_[column - 1]);
        // Sheet row 2 is the section's first grid row, hence the 2 taken off: with firstRow 10,
        // sheet row 2, column 1 reads grid column 0, row 10.
        return result_.cell(static_cast<int>(column) - 1,
                            section_.firstRow + static_cast<int>(row) - 2);
    }
    // Asked of the whole grid, not of this section, so the three sections of one result answer
    // alike.
    bool mayHoldValues() const override { return result_.holdsLoadedValues(); }
    // A table's cell keeps the value it was loaded from, so the sheet can save it as that value.
    std::optional<Value> value(std::uint32_t row, std::uint32_t column) const override {
        // Header texts are held here and not in the grid; without this exit, row 1 would look up
        // the grid row just before the section.
        if (row == 1)
            return std::nullopt;
        const auto loaded = result_.loadedValue(static_cast<int>(column) - 1,
                                                section_.firstRow + static_cast<int>(row) - 2);
        if (!loaded)
            return std::nullopt;
        // Both name the kinds alike, from Number = 1 on.
        return Value{static_cast<Value::Kind>(loaded->kind), loaded->number};
    }

private:
    const GridCells& result_;
    std::vector<std::string> header_;
    ResultSection section_;
};

// Rows of texts held by the sheet itself; short rows read as empty at their end.
class RowTexts : public automation::TextCells {
public:
    explicit RowTexts(std::vector<std::vector<std::string>> rows) : rows_(std::move(rows)) {
        // Walks the member, since the parameter has already been moved from; the widest row sets
        // the column count.
        for (const auto& row : rows_)
            columns_ = std::max(columns_, static_cast<std::uint32_t>(row.size()));
    }
    std::uint32_t rows() const override { return static_cast<std::uint32_t>(rows_.size()); }
    std::uint32_t columns() const override { return columns_; }
    std::optional<std::string_view> text(std::uint32_t row, std::uint32_t column) const override {
        const auto& cells = rows_[row - 1];
        // Rows may differ in length, so a column within columns() can still lie past this row's
        // end.
        if (column > cells.size())
            return std::string_view();
        return std::string_view(cells[column - 1]);
    }

private:
    std::vector<std::vector<std::string>> rows_;
    std::uint32_t columns_ = 0;
};

std::string yesNo(bool value) {
    return value ? "ja" : "nein";
}

// strftime returns the number of characters written, which becomes the string's length; a result
// that does not fit in the 32 bytes returns 0 and so gives an empty string.
std::string formatted(const std::tm& time, const char* format) {
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, format, &time));
}

} // namespace

std::vector<std::string> columnNames(const TableGrid& table) {
    std::vector<std::string> names;
    for (int c = 0; c < table.columnCount(); ++c)
        names.emplace_back(table.cell(c, 0));
    return names;
}

std::vector<std::vector<std::string>> summaryRows(const RunFacts& run) {
    const MatchOptions& options = run.options;
    return {
        {"Angabe", "Wert"},
        {"Übereinstimmungen", std::to_string(run.counts.matches)},
        {"Zeilen Rest in Tabelle 1", std::to_string(run.counts.rest1)},
        {"Zeilen Rest in Tabelle 2", std::to_string(run.counts.rest2)},
        {"Tabelle 1: Datei", run.table1.file},
        {"Tabelle 1: Blatt", run.table1.sheetName},
        {"Tabelle 1: Spalte", std::to_string(run.table1.column)},
        {"Tabelle 1: Kopfzeile", yesNo(run.table1.header)},
        {"Tabelle 2: Datei", run.table2.file},
        {"Tabelle 2: Blatt", run.table2.sheetName},
        {"Tabelle 2: Spalte", std::to_string(run.table2.column)},
        {"Tabelle 2: Kopfzeile", yesNo(run.table2.header)},
        {"--ignore-case", yesNo(options.ignoreCase)},
        {"--ignore-space", yesNo(options.ignoreSpace)},
        {"--umlauts", yesNo(options.umlauts)},
        {"--whole-words", yesNo(options.wholeWords)},
        {"--mode", std::string(modeName(options.mode))},
        {"Datum", formatted(run.startedAt, "%d.%m.%Y")},
        {"Uhrzeit", formatted(run.startedAt, "%H:%M:%S")},
    };
}

std::vector<HeaderedSheet> resultSheets(const GridCells& result, const MatchCounts& counts,
                                        const std::vector<std::string>& headers1,
                                        const std::vector<std::string>& headers2,
                                        std::vector<std::vector<std::string>> summary) {
    // The header counts tell how many columns each table has, so both vectors must match the
    // tables the result was made from.
    const ResultSections sections = resultSectionsOf(counts, static_cast<int>(headers1.size()),
                                                     static_cast<int>(headers2.size()));
    // Table 2's headers follow table 1's: with 3 and 2 headers, column 4 of the pairs sheet is
    // headed by headers2[0].
    std::vector<std::string> bothHeaders = headers1;
    bothHeaders.insert(bothHeaders.end(), headers2.begin(), headers2.end());
    return {
        {kMatchesSheet, std::make_shared<SectionTexts>(result, bothHeaders, sections.pairs)},
        {kRest1Sheet, std::make_shared<SectionTexts>(result, headers1, sections.rest1)},
        {kRest2Sheet, std::make_shared<SectionTexts>(result, headers2, sections.rest2)},
        {kSummarySheet, std::make_shared<RowTexts>(std::move(summary))},
    };
}

} // namespace pairsheet
