#include "match/MatchRun.h"

#include "match/ColumnNumber.h"
#include "match/MarkColumn.h"
#include "match/MatchText.h"
#include "match/SubstringPairs.h"

#include <unistd.h>

#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace pairsheet {

namespace {

// Rows between two calls of the checkpoint, where the work does not say otherwise.
constexpr std::size_t kRowsPerCheckpoint = SubstringPairs::kTargetsPerCheckpoint;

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

// Both key columns (from 1), or the refusal of the run; a column text that is no integer throws
// ConversionError.
struct KeyColumns {
    MatchOutcome outcome = MatchOutcome::Done;
    int column1 = 0;
    int column2 = 0;
};

KeyColumns checkedColumns(const TableGrid& table1, std::string_view column1Text,
                          const TableGrid& table2, std::string_view column2Text) {
    const std::optional<int> column1 = checkedColumn(column1Text, table1.columnCount());
    if (!column1)
        return {MatchOutcome::Column1Refused};
    const std::optional<int> column2 = checkedColumn(column2Text, table2.columnCount());
    if (!column2)
        return {MatchOutcome::Column2Refused};
    return {MatchOutcome::Done, *column1, *column2};
}

void clearMarks(TableGrid& marks) {
    marks.setRowCount(1);
    marks.clearRow(0);
}

// The data cells of one column as the match compares them: views of the grid's own texts, or
// of their normalised copies held here when the options change texts.
class ColumnTexts {
public:
    ColumnTexts(const TableGrid& table, int column, const MatchOptions& options,
                const std::function<void()>& checkpoint) {
        const auto rows = static_cast<std::size_t>(table.rowCount() - 1);
        views_.resize(rows);
        if (options.changesTexts())
            normalized_.resize(rows);
        for (std::size_t r = 0; r < rows; ++r) {
            const std::string_view text = table.cell(column, static_cast<int>(r) + 1);
            if (options.changesTexts()) {
                if (r % kRowsPerCheckpoint == 0)
                    checkpoint();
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

// The pairs of the two key columns; at most pairLimit are kept (SubstringPairs).
SubstringPairs findPairs(const TableGrid& table1, const TableGrid& table2, const KeyColumns& keys,
                         std::uint64_t pairLimit, const MatchOptions& options,
                         const MatchCheckpoint& checkpoint) {
    // A step of the run is a table-2 row read, then a table-1 row whose result rows are made.
    const auto steps = static_cast<std::uint64_t>(table1.rowCount() - 1) +
                       static_cast<std::uint64_t>(table2.rowCount() - 1);
    const std::function<void()> stayOnCourse = [&] {
        if (checkpoint)
            checkpoint(0, steps);
    };
    ColumnTexts keyTexts(table1, keys.column1 - 1, options, stayOnCourse);
    ColumnTexts targetTexts(table2, keys.column2 - 1, options, stayOnCourse);
    SubstringPairs::Checkpoint targetsRead;
    if (checkpoint)
        targetsRead = [&](std::size_t done) { checkpoint(done, steps); };
    return SubstringPairs(keyTexts.views(), targetTexts.views(), pairLimit, options, targetsRead);
}

// The counts of a finished search.
MatchCounts countsOf(const SubstringPairs& pairs, std::size_t keyCount, std::size_t targetCount) {
    MatchCounts counts;
    counts.matches = static_cast<std::int64_t>(pairs.pairCount());
    for (std::size_t k = 0; k < keyCount; ++k)
        counts.rest1 += pairs.keyMatched(k) ? 0 : 1;
    for (std::size_t t = 0; t < targetCount; ++t)
        counts.rest2 += pairs.targetMatched(t) ? 0 : 1;
    return counts;
}

// The checked key columns of a run. A refused run, and a column text that is no integer (its
// ConversionError passes on), leave the result with its title rows only.
KeyColumns checkedColumnsOrTitleRowsOnly(const TableGrid& table1, std::string_view column1Text,
                                         const TableGrid& table2, std::string_view column2Text,
                                         ResultGrid& result) {
    KeyColumns keys;
    try {
        keys = checkedColumns(table1, column1Text, table2, column2Text);
    } catch (const ConversionError&) {
        result.keepTitleRowsOnly();
        throw;
    }
    if (keys.outcome != MatchOutcome::Done)
        result.keepTitleRowsOnly();
    return keys;
}

// The counts of a search whose result fits: every pair kept, its rows within what a grid holds,
// its row lists and the pairs held within the memory budget. Throws MatchTooLargeError otherwise,
// before anything changes.
MatchCounts fittingCounts(const SubstringPairs& pairs, std::size_t keyCount,
                          std::size_t targetCount, std::uint64_t memoryBudgetBytes) {
    if (!pairs.complete())
        throw MatchTooLargeError(pairs.pairCount());
    const MatchCounts counts = countsOf(pairs, keyCount, targetCount);
    const auto pairRows = static_cast<std::uint64_t>(counts.matches);
    const auto restRows = static_cast<std::uint64_t>(counts.rest1 + counts.rest2);
    if (ResultGrid::rowCountFor(pairRows, restRows) >
            static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ||
        ResultGrid::memoryBytesFor(pairRows, restRows) + pairs.memoryBytes() > memoryBudgetBytes)
        throw MatchTooLargeError(pairs.pairCount());
    return counts;
}

// The row lists of a result (see ResultGrid), data rows from 1.
struct ResultRows {
    std::vector<ResultGrid::Pair> pairs;
    std::vector<std::int32_t> rest1;
    std::vector<std::int32_t> rest2;
};

ResultRows resultRowsOf(const SubstringPairs& pairs, const MatchCounts& counts,
                        std::size_t keyCount, std::size_t targetCount,
                        const MatchCheckpoint& checkpoint) {
    ResultRows rows;
    rows.pairs.reserve(static_cast<std::size_t>(counts.matches));
    rows.rest1.reserve(static_cast<std::size_t>(counts.rest1));
    for (std::size_t k = 0; k < keyCount; ++k) {
        if (checkpoint && k % kRowsPerCheckpoint == 0)
            checkpoint(targetCount + k, targetCount + keyCount);
        const auto row1 = static_cast<std::int32_t>(k) + 1;
        for (const std::int32_t t : pairs.targetsOf(k))
            rows.pairs.push_back({row1, t + 1});
        if (!pairs.keyMatched(k))
            rows.rest1.push_back(row1);
    }
    rows.rest2.reserve(static_cast<std::size_t>(counts.rest2));
    for (std::size_t t = 0; t < targetCount; ++t)
        if (!pairs.targetMatched(t))
            rows.rest2.push_back(static_cast<std::int32_t>(t) + 1);
    return rows;
}

// Marks the matched rows of both tables, so marks from an earlier run keep no row out of its
// "Rest" section.
void markMatchedRows(const SubstringPairs& pairs, std::size_t keyCount, std::size_t targetCount,
                     TableGrid& marks1, TableGrid& marks2) {
    clearMarks(marks1);
    clearMarks(marks2);
    for (std::size_t k = 0; k < keyCount; ++k)
        if (pairs.keyMatched(k))
            writeMark(marks1, static_cast<int>(k) + 1, kMatchedMark);
    for (std::size_t t = 0; t < targetCount; ++t)
        if (pairs.targetMatched(t))
            writeMark(marks2, static_cast<int>(t) + 1, kMatchedMark);
}

} // namespace

MatchTooLargeError::MatchTooLargeError(std::uint64_t pairs)
    : std::runtime_error("Der Abgleich ergibt " + groupedDecimal(pairs) +
                         " Übereinstimmungen; das Ergebnis passt nicht in den "
                         "Arbeitsspeicher. Bitte eine Spalte mit eindeutigeren Werten wählen.") {}

std::uint64_t defaultMemoryBudget() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::uint64_t{1} << 30;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 4;
}

MatchRunResult runMatch(std::shared_ptr<const TableGrid> table1, std::string_view column1Text,
                        std::shared_ptr<const TableGrid> table2, std::string_view column2Text,
                        ResultGrid& result, TableGrid& marks1, TableGrid& marks2,
                        std::uint64_t memoryBudgetBytes, const MatchOptions& options,
                        const MatchCheckpoint& checkpoint) {
    const KeyColumns keys =
        checkedColumnsOrTitleRowsOnly(*table1, column1Text, *table2, column2Text, result);
    if (keys.outcome != MatchOutcome::Done)
        return {keys.outcome, {}};

    const SubstringPairs pairs =
        findPairs(*table1, *table2, keys, memoryBudgetBytes / ResultGrid::kBytesPerPairRow, options,
                  checkpoint);
    const auto keyCount = static_cast<std::size_t>(table1->rowCount() - 1);
    const auto targetCount = static_cast<std::size_t>(table2->rowCount() - 1);
    const MatchCounts counts = fittingCounts(pairs, keyCount, targetCount, memoryBudgetBytes);
    ResultRows rows = resultRowsOf(pairs, counts, keyCount, targetCount, checkpoint);

    markMatchedRows(pairs, keyCount, targetCount, marks1, marks2);
    result = ResultGrid(std::move(table1), std::move(table2), std::move(rows.pairs),
                        std::move(rows.rest1), std::move(rows.rest2));
    result.setKeys({keys.column1 - 1, keys.column2 - 1, options});
    return {MatchOutcome::Done, counts};
}

MatchRunResult countMatches(const TableGrid& table1, std::string_view column1Text,
                            const TableGrid& table2, std::string_view column2Text,
                            const MatchOptions& options) {
    const KeyColumns keys = checkedColumns(table1, column1Text, table2, column2Text);
    if (keys.outcome != MatchOutcome::Done)
        return {keys.outcome, {}};
    const SubstringPairs pairs = findPairs(table1, table2, keys, 0, options, {});
    return {MatchOutcome::Done, countsOf(pairs, static_cast<std::size_t>(table1.rowCount() - 1),
                                         static_cast<std::size_t>(table2.rowCount() - 1))};
}

std::string resultStatusText(const MatchCounts& counts) {
    return std::to_string(counts.matches) + " Übereinstimmungen, " + std::to_string(counts.rest1) +
           " Zeilen Rest in Tabelle 1, " + std::to_string(counts.rest2) +
           " Zeilen Rest in Tabelle 2";
}

} // namespace pairsheet
