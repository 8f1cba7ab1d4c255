// runMatch against a literal double loop over every pair of data rows, on thousands of random
// small tables built to provoke the index: a two-letter alphabet plus multibyte UTF-8 letters,
// duplicate and empty keys, keys longer than their targets, and marks left from earlier runs.
#include "ColumnNumber.h"
#include "GridDump.h"
#include "MatchRun.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace pairsheet {
namespace {

using test::dumpGrid;

const std::string kTitle = "\xC3\x9C"
                           "bereinstimmungen";

void appendRow(TableGrid& result, const TableGrid& from, int row, int firstColumn) {
    for (int c = 0; c < from.columnCount(); ++c)
        result.setCell(firstColumn + c, result.rowCount() - 1, from.cell(c, row));
}

// The run as the window does it, one substring test per pair of data rows and one appended row
// per pair, with the marks cleared first.
MatchCounts naiveRun(const TableGrid& table1, int k1, const TableGrid& table2, int k2,
                     TableGrid& result, TableGrid& marks1, TableGrid& marks2) {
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
        const std::string_view key = table1.cell(k1 - 1, i);
        for (int j = 1; j < table2.rowCount(); ++j) {
            const std::string_view target = table2.cell(k2 - 1, j);
            if (key.empty() || target.find(key) == std::string_view::npos)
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
    explicit RandomTables(unsigned seed) : random_(seed) {}

    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    // Mostly "a" and "b", sometimes "ä" (2 bytes) or "€" (3 bytes), whose bytes must not be
    // matched across letters.
    std::string text(int maxLetters) {
        static const char* const letters[] = {"a", "b", "a",        "b",
                                              "a", "b", "\xC3\xA4", "\xE2\x82\xAC"};
        std::string out;
        const int length = between(0, maxLetters);
        for (int n = 0; n < length; ++n)
            out += letters[between(0, 7)];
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

private:
    std::mt19937 random_;
};

TEST(RunMatchDifferentialTest, EqualsTheDoubleLoopOnRandomTables) {
    RandomTables random(20261215);
    for (int round = 0; round < 4000; ++round) {
        const TableGrid table1 = random.table(random.between(1, 3));
        const TableGrid table2 = random.table(random.between(0, 6));
        const int k1 = random.between(1, table1.columnCount());
        const int k2 = random.between(1, table2.columnCount());

        TableGrid result, marks1, marks2;
        random.scribble(marks1, 14);
        random.scribble(marks2, 14);
        result.setColumnCount(random.between(1, 8));
        result.setRowCount(random.between(1, 20));
        result.setCell(0, result.rowCount() - 1, "alt");
        TableGrid expected = result, expectedMarks1 = marks1, expectedMarks2 = marks2;

        const MatchCounts want =
            naiveRun(table1, k1, table2, k2, expected, expectedMarks1, expectedMarks2);
        const MatchRunResult got = runMatch(table1, std::to_string(k1), table2, std::to_string(k2),
                                            result, marks1, marks2);

        SCOPED_TRACE("round " + std::to_string(round) + "\ntable 1, column " + std::to_string(k1) +
                     ":\n" + dumpGrid(table1) + "table 2, column " + std::to_string(k2) + ":\n" +
                     dumpGrid(table2));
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

} // namespace
} // namespace pairsheet
