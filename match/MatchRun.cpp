#include "MatchRun.h"

#include "ColumnNumber.h"
#include "MatchText.h"
#include "SubstringPairs.h"

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace pairsheet {

namespace {

constexpr std::string_view kMatchesTitle = "\xC3\x9C"
                                           "bereinstimmungen"; // "Übereinstimmungen"
constexpr std::string_view kRest1Title = "Rest Tabelle 1";
constexpr std::string_view kRest2Title = "Rest Tabelle 2";

// Bytes of one grid cell, of one row's entry in the grid's row table, and the longest text a
// cell holds without the text arena (see TableGrid).
constexpr std::uint64_t kCellBytes = 16;
constexpr std::uint64_t kRowEntryBytes = 8;
constexpr std::size_t kInlineTextBytes = 15;

// "123.456.789": digits grouped in threes the German way.
std::string groupedDecimal(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += '.';
        out += digits[i];
    }
    return out;
}

// The column number typed for a table, or nullopt when the run must be refused.
std::optional<int> checkedColumn(std::string_view text, int columnCount) {
    if (text.empty())
        return std::nullopt;
    const std::int32_t column = parseIntegerText(text);
    if (column < 1 || column > columnCount)
        return std::nullopt;
    return column;
}

// Steps 1 and 2 of every run: the result grid keeps only its title row and one empty row.
void resetToTitleRows(TableGrid& result) {
    result.setRowCount(1);
    result.setRowCount(2);
    result.setCell(0, 0, kMatchesTitle);
}

void clearMarks(TableGrid& marks) {
    marks.setRowCount(1);
    marks.clearRow(0);
}

// Text bytes a row's copy puts into the result grid's text arena.
std::uint64_t arenaBytesOfRow(const TableGrid& table, int row) {
    std::uint64_t bytes = 0;
    for (int c = 0; c < table.columnCount(); ++c) {
        const std::size_t size = table.cell(c, row).size();
        if (size > kInlineTextBytes)
            bytes += size;
    }
    return bytes;
}

// The data cells of one column as the match compares them: views of the grid's own texts, or
// of their normalised copies held here when the options change texts.
class ColumnTexts {
public:
    ColumnTexts(const TableGrid& table, int column, const MatchOptions& options) {
        const auto rows = static_cast<std::size_t>(table.rowCount() - 1);
        views_.resize(rows);
        if (options.changesTexts())
            normalized_.resize(rows);
        for (std::size_t r = 0; r < rows; ++r) {
            const std::string_view text = table.cell(column, static_cast<int>(r) + 1);
            if (options.changesTexts()) {
                normalized_[r] = normalizedForMatch(text, options);
                views_[r] = normalized_[r];
            } else {
                views_[r] = text;
            }
        }
    }
    std::span<const std::string_view> views() const { return views_; }

private:
    std::vector<std::string> normalized_;
    std::vector<std::string_view> views_;
};

void copyRow(const TableGrid& from, int fromRow, TableGrid& to, int toRow, int toColumn) {
    for (int c = 0; c < from.columnCount(); ++c) {
        const std::string_view text = from.cell(c, fromRow);
        if (!text.empty())
            to.setCell(toColumn + c, toRow, text);
    }
}

} // namespace

MatchTooLargeError::MatchTooLargeError(std::uint64_t pairs)
    : std::runtime_error(
          "Der Abgleich ergibt " + groupedDecimal(pairs) +
          " \xC3\x9C"
          "bereinstimmungen; das Ergebnis passt nicht in den "
          "Arbeitsspeicher. Bitte eine Spalte mit eindeutigeren Werten w\xC3\xA4hlen.") {}

std::uint64_t defaultMemoryBudget() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::uint64_t{1} << 30;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 4;
}

MatchRunResult runMatch(const TableGrid& table1, std::string_view column1Text,
                        const TableGrid& table2, std::string_view column2Text, TableGrid& result,
                        TableGrid& marks1, TableGrid& marks2, std::uint64_t memoryBudgetBytes,
                        const MatchOptions& options) {
    const int columns1 = table1.columnCount();
    const int columns2 = table2.columnCount();
    std::optional<int> key1;
    std::optional<int> key2;
    try {
        key1 = checkedColumn(column1Text, columns1);
        if (!key1) {
            resetToTitleRows(result);
            return {MatchOutcome::Column1Refused, {}};
        }
        key2 = checkedColumn(column2Text, columns2);
        if (!key2) {
            resetToTitleRows(result);
            return {MatchOutcome::Column2Refused, {}};
        }
    } catch (const ConversionError&) {
        resetToTitleRows(result);
        throw;
    }

    // Data rows start at 1; key k and target t stand for table rows k + 1 and t + 1.
    const auto resultColumns =
        static_cast<std::uint64_t>(columns1) + static_cast<std::uint64_t>(columns2);
    const std::uint64_t bytesPerRow = resultColumns * kCellBytes + kRowEntryBytes;
    const SubstringPairs pairs = [&] {
        ColumnTexts keys(table1, *key1 - 1, options);
        ColumnTexts targets(table2, *key2 - 1, options);
        return SubstringPairs(keys.views(), targets.views(), memoryBudgetBytes / bytesPerRow,
                              options);
    }();
    if (!pairs.complete())
        throw MatchTooLargeError(pairs.pairCount());
    const auto keyCount = static_cast<std::size_t>(table1.rowCount() - 1);
    const auto targetCount = static_cast<std::size_t>(table2.rowCount() - 1);

    // Sizing the result before touching anything: rows, cells, long texts, and the pairs held.
    std::vector<char> matched1(keyCount, 0);
    std::vector<char> matched2(targetCount, 0);
    std::uint64_t textBytes = 0;
    for (std::size_t k = 0; k < keyCount; ++k) {
        const auto hits = pairs.targetsOf(k);
        if (hits.empty()) {
            textBytes += arenaBytesOfRow(table1, static_cast<int>(k) + 1);
            continue;
        }
        matched1[k] = 1;
        textBytes += hits.size() * arenaBytesOfRow(table1, static_cast<int>(k) + 1);
        for (const std::int32_t t : hits)
            matched2[static_cast<std::size_t>(t)] = 1;
    }
    std::vector<std::uint64_t> targetTextBytes(targetCount);
    for (std::size_t t = 0; t < targetCount; ++t) {
        targetTextBytes[t] = arenaBytesOfRow(table2, static_cast<int>(t) + 1);
        if (!matched2[t])
            textBytes += targetTextBytes[t];
    }
    for (std::size_t k = 0; k < keyCount; ++k)
        for (const std::int32_t t : pairs.targetsOf(k))
            textBytes += targetTextBytes[static_cast<std::size_t>(t)];

    MatchCounts counts;
    counts.matches = static_cast<std::int64_t>(pairs.pairCount());
    counts.rest1 = std::count(matched1.begin(), matched1.end(), 0);
    counts.rest2 = std::count(matched2.begin(), matched2.end(), 0);
    const std::uint64_t rowCount = 2 + static_cast<std::uint64_t>(counts.matches) + 3 +
                                   static_cast<std::uint64_t>(counts.rest1) + 3 +
                                   static_cast<std::uint64_t>(counts.rest2);
    constexpr auto kMaxGridCount = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (rowCount > kMaxGridCount || resultColumns > kMaxGridCount ||
        rowCount > memoryBudgetBytes / bytesPerRow ||
        rowCount * bytesPerRow + textBytes + pairs.memoryBytes() > memoryBudgetBytes)
        throw MatchTooLargeError(pairs.pairCount());

    resetToTitleRows(result);
    result.setColumnCount(static_cast<int>(resultColumns));
    clearMarks(marks1);
    clearMarks(marks2);
    result.setRowCount(static_cast<int>(rowCount));

    int row = 2;
    for (std::size_t k = 0; k < keyCount; ++k) {
        const int row1 = static_cast<int>(k) + 1;
        for (const std::int32_t t : pairs.targetsOf(k)) {
            copyRow(table1, row1, result, row, 0);
            copyRow(table2, t + 1, result, row, columns1);
            ++row;
        }
        if (matched1[k])
            writeMark(marks1, row1, kMatchedMark);
    }
    for (std::size_t t = 0; t < targetCount; ++t)
        if (matched2[t])
            writeMark(marks2, static_cast<int>(t) + 1, kMatchedMark);

    result.setCell(0, row + 1, kRest1Title);
    row += 3;
    for (std::size_t k = 0; k < keyCount; ++k)
        if (!matched1[k])
            copyRow(table1, static_cast<int>(k) + 1, result, row++, 0);

    result.setCell(0, row + 1, kRest2Title);
    row += 3;
    for (std::size_t t = 0; t < targetCount; ++t)
        if (!matched2[t])
            copyRow(table2, static_cast<int>(t) + 1, result, row++, 0);

    return {MatchOutcome::Done, counts};
}

std::string resultStatusText(const MatchCounts& counts) {
    return std::to_string(counts.matches) +
           " \xC3\x9C"
           "bereinstimmungen, " +
           std::to_string(counts.rest1) + " Zeilen Rest in Tabelle 1, " +
           std::to_string(counts.rest2) + " Zeilen Rest in Tabelle 2";
}

} // namespace pairsheet
