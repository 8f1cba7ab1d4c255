// A sheet's first row as the table's header: taken out of the match, naming columns, and
// labelling the result's sections.
#include "HeaderRow.h"
#include "GridDump.h"
#include "MatchFixtures.h"

#include <gtest/gtest.h>

namespace pairsheet {
namespace {

using test::dumpGrid;
using test::loadedTable;

TEST(HeaderRowTest, TakesTheFirstSheetRowAndKeepsTheRest) {
    TableGrid table = loadedTable({{"Nr", "Name"}, {"12", ""}, {"", "b"}});
    EXPECT_EQ(takeHeaderRow(table), (std::vector<std::string>{"Nr", "Name"}));
    EXPECT_EQ(dumpGrid(table), "Spalte 1|Spalte 2\n12|\n|b\n");
    EXPECT_EQ(table.fixedRows(), 1);

    TableGrid empty = loadedTable({}, 2);
    EXPECT_TRUE(takeHeaderRow(empty).empty());
    EXPECT_EQ(empty.rowCount(), 1);
}

struct ColumnCase {
    const char* name;
    const char* text;
    std::string column; // the column text passed on, or the message of ColumnNameError
};

TEST(HeaderRowTest, ColumnsByNameOrNumber) {
    const std::vector<std::string> headers = {"Nr", "2", "Name", "Name"};
    const std::vector<ColumnCase> cases = {
        {"name", "Nr", "1"},
        {"name that looks like a number wins", "2", "2"},
        {"number", "3", "3"},
        {"number read like the column fields", "$4", "$4"},
        {"number out of range is left to the run", "9", "9"},
        {"unknown name", "Nummer",
         "Die Spalte \"Nummer\" gibt es in Tabelle 2 nicht; Spalten: \"Nr\", \"2\", \"Name\", "
         "\"Name\""},
        {"ambiguous name", "Name",
         "Die Spalte \"Name\" gibt es in Tabelle 2 mehrmals; Spalten: \"Nr\", \"2\", \"Name\", "
         "\"Name\""},
        {"names compare exactly", "nr",
         "Die Spalte \"nr\" gibt es in Tabelle 2 nicht; Spalten: "
         "\"Nr\", \"2\", \"Name\", \"Name\""},
    };
    for (const auto& c : cases) {
        std::string got;
        try {
            got = columnTextOf(c.text, headers, 2);
        } catch (const ColumnNameError& error) {
            got = error.what();
        }
        EXPECT_EQ(got, c.column) << c.name;
    }
}

TEST(HeaderRowTest, LabelsTheRowBelowEachSectionTitle) {
    TableGrid table1 = loadedTable({{"Nr", "Name"}, {"12", "a"}, {"7", "b"}});
    TableGrid table2 = loadedTable({{"Text"}, {"Los 12"}, {"x"}});
    const auto headers1 = takeHeaderRow(table1);
    const auto headers2 = takeHeaderRow(table2);
    TableGrid result, marks1, marks2;
    const MatchRunResult run = runMatch(table1, "1", table2, "1", result, marks1, marks2);
    labelResultSections(result, run.counts, headers1, headers2);
    EXPECT_EQ(dumpGrid(result), "\xC3\x9C"
                                "bereinstimmungen||\n"
                                "Nr|Name|Text\n"
                                "12|a|Los 12\n"
                                "||\n"
                                "Rest Tabelle 1||\n"
                                "Nr|Name|\n"
                                "7|b|\n"
                                "||\n"
                                "Rest Tabelle 2||\n"
                                "Text||\n"
                                "x||\n");

    TableGrid onlySecond;
    runMatch(table1, "1", table2, "1", onlySecond, marks1, marks2);
    labelResultSections(onlySecond, run.counts, {}, headers2);
    EXPECT_EQ(onlySecond.cell(2, 1), "Text");
    EXPECT_EQ(onlySecond.cell(0, 1), "");
    EXPECT_EQ(onlySecond.cell(0, 5), "");
    EXPECT_EQ(onlySecond.cell(0, 9), "Text");
}

} // namespace
} // namespace pairsheet
