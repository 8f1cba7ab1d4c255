// runMatch against a literal double loop over every pair of data rows, on thousands of random
// small tables built to provoke the index: a two-letter alphabet plus multibyte UTF-8 letters,
// duplicate and empty keys, keys longer than their targets, and marks left from earlier runs.
// With match options, the same loop compares the normalised texts occurrence by occurrence.
#include "match/ColumnNumber.h"
#include "match/MarkColumn.h"
#include "match/MatchRun.h"
#include "match/MatchText.h"
#include "tests/support/GridDump.h"
#include "tests/support/MatchFixtures.h"
#include "tests/support/NaiveMatch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace pairsheet {
namespace {

using test::dumpGrid;
using test::occursAnywhereAllowed;
using test::shared;

const std::string kTitle = "Übereinstimmungen";

void appendRow(TableGrid& result, const TableGrid& from, int row, int firstColumn) {
    for (int c = 0; c < from.columnCount(); ++c)
        result.setCell(firstColumn + c, result.rowCount() - 1, from.cell(c, row));
}

// The run as the window does it, one substring test per pair of data rows and one appended row
// per pair, with the marks cleared first.
MatchCounts naiveRun(const TableGrid& table1, int k1, const TableGrid& table2, int k2,
                     TableGrid& result, TableGrid& marks1, TableGrid& marks2,
                     const MatchOptions& options = {}) {
    for (int r = result.rowCount() - 1; r >= 1; --r)
        result.clearRow(r);
    result.setRowCount(1);
    result.setRowCount(2);
    result.setCell(0, 0, kTitle);
    result.setColumnCount(table1.columnCount() + table2.columnCount());
    for (TableGrid* marks : {&marks1, &marks2}) {
        for (int r = marks->rowCount() - 1; r >= 0; --r)
            marks->clearRow(r);
        marks->setRowCount(1);
    }

    MatchCounts counts;
    for (int i = 1; i < table1.rowCount(); ++i) {
        const std::string key = normalizedForMatch(table1.cell(k1 - 1, i), options);
        for (int j = 1; j < table2.rowCount(); ++j) {
            const std::string target = normalizedForMatch(table2.cell(k2 - 1, j), options);
            if (!occursAnywhereAllowed(key, target, options))
                continue;
            result.setRowCount(result.rowCount() + 1);
            appendRow(result, table1, i, 0);
            appendRow(result, table2, j, table1.columnCount());
            writeMark(marks1, i, kMatchedMark);
            writeMark(marks2, j, kMatchedMark);
            ++counts.matches;
        }
    }
    result.setRowCount(result.rowCount() + 3);
    result.setCell(0, result.rowCount() - 2, "Rest Tabelle 1");
    for (int i = 1; i < table1.rowCount(); ++i) {
        if (readMark(marks1, i) == kMatchedMark)
            continue;
        result.setRowCount(result.rowCount() + 1);
        appendRow(result, table1, i, 0);
        ++counts.rest1;
    }
    result.setRowCount(result.rowCount() + 3);
    result.setCell(0, result.rowCount() - 2, "Rest Tabelle 2");
    for (int j = 1; j < table2.rowCount(); ++j) {
        if (readMark(marks2, j) == kMatchedMark)
            continue;
        result.setRowCount(result.rowCount() + 1);
        appendRow(result, table2, j, 0);
        ++counts.rest2;
    }
    return counts;
}

class RandomTables {
public:
    // letters: the pieces texts are made of, some more often than others by repetition.
    RandomTables(unsigned seed, std::vector<std::string> letters)
        : random_(seed), letters_(std::move(letters)) {}

    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    std::string text(int maxLetters) {
        std::string out;
        const int length = between(0, maxLetters);
        for (int n = 0; n < length; ++n)
            out += letters_[static_cast<std::size_t>(
                between(0, static_cast<int>(letters_.size()) - 1))];
        return out;
    }

    TableGrid table(int maxLetters) {
        TableGrid grid;
        grid.setColumnCount(between(1, 3));
        grid.setRowCount(between(1, 12));
        for (int c = 0; c < grid.columnCount(); ++c)
            grid.setCell(c, 0, "Spalte " + std::to_string(c + 1));
        // Some rows repeat an earlier row's cells, so equal keys come up often.
        for (int r = 1; r < grid.rowCount(); ++r) {
            const int copyOf = between(1, 4) == 1 && r > 1 ? between(1, r - 1) : 0;
            for (int c = 0; c < grid.columnCount(); ++c)
                grid.setCell(c, r, copyOf ? std::string(grid.cell(c, copyOf)) : text(maxLetters));
        }
        return grid;
    }

    // Marks and a result from an imagined earlier run, which the run must not carry over.
    void scribble(TableGrid& grid, int rows) {
        for (int r = 0; r < rows; ++r)
            if (between(0, 1))
                writeMark(grid, r, kMatchedMark);
    }

    MatchOptions options() {
        MatchOptions options;
        options.ignoreCase = between(0, 1);
        options.ignoreSpace = between(0, 1);
        options.umlauts = between(0, 1);
        options.wholeWords = between(0, 1);
        options.mode = static_cast<MatchMode>(between(0, 3));
        return options;
    }

private:
    std::mt19937 random_;
    std::vector<std::string> letters_;
};

// Mostly "a" and "b", sometimes "ä" (2 bytes) or "€" (3 bytes), whose bytes must not be matched
// across letters.
const std::vector<std::string> kLiteralLetters = {"a", "b", "a", "b", "a", "b", "ä", "€"};

// Letters that the options fold together or keep apart: cases, umlauts composed and decomposed
// and written out, sharp s, kinds of space, a digit, punctuation, and a byte that is no UTF-8.
const std::vector<std::string> kOptionLetters = {"a", "b",         "A",        "e", "u", "ä",   "Ä",
                                                 "ü", "u\xCC\x88", "ß",        "ẞ", "S", "s",   " ",
                                                 " ", "\t",        "\xC2\xA0", "1", "-", "\xFF"};

std::string optionsName(const MatchOptions& options) {
    return std::string(options.ignoreCase ? " ignoreCase" : "") +
           (options.ignoreSpace ? " ignoreSpace" : "") + (options.umlauts ? " umlauts" : "") +
           (options.wholeWords ? " wholeWords" : "") + " mode " +
           std::to_string(static_cast<int>(options.mode));
}

// The cells of a grid in a table grid of its own, for the double loop to start from.
TableGrid tableCopyOf(const GridCells& grid) {
    TableGrid copy;
    copy.setColumnCount(grid.columnCount());
    copy.setRowCount(grid.rowCount());
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            copy.setCell(c, r, grid.cell(c, r));
    return copy;
}

// Rounds of random tables, each run and compared with the double loop under the options that
// optionsOf picks for it.
template <typename PickOptions>
void expectDoubleLoopResults(RandomTables& random, int rounds, PickOptions&& optionsOf) {
    for (int round = 0; round < rounds; ++round) {
        const MatchOptions options = optionsOf(random);
        const TableGrid table1 = random.table(random.between(1, 3));
        const TableGrid table2 = random.table(random.between(0, 6));
        const int k1 = random.between(1, table1.columnCount());
        const int k2 = random.between(1, table2.columnCount());

        // The result of an earlier run on other tables, which this run replaces completely.
        ResultGrid result;
        TableGrid marks1, marks2;
        runMatch(shared(random.table(random.between(1, 8))), "1",
                 shared(random.table(random.between(1, 8))), "1", result, marks1, marks2);
        random.scribble(marks1, 14);
        random.scribble(marks2, 14);
        TableGrid expected = tableCopyOf(result), expectedMarks1 = marks1, expectedMarks2 = marks2;

        const MatchCounts want =
            naiveRun(table1, k1, table2, k2, expected, expectedMarks1, expectedMarks2, options);
        const MatchRunResult got =
            runMatch(shared(table1), std::to_string(k1), shared(table2), std::to_string(k2), result,
                     marks1, marks2, defaultMemoryBudget(), options);

        SCOPED_TRACE("round " + std::to_string(round) + optionsName(options) +
                     "\ntable 1, column " + std::to_string(k1) + ":\n" + dumpGrid(table1) +
                     "table 2, column " + std::to_string(k2) + ":\n" + dumpGrid(table2));
        ASSERT_EQ(got.outcome, MatchOutcome::Done);
        ASSERT_EQ(dumpGrid(result), dumpGrid(expected));
        ASSERT_EQ(result.rowCount(), expected.rowCount());
        ASSERT_EQ(result.columnCount(), expected.columnCount());
        ASSERT_EQ(dumpGrid(marks1), dumpGrid(expectedMarks1));
        ASSERT_EQ(dumpGrid(marks2), dumpGrid(expectedMarks2));
        ASSERT_EQ(got.counts.matches, want.matches);
        ASSERT_EQ(got.counts.rest1, want.rest1);
        ASSERT_EQ(got.counts.rest2, want.rest2);
    }
}

TEST(RunMatchDifferentialTest, EqualsTheDoubleLoopOnRandomTables) {
    RandomTables random(20261215, kLiteralLetters);
    expectDoubleLoopResults(random, 4000, [](RandomTables&) { return MatchOptions{}; });
}

TEST(RunMatchDifferentialTest, EqualsTheDoubleLoopOnNormalisedTextsUnderRandomOptions) {
    RandomTables random(20261216, kOptionLetters);
    expectDoubleLoopResults(random, 6000, [](RandomTables& r) { return r.options(); });
}

} // namespace
} // namespace pairsheet
