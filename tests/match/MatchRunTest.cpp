/*
 * Runs runMatch on small tables and compares the complete result grid, dumped to one text, along
 * with the counts and the marks of matched rows. The result and mark grids are passed in by the
 * caller and reused, so several tests run twice on the same grids to see what a later run
 * replaces, clears or leaves alone. Refused columns, unreadable column texts, a result over the
 * memory budget and a cancelled run each have their own rule for what may have changed.
 * countMatches is held to the same counts and refusals.
 */
#include "match/MatchRun.h"
#include "match/ColumnNumber.h"
#include "match/MarkColumn.h"
#include "match/ResultSections.h"
#include "match/SubstringPairs.h"
#include "tests/support/GridDump.h"
#include "tests/support/MatchFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pairsheet {
namespace {

using test::dumpGrid;
using test::loadedTable;
using test::Rows;
using test::shared;

const std::string kTitle = "Übereinstimmungen";
// Made a std::string so that it can be joined with literals into the expected dumps.
const std::string kMark(kMatchedMark);

// The dump of a grid whose rows are given one text each.
std::string lines(std::initializer_list<std::string> rows) {
    // The last row gets its line break too, as in dumpGrid, so the two texts can be compared
    // directly.
    std::string out;
    for (const auto& row : rows)
        out += row + "\n";
    return out;
}

// Two tables, the chosen column of each, and the expected outcome. The columns are texts counted
// from 1, the form in which runMatch takes them; the counts are given in the order matches, rest
// 1, rest 2.
struct RunCase {
    const char* name;
    Rows rows1;
    const char* column1;
    Rows rows2;
    const char* column2;
    std::string expected; // dumpGrid of the result grid
    MatchCounts counts;
};

// Prints the case name in place of the struct's bytes when a case fails; GoogleTest looks it up in
// the namespace of the type.
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class RunMatchLayoutTest : public testing::TestWithParam<RunCase> {};

// Makes one run on fresh grids and checks the layout and counts, then has countMatches count the
// same tables. Both must agree in each case, so a change to the matching rules has to reach the
// two of them.
TEST_P(RunMatchLayoutTest, FillsResultGridAndCounts) {
    const RunCase& c = GetParam();
    const TableGrid table1 = loadedTable(c.rows1);
    const TableGrid table2 = loadedTable(c.rows2);
    ResultGrid result;
    TableGrid marks1, marks2;
    const MatchRunResult run =
        runMatch(shared(table1), c.column1, shared(table2), c.column2, result, marks1, marks2);
    ASSERT_EQ(run.outcome, MatchOutcome::Done);
    EXPECT_EQ(dumpGrid(result), c.expected);
    // The width is the sum of both tables' columns even when there is no pair; rows in the rest
    // sections leave the columns they do not need empty.
    EXPECT_EQ(result.columnCount(), table1.columnCount() + table2.columnCount());
    EXPECT_EQ(result.fixedRows(), 0);
    EXPECT_EQ(run.counts.matches, c.counts.matches);
    EXPECT_EQ(run.counts.rest1, c.counts.rest1);
    EXPECT_EQ(run.counts.rest2, c.counts.rest2);

    // Takes the tables directly and no result or mark grids, since it only counts.
    const MatchRunResult counted = countMatches(table1, c.column1, table2, c.column2);
    EXPECT_EQ(counted.outcome, MatchOutcome::Done);
    EXPECT_EQ(counted.counts.matches, c.counts.matches);
    EXPECT_EQ(counted.counts.rest1, c.counts.rest1);
    EXPECT_EQ(counted.counts.rest2, c.counts.rest2);
}

// Pairs come in the order of table 1's rows and, within a row, of table 2's: keys b, a, b against
// ab, c, bb give b-ab, b-bb, a-ab, b-ab, b-bb, five pairs, with the repeated key listed again in
// full. An empty key or target pairs with nothing and its row goes to the rest. The header cases
// use texts that would match "Spalte 1" if row 0 were compared: the key "palte" would be found in
// it, and it would itself be found in "Spalte 1!".
INSTANTIATE_TEST_SUITE_P(
    Cases, RunMatchLayoutTest,
    testing::Values(
        RunCase{"keyFoundWholeAtStartAndInside",
                {{"12"}},
                "1",
                {{"12"}, {"112"}, {"A12B"}, {"1 2"}, {"21"}},
                "1",
                lines({kTitle + "|", "|", "12|12", "12|112", "12|A12B", "|", "Rest Tabelle 1|", "|",
                       "|", "Rest Tabelle 2|", "|", "1 2|", "21|"}),
                {3, 0, 2}},
        RunCase{"caseSensitive",
                {{"a"}},
                "1",
                {{"A"}},
                "1",
                lines({kTitle + "|", "|", "|", "Rest Tabelle 1|", "|", "a|", "|", "Rest Tabelle 2|",
                       "|", "A|"}),
                {0, 1, 1}},
        RunCase{"emptyKeyNeverMatches",
                {{"", "leer"}, {"b", "B"}},
                "1",
                {{"abc"}},
                "1",
                lines({kTitle + "||", "||", "b|B|abc", "||", "Rest Tabelle 1||", "||", "|leer|",
                       "||", "Rest Tabelle 2||", "||"}),
                {1, 1, 0}},
        RunCase{"emptyTargetIsMatchedByNoKey",
                {{"a"}},
                "1",
                {{"", "leer"}, {"a", "voll"}},
                "1",
                lines({kTitle + "||", "||", "a|a|voll", "||", "Rest Tabelle 1||", "||", "||",
                       "Rest Tabelle 2||", "||", "|leer|"}),
                {1, 0, 1}},
        RunCase{"twoKeysShareOneTarget",
                {{"x"}, {"xy"}},
                "1",
                {{"xyz"}, {"q"}},
                "1",
                lines({kTitle + "|", "|", "x|xyz", "xy|xyz", "|", "Rest Tabelle 1|", "|", "|",
                       "Rest Tabelle 2|", "|", "q|"}),
                {2, 0, 1}},
        RunCase{"oneKeyManyTargetsAndDuplicateKeys",
                {{"b", "1"}, {"a", "2"}, {"b", "3"}},
                "1",
                {{"ab"}, {"c"}, {"bb"}},
                "1",
                lines({kTitle + "||", "||", "b|1|ab", "b|1|bb", "a|2|ab", "b|3|ab", "b|3|bb", "||",
                       "Rest Tabelle 1||", "||", "||", "Rest Tabelle 2||", "||", "c||"}),
                {5, 0, 1}},
        RunCase{"headerRowIsNoKey",
                {{"zz"}},
                "1",
                {{"Spalte 1!"}},
                "1",
                lines({kTitle + "|", "|", "|", "Rest Tabelle 1|", "|", "zz|", "|",
                       "Rest Tabelle 2|", "|", "Spalte 1!|"}),
                {0, 1, 1}},
        RunCase{"headerRowIsNoTarget",
                {{"palte"}},
                "1",
                {{"zz"}},
                "1",
                lines({kTitle + "|", "|", "|", "Rest Tabelle 1|", "|", "palte|", "|",
                       "Rest Tabelle 2|", "|", "zz|"}),
                {0, 1, 1}},
        RunCase{"twoColumnsBesideFive",
                {{"k1", "a"}, {"k2", "b"}},
                "1",
                {{"v", "w", "xk1y", "y", "z"}, {"1", "2", "3", "4", "5"}},
                "3",
                lines({kTitle + "||||||", "||||||", "k1|a|v|w|xk1y|y|z", "||||||",
                       "Rest Tabelle 1||||||", "||||||", "k2|b|||||", "||||||",
                       "Rest Tabelle 2||||||", "||||||", "1|2|3|4|5||"}),
                {1, 1, 1}},
        RunCase{"chosenColumnsOnly",
                {{"nein", "ja"}},
                "2",
                {{"nix", "jawohl"}},
                "2",
                lines({kTitle + "|||", "|||", "nein|ja|nix|jawohl", "|||", "Rest Tabelle 1|||",
                       "|||", "|||", "Rest Tabelle 2|||", "|||"}),
                {1, 0, 0}},
        RunCase{"noMatchListsEveryRow",
                {{"p", "1"}, {"q", "2"}},
                "1",
                {{"r"}},
                "1",
                lines({kTitle + "||", "||", "||", "Rest Tabelle 1||", "||", "p|1|", "q|2|", "||",
                       "Rest Tabelle 2||", "||", "r||"}),
                {0, 2, 1}},
        RunCase{"keyLongerThanTarget",
                {{"abcd"}},
                "1",
                {{"abc"}},
                "1",
                lines({kTitle + "|", "|", "|", "Rest Tabelle 1|", "|", "abcd|", "|",
                       "Rest Tabelle 2|", "|", "abc|"}),
                {0, 1, 1}},
        RunCase{"noTrimmingOfBlanks",
                {{"a "}, {" b"}},
                "1",
                {{"a"}, {"xa y"}, {"b"}},
                "1",
                lines({kTitle + "|", "|", "a |xa y", "|", "Rest Tabelle 1|", "|", " b|", "|",
                       "Rest Tabelle 2|", "|", "a|", "b|"}),
                {1, 1, 2}},
        RunCase{
            "utf8AndLongTextsCopiedUnchanged",
            {{"ä", "ein Text deutlich länger als fünfzehn Bytes"}, {"€"}},
            "1",
            {{"Bär"}, {"A"}},
            "1",
            lines({kTitle + "||", "||", "ä|ein Text deutlich länger als fünfzehn Bytes|Bär", "||",
                   "Rest Tabelle 1||", "||", "€||", "||", "Rest Tabelle 2||", "||", "A||"}),
            {1, 1, 1}},
        RunCase{
            "headerOnlyTables",
            {},
            "1",
            {},
            "1",
            lines({kTitle + "|", "|", "|", "Rest Tabelle 1|", "|", "|", "Rest Tabelle 2|", "|"}),
            {0, 0, 0}}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// A grid that was never loaded counts as one column without data rows. Column 1 is therefore
// accepted and gives the bare layout, two columns wide, while column 2 is already out of range.
TEST(RunMatchTest, FreshUnloadedGridsGiveTheEmptyLayout) {
    const TableGrid table1, table2;
    ResultGrid result;
    TableGrid marks1, marks2;
    const MatchRunResult run =
        runMatch(shared(table1), "1", shared(table2), "1", result, marks1, marks2);
    EXPECT_EQ(run.outcome, MatchOutcome::Done);
    EXPECT_EQ(dumpGrid(result),
              lines({kTitle + "|", "|", "|", "Rest Tabelle 1|", "|", "|", "Rest Tabelle 2|", "|"}));
    // Reuses the grids filled above; only the outcome matters here.
    EXPECT_EQ(runMatch(shared(table1), "2", shared(table2), "1", result, marks1, marks2).outcome,
              MatchOutcome::Column1Refused);
    EXPECT_EQ(runMatch(shared(table1), "1", shared(table2), "2", result, marks1, marks2).outcome,
              MatchOutcome::Column2Refused);
}

// Marks lie at the row numbers of their table, so row 0, the header, stays empty. "x" is found in
// "xyz" and "ax", and "xy" in "xyz": rows 1 and 3 of table 1 and rows 2 and 3 of table 2 are
// marked, and a row that matches twice still has a single mark.
TEST(RunMatchTest, MarksMatchedRowsOfBothTables) {
    const TableGrid table1 = loadedTable({{"x"}, {"nope"}, {"xy"}});
    const TableGrid table2 = loadedTable({{"q"}, {"xyz"}, {"ax"}});
    ResultGrid result;
    TableGrid marks1, marks2;
    runMatch(shared(table1), "1", shared(table2), "1", result, marks1, marks2);
    EXPECT_EQ(dumpGrid(marks1), "\n" + kMark + "\n\n" + kMark + "\n");
    EXPECT_EQ(dumpGrid(marks2), "\n\n" + kMark + "\n" + kMark + "\n");
}

// A mark left from an earlier run would keep the row out of "Rest Tabelle 1" and
// "Rest Tabelle 2" although it no longer matches.
TEST(RunMatchTest, MarksOfAnEarlierRunAreCleared) {
    const TableGrid table1 = loadedTable({{"a", "zz"}});
    const TableGrid table2 = loadedTable({{"ab"}});
    ResultGrid result;
    TableGrid marks1, marks2;
    // The first run has to leave a mark behind, or the second would have nothing to clear.
    ASSERT_EQ(
        runMatch(shared(table1), "1", shared(table2), "1", result, marks1, marks2).counts.matches,
        1);
    ASSERT_EQ(readMark(marks1, 1), kMatchedMark);

    // Same tables and grids, but now the key is "zz" from column 2, which "ab" does not contain.
    // Both rows must move to the rest sections.
    const MatchRunResult second =
        runMatch(shared(table1), "2", shared(table2), "1", result, marks1, marks2);
    EXPECT_EQ(second.counts.matches, 0);
    EXPECT_EQ(second.counts.rest1, 1);
    EXPECT_EQ(second.counts.rest2, 1);
    EXPECT_EQ(dumpGrid(result), lines({kTitle + "||", "||", "||", "Rest Tabelle 1||", "||", "a|zz|",
                                       "||", "Rest Tabelle 2||", "||", "ab||"}));
    EXPECT_EQ(readMark(marks1, 1), "");
    EXPECT_EQ(readMark(marks2, 1), "");
}

// The first result has six columns and two pairs, the second two columns and one pair. As the dump
// covers the whole grid, any row or column left from the first would show up in it.
TEST(RunMatchTest, RepeatedRunReplacesAWiderLongerResult) {
    const TableGrid wide1 = loadedTable({{"a", "b", "c"}, {"a", "e", "f"}});
    const TableGrid wide2 = loadedTable({{"a", "b", "c"}});
    const TableGrid narrow = loadedTable({{"q"}});
    ResultGrid result;
    TableGrid marks1, marks2;
    runMatch(shared(wide1), "1", shared(wide2), "1", result, marks1, marks2);
    runMatch(shared(narrow), "1", shared(narrow), "1", result, marks1, marks2);
    EXPECT_EQ(dumpGrid(result), lines({kTitle + "|", "|", "q|q", "|", "Rest Tabelle 1|", "|", "|",
                                       "Rest Tabelle 2|", "|"}));
}

// Two column texts that can be read but name no usable column, or are empty, and the outcome that
// tells which table's column was turned down.
struct RefusalCase {
    const char* name;
    const char* column1;
    const char* column2;
    MatchOutcome outcome;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RunMatchRefusalTest : public testing::TestWithParam<RefusalCase> {};

// A refused run leaves the result at its title rows, with its width, and the marks untouched.
TEST_P(RunMatchRefusalTest, LeavesTitleRowsAndMarks) {
    const RefusalCase& c = GetParam();
    const TableGrid table1 = loadedTable({{"a", "b"}});
    const TableGrid table2 = loadedTable({{"ab", "c", "d"}});
    ResultGrid result;
    TableGrid marks1, marks2;
    // A full run first, so that there are pairs and rest rows to remove and marks to keep.
    ASSERT_EQ(runMatch(shared(table1), "1", shared(table2), "1", result, marks1, marks2).outcome,
              MatchOutcome::Done);
    const std::string marksBefore1 = dumpGrid(marks1);
    const std::string marksBefore2 = dumpGrid(marks2);

    EXPECT_EQ(runMatch(shared(table1), c.column1, shared(table2), c.column2, result, marks1, marks2)
                  .outcome,
              c.outcome);
    // Two title rows, five columns wide: two from table 1 and three from table 2, so four
    // separators in each row.
    EXPECT_EQ(dumpGrid(result), kTitle + "||||\n||||\n");
    EXPECT_EQ(dumpGrid(marks1), marksBefore1);
    EXPECT_EQ(dumpGrid(marks2), marksBefore2);
    // Counting turns down the same columns with the same outcome.
    EXPECT_EQ(countMatches(table1, c.column1, table2, c.column2).outcome, c.outcome);
}

// Table 1 has two columns and table 2 has three, so "3" and "4" are the first numbers past the
// end. "$FFFFFFFF" is hexadecimal with all 32 bits set, which is -1 as a signed 32-bit number. An
// empty text is a refusal and not a conversion error. In the last case "kein" would raise a
// conversion error if it were read, so the refusal of "0" has to come first.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunMatchRefusalTest,
    testing::Values(RefusalCase{"empty1", "", "1", MatchOutcome::Column1Refused},
                    RefusalCase{"zero1", "0", "1", MatchOutcome::Column1Refused},
                    RefusalCase{"negative1", "-1", "1", MatchOutcome::Column1Refused},
                    RefusalCase{"beyondColumns1", "3", "1", MatchOutcome::Column1Refused},
                    RefusalCase{"hexMinusOne1", "$FFFFFFFF", "1", MatchOutcome::Column1Refused},
                    RefusalCase{"empty2", "1", "", MatchOutcome::Column2Refused},
                    RefusalCase{"zero2", "1", "0", MatchOutcome::Column2Refused},
                    RefusalCase{"negative2", "1", "-1", MatchOutcome::Column2Refused},
                    RefusalCase{"beyondColumns2", "1", "4", MatchOutcome::Column2Refused},
                    RefusalCase{"largest2", "1", "2147483647", MatchOutcome::Column2Refused},
                    RefusalCase{"table1CheckedBeforeTable2", "0", "kein",
                                MatchOutcome::Column1Refused}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// " 2" picks "b" in table 1 and "$3", a hexadecimal number, picks "xb" in table 2, which contains
// it.
TEST(RunMatchTest, ColumnTextsAcceptLeadingBlanksAndHex) {
    const TableGrid table1 = loadedTable({{"a", "b"}});
    const TableGrid table2 = loadedTable({{"ab", "c", "xb"}});
    ResultGrid result;
    TableGrid marks1, marks2;
    const MatchRunResult run =
        runMatch(shared(table1), " 2", shared(table2), "$3", result, marks1, marks2);
    EXPECT_EQ(run.outcome, MatchOutcome::Done);
    EXPECT_EQ(run.counts.matches, 1);
}

// A text that is no number raises an exception where a number out of range gives an outcome, but
// the grids end up the same: result cut to its title rows, marks kept. A blank after the number,
// as in "2 ", is an error, although one before it is accepted.
TEST(RunMatchTest, ConversionErrorLeavesTitleRowsAndMarks) {
    const TableGrid table1 = loadedTable({{"a"}});
    const TableGrid table2 = loadedTable({{"a"}});
    // In the last pair both columns are bad; the error has to name "x", since the column of table
    // 1 is read first.
    const std::pair<const char*, const char*> columns[] = {{"eins", "1"}, {"1", "2 "}, {"x", "0"}};
    for (const auto& [column1, column2] : columns) {
        ResultGrid result;
        TableGrid marks1, marks2;
        runMatch(shared(table1), "1", shared(table2), "1", result, marks1, marks2);
        // The text that cannot be read: the second one when the first is a plain "1", otherwise
        // the first. The conversion to std::string makes this compare characters and not pointers.
        const std::string badText = std::string(column1) == "1" ? column2 : column1;
        try {
            runMatch(shared(table1), column1, shared(table2), column2, result, marks1, marks2);
            ADD_FAILURE() << "no conversion error for " << column1 << " / " << column2;
        } catch (const ConversionError& error) {
            // The message quotes the text exactly as given, including the blank in '2 '.
            EXPECT_EQ(std::string(error.what()), "'" + badText + "' ist kein gültiger Integerwert");
        }
        EXPECT_EQ(dumpGrid(result), kTitle + "|\n|\n");
        EXPECT_EQ(readMark(marks1, 1), kMatchedMark);
        EXPECT_EQ(readMark(marks2, 1), kMatchedMark);
    }
}

// Forty equal keys against forty equal targets give 40 x 40 = 1600 pairs from very small tables.
// Unlike a refused column, this refusal must come before even the old result is cut to its title
// rows.
TEST(RunMatchTest, TooLargeResultIsRefusedBeforeAnythingChanges) {
    Rows rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back({"a"});
    const TableGrid table1 = loadedTable(rows);
    const TableGrid table2 = loadedTable(rows);
    ResultGrid result;
    TableGrid marks1, marks2;
    // Leaves a small result and a mark in row 1 of each table, which the refused runs must not
    // touch.
    runMatch(shared(loadedTable({{"q"}})), "1", shared(loadedTable({{"q"}})), "1", result, marks1,
             marks2);
    const std::string resultBefore = dumpGrid(result);

    // All three budgets are too small for 1600 pairs, from nothing at all up to some thousand
    // bytes.
    for (const std::uint64_t budget :
         {std::uint64_t{0}, std::uint64_t{100}, std::uint64_t{13000}}) {
        try {
            runMatch(shared(table1), "1", shared(table2), "1", result, marks1, marks2, budget);
            ADD_FAILURE() << "no refusal with a budget of " << budget << " bytes";
        } catch (const MatchTooLargeError& error) {
            // The text gives the full number of pairs, with a dot between the thousands, so the
            // number has to be known by the time the run gives up.
            EXPECT_EQ(std::string(error.what()),
                      "Der Abgleich ergibt 1.600 Übereinstimmungen; das Ergebnis passt nicht in "
                      "den Arbeitsspeicher. Bitte eine Spalte mit eindeutigeren Werten wählen.");
        }
        EXPECT_EQ(dumpGrid(result), resultBefore);
        EXPECT_EQ(readMark(marks1, 1), kMatchedMark);
        EXPECT_EQ(readMark(marks2, 1), kMatchedMark);
    }
    // The same tables and grids go through once the budget is large enough, so the refusals have
    // left nothing behind that blocks a later run.
    EXPECT_EQ(runMatch(shared(table1), "1", shared(table2), "1", result, marks1, marks2, 10'000'000)
                  .counts.matches,
              1600);
    // Counting keeps no pair, so no budget limits it.
    EXPECT_EQ(countMatches(table1, "1", table2, "1").counts.matches, 1600);
}

// The result refers to the tables' rows; it keeps them as they were when it was made, whatever
// becomes of the tables it was made from.
TEST(RunMatchTest, ResultKeepsTheTablesItRefersTo) {
    // Held in variables, unlike in the other tests, so that the test can let go of them later.
    auto table1 = shared(loadedTable({{"12", "Apfel mit einem langen Namen"}, {"7", "Birne"}}));
    auto table2 = shared(loadedTable({{"Los 12"}, {"x"}}));
    ResultGrid result;
    TableGrid marks1, marks2;
    runMatch(table1, "1", table2, "1", result, marks1, marks2);
    const std::string made = dumpGrid(result);
    ASSERT_EQ(made,
              lines({kTitle + "||", "||", "12|Apfel mit einem langen Namen|Los 12", "||",
                     "Rest Tabelle 1||", "||", "7|Birne|", "||", "Rest Tabelle 2||", "||", "x||"}));

    // From here on only the result can keep the tables alive.
    table1.reset();
    table2.reset();
    // The copy needs its own hold on the tables, because the result it was made from is emptied
    // before the copy is read.
    const ResultGrid copy = result;
    result = ResultGrid();
    EXPECT_EQ(dumpGrid(copy), made);
}

// Reads the sections through their own accessors instead of the dump. These give row numbers of
// the tables, with the header as row 0, and not rows of the result.
TEST(RunMatchTest, SectionsCanBeWalkedOneByOne) {
    const TableGrid table1 = loadedTable({{"b"}, {"q"}, {"a"}});
    const TableGrid table2 = loadedTable({{"ab"}, {"c"}, {"bb"}});
    ResultGrid result;
    TableGrid marks1, marks2;
    const MatchRunResult run =
        runMatch(shared(table1), "1", shared(table2), "1", result, marks1, marks2);
    std::string pairs;
    for (const ResultGrid::Pair pair : result.pairs())
        pairs += std::to_string(pair.row1) + "-" + std::to_string(pair.row2) + " ";
    // "b" in row 1 is found in "ab" and "bb", rows 1 and 3, and "a" in row 3 is found in "ab". The
    // order is that of the pairs in the grid.
    EXPECT_EQ(pairs, "1-1 1-3 3-1 ");
    EXPECT_EQ(std::vector<std::int32_t>(result.rest1().begin(), result.rest1().end()),
              std::vector<std::int32_t>{2});
    EXPECT_EQ(std::vector<std::int32_t>(result.rest2().begin(), result.rest2().end()),
              std::vector<std::int32_t>{2});
    // Works out from the counts where each section lies. With three pairs in rows 2 to 4, "Rest
    // Tabelle 1" is in row 6 and its first row in row 8; "Rest Tabelle 2" is in row 10 and its
    // first row in row 12. The cells of the finished result must agree with that.
    const ResultSections sections = resultSectionsOf(run.counts, 1, 1);
    EXPECT_EQ(result.cell(0, sections.rest1.titleRow()), "Rest Tabelle 1");
    EXPECT_EQ(result.cell(0, sections.rest2.titleRow()), "Rest Tabelle 2");
    EXPECT_EQ(result.cell(0, sections.rest1.firstRow), "q");
    EXPECT_EQ(result.cell(0, sections.rest2.firstRow), "c");
    // A number from rest1 can be used directly as a row of table 1.
    EXPECT_EQ(result.table1()->cell(0, result.rest1()[0]), "q");
}

// Where the checkpoint gives up, as "Abbrechen" makes it do: in the scan of table 2, while the
// result is made, or at once.
struct CancelCase {
    const char* name;
    // The progress at which cancelling is asked for; the run itself stops one checkpoint later.
    std::uint64_t cancelAfterRows;
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class RunMatchCancelTest : public testing::TestWithParam<CancelCase> {};

// The checkpoint is the only way to stop a run: it is called with the progress so far and ends the
// run by throwing. The exception has to reach the caller with all three grids as they were, so
// nothing may be written to them while the run can still be cancelled.
TEST_P(RunMatchCancelTest, StopsAtTheNextCheckpointAndChangesNothing) {
    // Enough rows for many checkpoints in the scan as well as in the making of the result.
    constexpr int kRows = 10000;
    Rows rows1;
    Rows rows2;
    for (int i = 0; i < kRows; ++i) {
        // Keys are the letters a to g and targets contain one of a to e, so keys f and g stay
        // over. Each target meets about 1430 keys, more than 14 million pairs in all, which makes
        // building the result long enough to be interrupted.
        rows1.push_back({std::string(1, static_cast<char>('a' + i % 7)), std::to_string(i)});
        rows2.push_back({"xx" + std::string(1, static_cast<char>('a' + i % 5)) + "yy"});
    }
    const auto table1 = shared(loadedTable(rows1));
    const auto table2 = shared(loadedTable(rows2));
    ResultGrid result;
    TableGrid marks1, marks2;
    // Gives the grids contents of their own; with empty grids a lost result would go unnoticed.
    runMatch(shared(loadedTable({{"q"}})), "1", shared(loadedTable({{"q"}})), "1", result, marks1,
             marks2);
    const std::string before = dumpGrid(result) + dumpGrid(marks1) + dumpGrid(marks2);

    // Counts the checkpoints of a run that is not cancelled, as the measure for the cancelled one.
    // It works on scratch grids so that the contents saved in "before" stay in place.
    std::uint64_t wholeRunCheckpoints = 0;
    {
        ResultGrid scratch;
        TableGrid scratchMarks1, scratchMarks2;
        runMatch(table1, "1", table2, "1", scratch, scratchMarks1, scratchMarks2,
                 defaultMemoryBudget(), {},
                 [&](std::uint64_t, std::uint64_t) { ++wholeRunCheckpoints; });
    }

    // A type of its own, so that only the throw in this checkpoint can satisfy EXPECT_THROW.
    struct Cancelled {};
    bool cancelled = false;
    std::uint64_t checkpoints = 0;
    std::uint64_t lastDone = 0;
    // Asks for the stop in one call and throws in the next, like a click that comes between two
    // checkpoints. With a limit of 0 the first call sets the flag and the second one throws.
    const MatchCheckpoint checkpoint = [&](std::uint64_t done, std::uint64_t) {
        ++checkpoints;
        if (cancelled)
            throw Cancelled{};
        // Set after the throw above, so it keeps the progress of the call that asked for the stop.
        lastDone = done;
        if (done >= GetParam().cancelAfterRows)
            cancelled = true;
    };
    EXPECT_THROW(runMatch(table1, "1", table2, "1", result, marks1, marks2, defaultMemoryBudget(),
                          {}, checkpoint),
                 Cancelled);

    EXPECT_EQ(dumpGrid(result) + dumpGrid(marks1) + dumpGrid(marks2), before);
    // Checkpoints may lie at most kTargetsPerCheckpoint rows apart, so the first one at or past
    // the limit is less than that distance beyond it. This bounds how long a cancel can go
    // unnoticed.
    EXPECT_LT(lastDone, GetParam().cancelAfterRows + SubstringPairs::kTargetsPerCheckpoint);
    // Shows that the run really ended early and did not merely throw at its last checkpoint.
    EXPECT_LT(checkpoints, wholeRunCheckpoints);
}

// Progress goes on counting after the 10000 rows of table 2, so 3000 falls within the scan and
// 13000 within the making of the result.
INSTANTIATE_TEST_SUITE_P(Cases, RunMatchCancelTest,
                         testing::Values(CancelCase{"atOnce", 0},
                                         CancelCase{"whileReadingTable2", 3000},
                                         CancelCase{"whileMakingTheResult", 10000 + 3000}),
                         [](const testing::TestParamInfo<CancelCase>& info) {
                             return std::string(info.param.name);
                         });

// The counts are given as matches, rest 1, rest 2, and the text names them in that order. An empty
// initialiser means three zeros, which are written out like any other number.
TEST(RunMatchTest, StatusTextNamesTheThreeCounts) {
    EXPECT_EQ(resultStatusText({3, 1, 2}),
              "3 Übereinstimmungen, 1 Zeilen Rest in Tabelle 1, 2 Zeilen Rest in Tabelle 2");
    EXPECT_EQ(resultStatusText({}),
              "0 Übereinstimmungen, 0 Zeilen Rest in Tabelle 1, 0 Zeilen Rest in Tabelle 2");
}

} // namespace
} // namespace pairsheet
