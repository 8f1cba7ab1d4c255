// A sheet's first row as the table's header: taken out of the match, naming columns, and
// labelling the result's sections.
#include "match/HeaderRow.h"
#include "match/MatchRun.h"
#include "tests/support/GridDump.h"
#include "tests/support/MatchFixtures.h"

#include <gtest/gtest.h>

namespace pairsheet {
namespace {

using test::dumpGrid;
using test::loadedTable;
using test::Rows;
using test::shared;

// A loaded table has the fixed row "Spalte 1|Spalte 2" above the sheet's own rows. takeHeaderRow
// returns the texts of the first sheet row and removes it, here leaving two of three; the fixed
// row stays.
TEST(HeaderRowTest, TakesTheFirstSheetRowAndKeepsTheRest) {
    TableGrid table = loadedTable({{"Nr", "Name"}, {"12", ""}, {"", "b"}});
    EXPECT_EQ(takeHeaderRow(table), (std::vector<std::string>{"Nr", "Name"}));
    EXPECT_EQ(dumpGrid(table), "Spalte 1|Spalte 2\n12|\n|b\n");
    EXPECT_EQ(table.fixedRows(), 1);

    // No sheet row at all: nothing is returned and the fixed row remains alone. The 2 sets the
    // number of columns, which no row can give here.
    TableGrid empty = loadedTable({}, 2);
    EXPECT_TRUE(takeHeaderRow(empty).empty());
    EXPECT_EQ(empty.rowCount(), 1);

    // Only titles: the titles are taken and the table is left as an empty file loads.
    TableGrid titlesOnly = loadedTable({{"Nr", "Name"}});
    EXPECT_EQ(takeHeaderRow(titlesOnly), (std::vector<std::string>{"Nr", "Name"}));
    EXPECT_EQ(dumpGrid(titlesOnly), dumpGrid(empty));
    EXPECT_EQ(titlesOnly.fixedRows(), empty.fixedRows());
}

// One lookup and its outcome, used by both column tests. Result and message share a field because
// a lookup gives one or the other.
struct ColumnCase {
    const char* name;
    const char* text;
    std::string column; // the column text passed on, or the message of ColumnNameError
};

// A title gives its position counted from 1, so "Nr" becomes "1". A number that is no title is
// passed on as typed: "$4" stays "$4", and "9" goes through although there are four titles. An
// unknown title, or one found twice, throws; the 2 passed in is the table number named in the
// message.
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
        // Result or message ends up in the same string, so a missing ConversionError-style failure
        // and an unexpected one both show as a difference.
        try {
            got = columnTextOf(c.text, headers, 2);
        } catch (const ColumnNameError& error) {
            got = error.what();
        }
        EXPECT_EQ(got, c.column) << c.name;
    }
}

// "12" is contained in "Los 12", so these rows form the matches; "7|b" and "x|2.1." are the rests.
// Matches have table 1's two columns before table 2's two, but the rest of table 2 starts at
// column 0, which puts "Datum" into column 1 there.
TEST(HeaderRowTest, LabelsEachSectionTitleRowBesideTheTitle) {
    TableGrid table1 = loadedTable({{"Nr", "Name"}, {"12", "a"}, {"7", "b"}});
    TableGrid table2 = loadedTable({{"Text", "Datum"}, {"Los 12", "1.1."}, {"x", "2.1."}});
    const auto headers1 = takeHeaderRow(table1);
    const auto headers2 = takeHeaderRow(table2);
    // The titles keep column 0, so "Nr" (and "Text" beside "Rest Tabelle 2") has no cell there.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {headers1, "Name|Text|Datum\n"
                   "|||\n"
                   "12|a|Los 12|1.1.\n"
                   "|||\n"
                   "Rest Tabelle 1|Name||\n"},
        {{},
         "|Text|Datum\n"
         "|||\n"
         "12|a|Los 12|1.1.\n"
         "|||\n"
         "Rest Tabelle 1|||\n"},
    };
    // Each case runs the match anew, since labelSections writes into the title rows of the result.
    // Empty headers leave table 1's label cells blank.
    for (const auto& [firstHeaders, dump] : cases) {
        ResultGrid result;
        TableGrid marks1, marks2;
        runMatch(shared(table1), "1", shared(table2), "1", result, marks1, marks2);
        result.labelSections(firstHeaders, headers2);
        EXPECT_EQ(dumpGrid(result), "Übereinstimmungen|" + dump +
                                        "|||\n"
                                        "7|b||\n"
                                        "|||\n"
                                        "Rest Tabelle 2|Datum||\n"
                                        "|||\n"
                                        "x|2.1.||\n");
    }
}

// The window's column fields take a title in another case as well, where no title matches
// exactly; numbers and exact names go as with columnTextOf.
TEST(HeaderRowTest, TitlesIgnoringCase) {
    // "Ort" gives 4 although "ORT" stands before it, because the exact title wins. "STRASSE" finds
    // "Straße" since case folding turns ß into ss. "oRT" equals no title exactly and fits two, so
    // it is ambiguous.
    const std::vector<std::string> headers = {"Nr", "Straße", "ORT", "Ort", "name", "Name"};
    const std::vector<ColumnCase> cases = {
        {"exact name", "Ort", "4"},
        {"other case", "nR", "1"},
        {"case folding", "STRASSE", "2"},
        {"number", "3", "3"},
        {"exact wins over case", "name", "5"},
        {"several in other case", "oRT",
         "Die Spalte \"oRT\" gibt es in Tabelle 1 mehrmals; Spalten: \"Nr\", \"Straße\", "
         "\"ORT\", \"Ort\", \"name\", \"Name\""},
        {"unknown", "Stadt",
         "Die Spalte \"Stadt\" gibt es in Tabelle 1 nicht; Spalten: \"Nr\", \"Straße\", "
         "\"ORT\", \"Ort\", \"name\", \"Name\""},
    };
    for (const auto& c : cases) {
        std::string got;
        try {
            got = columnTextOfTitle(c.text, headers, 1);
        } catch (const ColumnNameError& error) {
            got = error.what();
        }
        EXPECT_EQ(got, c.column) << c.name;
    }
}

// giveHeaderRowBack undoes takeHeaderRow, also where the titles were the sheet's one row and just
// the fixed row was left.
TEST(HeaderRowTest, HeaderRowGoesBackWhereItWas) {
    const std::pair<Rows, const char*> cases[] = {
        {{{"Nr", "Ort"}, {"1", "Bern"}, {"2"}}, "Spalte 1|Spalte 2\n1|Bern\n2|\n"},
        {{{"Nr", "Ort"}}, "Spalte 1|Spalte 2\n"},
    };
    for (const auto& [rows, taken] : cases) {
        TableGrid table = loadedTable(rows);
        // Kept as text, because both calls change the table in place.
        const std::string before = dumpGrid(table);
        const std::vector<std::string> headers = takeHeaderRow(table);
        EXPECT_EQ(dumpGrid(table), taken);
        giveHeaderRowBack(table, headers);
        EXPECT_EQ(dumpGrid(table), before);
        // The dump shows fixed and other rows alike, so the count is checked as well: the titles
        // must return as a data row.
        EXPECT_EQ(table.fixedRows(), 1) << before;
    }
}

} // namespace
} // namespace pairsheet
