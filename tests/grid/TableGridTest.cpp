/*
 * Checks the table of texts behind the grid: its counts, writes outside them, fixed and current
 * rows, whole-row fills, copies, memory use and the values kept beside loaded cells. Most tests
 * build a grid with makeGrid, change it and compare dumpGrid, which joins the cells of a row with
 * "|" and ends each row with a line feed. Cells are addressed by column first, then row. Memory is
 * compared through memoryBytes, so some tests also depend on what a write allocates.
 */
#include "grid/TableGrid.h"
#include "tests/support/GridDump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pairsheet {
namespace {

using test::dumpGrid;
using test::makeGrid;

TEST(TableGridTest, FreshGridHasOneEmptyCell) {
    TableGrid grid;
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.columnCount(), 1);
    EXPECT_EQ(grid.fixedRows(), 0);
    EXPECT_EQ(grid.cell(0, 0), "");
}

TEST(TableGridTest, CountsBelowOneBecomeOne) {
    // A grid keeps at least one row and one column, so the cell at 0, 0 keeps its "a" even for
    // negative counts.
    for (int count : {0, -1, -1000}) {
        TableGrid grid = makeGrid({{"a", "b"}, {"c", "d"}});
        grid.setRowCount(count);
        grid.setColumnCount(count);
        EXPECT_EQ(grid.rowCount(), 1) << count;
        EXPECT_EQ(grid.columnCount(), 1) << count;
        EXPECT_EQ(dumpGrid(grid), "a\n") << count;
    }
}

TEST(TableGridTest, ShrinkingDropsCellsAndGrowingAddsEmptyOnes) {
    TableGrid grid = makeGrid(
        {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "a long text beyond sixteen bytes"}});
    // Shrinking to 2 by 2 drops the third row and column for good: growing back shows empty cells
    // there, not "c" or "g".
    grid.setRowCount(2);
    grid.setColumnCount(2);
    grid.setRowCount(3);
    grid.setColumnCount(3);
    EXPECT_EQ(dumpGrid(grid), "a|b|\nd|e|\n||\n");
}

TEST(TableGridTest, CellsOutsideTheCountsReadEmptyAndIgnoreWrites) {
    TableGrid grid = makeGrid({{"a"}});
    // Column 1 of row 0, just past the only column. Such writes are dropped without an error and
    // do not enlarge the grid.
    grid.setCell(1, 0, "x");
    grid.setCell(0, 1, "x");
    grid.setCell(-1, 0, "x");
    EXPECT_EQ(grid.cell(1, 0), "");
    EXPECT_EQ(grid.cell(0, 1), "");
    EXPECT_EQ(grid.cell(0, -1), "");
    EXPECT_EQ(dumpGrid(grid), "a\n");
}

TEST(TableGridTest, ShortAndLongTextsSurviveOverwritesAndClears) {
    TableGrid grid;
    grid.setColumnCount(2);
    grid.setRowCount(2);
    const std::string fifteen(15, 'x');
    const std::string sixteen(16, 'y');
    const std::string umlauts = "Übernommen äöü ß 漢字 😀";
    grid.setCell(0, 0, fifteen);
    grid.setCell(1, 0, sixteen);
    grid.setCell(0, 1, umlauts);
    EXPECT_EQ(grid.cell(0, 0), fifteen);
    EXPECT_EQ(grid.cell(1, 0), sixteen);
    EXPECT_EQ(grid.cell(0, 1), umlauts);
    // Empties the long text in column 1 of row 0; clearRow then removes the umlauts in row 1. The
    // neighbour in column 0 of row 0 must remain.
    grid.setCell(1, 0, "");
    grid.clearRow(1);
    EXPECT_EQ(dumpGrid(grid), fifteen + "|\n|\n");
}

TEST(TableGridTest, ManyOverwritesOfLongTextsKeepMemoryBoundedAndTextsIntact) {
    TableGrid grid;
    grid.setColumnCount(4);
    grid.setRowCount(100);
    for (int round = 0; round < 200; ++round)
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 4; ++c)
                grid.setCell(c, r,
                             std::string(1000, static_cast<char>('a' + (round + r + c) % 26)));
    // Only the texts of the last round, 199, may be left. Column 3 of row 99 gives (199 + 99 + 3)
    // % 26 = 15, a text of "p".
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(grid.cell(c, r),
                      std::string(1000, static_cast<char>('a' + (199 + r + c) % 26)));
    // 80 MB were written; the live texts are 400 KB.
    EXPECT_LT(grid.memoryBytes(), std::size_t{16} << 20);
}

TEST(TableGridTest, RowCellsAreWrittenAsCellByCell) {
    TableGrid grid =
        makeGrid({{"a", "a long text beyond sixteen bytes", "c"}, {"d", "e", "f"}, {"", "", ""}});
    const std::string longer = "another long text beyond sixteen bytes";
    // Four texts for three columns: the last must be dropped.
    const std::string_view row[] = {"", "kurz", longer, "beyond the columns"};
    grid.setRowCells(0, row);
    // Only two texts, so the "f" in the third column stays. The rows 3 and -1 below lie outside
    // the grid and are ignored.
    grid.setRowCells(1, std::span(row).first(2));
    grid.setRowCells(3, row);
    grid.setRowCells(-1, row);
    EXPECT_EQ(dumpGrid(grid), "|kurz|" + longer + "\n|kurz|f\n||\n");

    // Empty texts on a row never written leave it without cells.
    const std::size_t before = grid.memoryBytes();
    const std::string_view empty[] = {"", "", ""};
    grid.setRowCells(2, empty);
    EXPECT_EQ(grid.memoryBytes(), before);
}

// One step of a fill: a text, or a run of that many empty cells.
struct FillStep {
    std::string text;
    // Above 0 the step is a run and its text is not used; at 0 it is one text, which may be empty.
    std::uint64_t emptyCells = 0;
};

struct FillCase {
    // Becomes part of the test's name, so it may hold only characters that GoogleTest allows
    // there.
    const char* name;
    int firstRow;
    // Cells per filled row, which may be more or fewer than the grid has columns.
    int rowWidth;
    std::vector<FillStep> steps;
};

// The grid a filler and setCell cell by cell leave alike: the same texts and the same memory.
class RowFillerTest : public ::testing::TestWithParam<FillCase> {
protected:
    // Row 0 is full of old texts and row 2 has one; rows 1, 3 and 4 start without any. Each call
    // builds a new grid, so both sides of the comparison begin alike.
    static TableGrid startGrid() {
        return makeGrid(
            {{"alt", "ein alter Text von mehr als sechzehn Bytes", "alt"}, {}, {"alt"}, {}, {}});
    }
};

TEST_P(RowFillerTest, FillsAsSetCellCellByCell) {
    const FillCase& fill = GetParam();
    TableGrid byCell = startGrid();
    TableGrid filled = startGrid();
    // Counts the cells passed since the start of firstRow. With firstRow 1 and rowWidth 3, place 4
    // is column 1 of row 2.
    std::int64_t place = 0;
    const auto setNext = [&](std::string_view text) {
        byCell.setCell(static_cast<int>(place % fill.rowWidth),
                       static_cast<int>(fill.firstRow + place / fill.rowWidth), text);
        ++place;
    };
    TableGrid::RowFiller filler = filled.fillRows(fill.firstRow, fill.rowWidth);
    for (const FillStep& step : fill.steps) {
        if (step.emptyCells > 0) {
            filler.emptyCells(step.emptyCells);
            for (std::uint64_t i = 0; i < step.emptyCells; ++i)
                setNext("");
        } else {
            filler.text(step.text);
            setNext(step.text);
        }
    }
    // The filler stands on the row of the next cell, also past the grid's end: 15 cells of width 3
    // from row 0 lead to row 5 of a five-row grid.
    EXPECT_EQ(filler.row(), fill.firstRow + place / fill.rowWidth);
    EXPECT_EQ(dumpGrid(filled), dumpGrid(byCell));
    // A filler that stored cells for empty texts on unwritten rows would show the right texts but
    // fail here.
    EXPECT_EQ(filled.memoryBytes(), byCell.memoryBytes());
}

const std::string kLong = "ein langer Text, der nicht in die Zelle passt";

// Places outside the grid still count as places. From row -1, "a", "b" and the empty cell vanish,
// and "d" lands in column 0 of row 0. With width 5, the fourth and fifth texts fall beyond the
// three columns and "f" starts row 1. With width 2, the third column keeps its old text.
INSTANTIATE_TEST_SUITE_P(
    Blocks, RowFillerTest,
    ::testing::Values(
        FillCase{"TextsOverOldTexts", 0, 3, {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}}},
        FillCase{"EmptyCellsClearOldTexts", 0, 3, {{"", 2}, {"x"}, {"", 3}, {"y"}}},
        FillCase{"RunsOverWholeRowsAndRowEnds", 0, 3, {{"a"}, {"", 7}, {"b"}, {"", 6}}},
        FillCase{"EmptyTextsOnUnwrittenRowsTakeNoMemory", 3, 3, {{"", 6}}},
        FillCase{"LongTexts", 1, 3, {{kLong}, {""}, {kLong + kLong}, {"kurz"}}},
        FillCase{"WiderThanTheGrid", 0, 5, {{"a"}, {"b"}, {"c"}, {kLong}, {"e"}, {"f"}, {"", 4}}},
        FillCase{"NarrowerThanTheGridKeepsTheOtherColumns", 0, 2, {{"a"}, {"b"}, {"c"}, {"", 1}}},
        FillCase{"RowsBeyondTheCountArePassedOver", 4, 3, {{"a"}, {"", 2}, {"b"}, {"c"}}},
        FillCase{"FromARowAboveTheGrid", -1, 3, {{"a"}, {"b"}, {"", 1}, {"d"}, {kLong}}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST(TableGridTest, FillingRowsOfNoWidthIsRefused) {
    TableGrid grid;
    EXPECT_THROW(grid.fillRows(0, 0), GridError);
}

TEST(TableGridTest, SettingFixedRowsNeedsFewerThanTheRowCount) {
    TableGrid grid;
    // At least one row must stay unfixed, so a single row allows no fixed one. The refused call
    // must leave the count at 0.
    try {
        grid.setFixedRows(1);
        FAIL() << "one fixed row on a single-row grid was accepted";
    } catch (const GridError& error) {
        EXPECT_STREQ(error.what(),
                     "Die Anzahl fester Zeilen muss kleiner sein als die Zeilenanzahl");
    }
    EXPECT_EQ(grid.fixedRows(), 0);
    grid.setRowCount(3);
    grid.setCurrentRow(2);
    // Fixing a row moves the current row from 2 to 1, the first row that is not fixed.
    grid.setFixedRows(1);
    EXPECT_EQ(grid.fixedRows(), 1);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_THROW(grid.setFixedRows(-1), GridError);
}

TEST(TableGridTest, RowCountAtOrBelowFixedRowsLowersThemAndMovesTheCurrentRow) {
    TableGrid grid;
    grid.setRowCount(5);
    grid.setFixedRows(3);
    grid.setCurrentRow(4);
    // Three fixed rows no longer fit into three, so they drop to two, and the current row moves
    // from 4 to 2, the only unfixed row left.
    grid.setRowCount(3);
    EXPECT_EQ(grid.fixedRows(), 2);
    EXPECT_EQ(grid.currentRow(), 2);
    grid.setRowCount(1);
    EXPECT_EQ(grid.fixedRows(), 0);
    EXPECT_EQ(grid.currentRow(), 0);
}

TEST(TableGridTest, InsertedRowPushesTheRowsDown) {
    TableGrid grid =
        makeGrid({{"a", "1"}, {"b", "2"}, {"c", "a text longer than the inline room"}});
    InsertGridRow(grid, 0);
    EXPECT_EQ(dumpGrid(grid), "|\na|1\nb|2\nc|a text longer than the inline room\n");
    InsertGridRow(grid, 2);
    EXPECT_EQ(dumpGrid(grid), "|\na|1\n|\nb|2\nc|a text longer than the inline room\n");
    // An index equal to the row count appends. Three rows and three inserts make six, and the dump
    // must end in an empty row, "|\n".
    InsertGridRow(grid, grid.rowCount());
    EXPECT_EQ(grid.rowCount(), 6);
    EXPECT_EQ(dumpGrid(grid).substr(dumpGrid(grid).size() - 2), "|\n");
}

TEST(TableGridTest, AppendRowWritesTheNewLastRow) {
    TableGrid grid;
    grid.setColumnCount(3);
    // The single empty row of a new grid stays as row 0. Two texts for three columns leave the
    // third cell empty.
    grid.appendRow(std::vector<std::string>{"x", "y"});
    EXPECT_EQ(dumpGrid(grid), "||\nx|y|\n");
}

TEST(TableGridTest, CopiesAreIndependent) {
    TableGrid original = makeGrid({{"a", "a text longer than the inline room"}});
    TableGrid copy = original;
    // The long text is the delicate one: replacing it in the copy must not touch the original's.
    copy.setCell(1, 0, "changed");
    EXPECT_EQ(original.cell(1, 0), "a text longer than the inline room");
    TableGrid assigned;
    assigned = original;
    original.setCell(0, 0, "z");
    EXPECT_EQ(assigned.cell(0, 0), "a");
    TableGrid moved = std::move(assigned);
    EXPECT_EQ(moved.cell(1, 0), "a text longer than the inline room");
}

TEST(TableGridTest, MemoryPerCellStaysNearTheTextBytes) {
    TableGrid grid;
    grid.setColumnCount(20);
    const std::string text = "INV-0042137 etwas Text"; // 22 bytes, stored out of line
    // Rows are added one at a time, so the reserve kept for growth counts too. The budget is 22 +
    // 16 + 4 = 42 bytes per cell, or 42,000,000 for the million cells.
    for (int r = 0; r < 50000; ++r) {
        grid.setRowCount(r + 1);
        for (int c = 0; c < 20; ++c)
            grid.setCell(c, r, text);
    }
    const double perCell = static_cast<double>(grid.memoryBytes()) / (50000.0 * 20.0);
    EXPECT_LE(perCell, static_cast<double>(text.size()) + 16.0 + 4.0);
}

} // namespace
} // namespace pairsheet

namespace pairsheet {
namespace {

using Kind = GridCells::LoadedValue::Kind;

// A cell loaded from a value keeps it beside its text through the moves of rows and copies; a
// write of its own text forgets it; a grid of texts pays nothing for values.
TEST(TableGridTest, LoadedValuesStayWithTheirCellsUntilTheCellIsWritten) {
    TableGrid grid = makeGrid({{"a", "b"}, {"c", "d"}, {"e", "f"}});
    const std::size_t textsOnly = grid.memoryBytes();
    EXPECT_FALSE(grid.holdsLoadedValues());
    grid.setCell(1, 1, "1,5", {Kind::Number, 1.5});
    grid.setCell(0, 2, "Wahr", {Kind::Boolean, 1.0});
    EXPECT_TRUE(grid.holdsLoadedValues());
    EXPECT_GT(grid.memoryBytes(), textsOnly);
    EXPECT_EQ(grid.cell(1, 1), "1,5");
    EXPECT_EQ(grid.loadedValue(1, 1), (GridCells::LoadedValue{Kind::Number, 1.5}));
    // A neighbour without a value and a column outside the grid both give nullopt.
    EXPECT_EQ(grid.loadedValue(0, 1), std::nullopt);
    EXPECT_EQ(grid.loadedValue(5, 1), std::nullopt);

    // The new row moves 1.5 from row 1 to row 2. Removing row 1, the old "a|b", moves it back and
    // leaves the Boolean in row 2.
    grid.insertRow(0);
    EXPECT_EQ(grid.loadedValue(1, 2), (GridCells::LoadedValue{Kind::Number, 1.5}));
    grid.removeRow(1);
    EXPECT_EQ(dumpGrid(grid), "|\nc|1,5\nWahr|f\n");
    EXPECT_EQ(grid.loadedValue(0, 2), (GridCells::LoadedValue{Kind::Boolean, 1.0}));

    const TableGrid copy = grid;
    // The same text written without a value is enough to drop the 1.5; the copy taken before keeps
    // it.
    grid.setCell(1, 1, "1,5");
    EXPECT_EQ(grid.loadedValue(1, 1), std::nullopt);
    EXPECT_EQ(copy.loadedValue(1, 1), (GridCells::LoadedValue{Kind::Number, 1.5}));

    // Cutting off column 1 and row 2 and growing back must bring back neither the texts nor the
    // Boolean that stood in row 2.
    grid.setColumnCount(1);
    grid.setColumnCount(2);
    grid.setRowCount(2);
    grid.setRowCount(3);
    EXPECT_EQ(grid.loadedValue(0, 2), std::nullopt);
    EXPECT_EQ(dumpGrid(grid), "|\nc|\n|\n");
}

TEST(TableGridTest, RemovingARowKeepsTheFixedRowsWithinTheCount) {
    TableGrid grid = makeGrid({{"h"}, {"a"}});
    grid.setFixedRows(1);
    // One row is left, and it cannot be fixed, so the count falls from 1 to 0.
    grid.removeRow(1);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.fixedRows(), 0);
    // Removing the only row leaves one empty row, since a grid is never without rows.
    grid.removeRow(0);
    EXPECT_EQ(dumpGrid(grid), "\n");
}

} // namespace
} // namespace pairsheet
