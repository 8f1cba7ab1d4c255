// SaveGridToWorkbook and SaveSheetsToWorkbook against the recording server: the value blocks,
// the calls in order, and what the caller learns when the server or the format refuses.
#include "exchange/SaveWorkbook.h"
#include "exchange/SaveSheets.h"
#include "tests/support/GeneratedTexts.h"
#include "tests/support/GridDump.h"
#include "tests/support/RecordingServer.h"
#include "workbook/WorkbookError.h"

#include <gtest/gtest.h>

namespace {

using namespace pairsheet;
using automation::Variant;
using test::makeGrid;

// The calls every save starts with: a new workbook and its first sheet.
const std::vector<std::string> kNewWorkbookCalls = {
    "put Application.Visible(Boolean:false)", "get Application.Workbooks()",
    "call Workbooks.Add(Smallint:-4167)",     "get Application.Workbooks()",
    "get Workbooks.Item(Integer:1)",          "get Workbook.WorkSheets()",
    "get Worksheets.Item(Integer:1)",
};

class SaveWorkbook : public ::testing::Test {
protected:
    automation::AutomationRuntime runtime;
    test::RecordingServer server;
};

TEST_F(SaveWorkbook, writesTheBlockOfTextsInOneCallAndSaves) {
    // "1,5" must travel as the text it is and not turn into a number, and the empty row in the
    // middle must not shorten the block.
    const TableGrid grid =
        makeGrid({{"Übereinstimmungen", "", "1,5"}, {"", "", ""}, {"a", "b", "c"}});
    EXPECT_TRUE(SaveGridToWorkbook(grid, "Morvalent Pairsheet", "/ergebnisse/Mai/Result.xls"));

    std::vector<std::string> expected = kNewWorkbookCalls;
    expected.insert(expected.end(), {
                                        "put Worksheet.Name(String:Morvalent Pairsheet)",
                                        "get Worksheet.Range(String:A1, String:C3)",
                                        "put Range.Value(Array:3x3)",
                                        "get Application.Workbooks()",
                                        "get Workbooks.Item(Integer:1)",
                                        "call Workbook.SaveAs(String:/ergebnisse/Mai/Result.xls)",
                                        "put Application.DisplayAlerts(Boolean:false)",
                                        "call Application.Quit()",
                                    });
    EXPECT_EQ(server.script().log, expected);

    // texts() gives null for a block that is not made of texts, so this fails if the grid is sent
    // as one variant per cell, even though the values would compare equal below.
    const auto& block = server.script().written.toArray();
    EXPECT_NE(block->texts(), nullptr) << "Texte sollen ohne eine Variante je Zelle reisen";
    // The block counts from 1 and takes the row first; the grid counts from 0 and takes the column
    // first. So at(1, 3) is compared with cell(2, 0), which is "1,5".
    for (std::uint32_t r = 1; r <= 3; ++r)
        for (std::uint32_t c = 1; c <= 3; ++c)
            EXPECT_EQ(block->at(r, c), Variant(std::string(grid.cell(c - 1, r - 1))))
                << "Element " << r << "," << c;
}

TEST_F(SaveWorkbook, blockBoundsFollowTheGrid) {
    TableGrid grid;
    // No cell is set: the size of the block comes from the grid's dimensions and not from its
    // contents.
    grid.setColumnCount(30);
    grid.setRowCount(12);
    SaveGridToWorkbook(grid, "Morvalent Pairsheet", "breit.xls");
    // The seven calls of kNewWorkbookCalls take the places 0 to 6 and the sheet name takes 7, so
    // the range is at 8 and the value at 9. A call added before them shifts these indexes.
    EXPECT_EQ(server.script().log[8], "get Worksheet.Range(String:A1, String:AD12)");
    EXPECT_EQ(server.script().log[9], "put Range.Value(Array:12x30)");
    // The last corner of the block, row 12 and column 30, must exist and read as the empty text.
    EXPECT_EQ(server.script().written.toArray()->at(12, 30), Variant(""));
}

TEST_F(SaveWorkbook, failedSaveReachesTheCallerAfterTheServerQuit) {
    // Names the call without its path. The failing call is still logged, which is why the log can
    // show it before the two closing calls.
    server.script().failOn = "call Workbook.SaveAs";
    server.script().failDescription =
        "Die Datei \"Result.xls\" konnte nicht gespeichert werden: Der Ordner ist nicht vorhanden.";
    const TableGrid grid = makeGrid({{"a"}});
    try {
        SaveGridToWorkbook(grid, "Morvalent Pairsheet", "/fehlt/Result.xls");
        FAIL() << "Speichern hätte scheitern müssen";
    } catch (const automation::AutomationError& e) {
        // The text comes through unchanged except for its final full stop, which is cut off.
        EXPECT_STREQ(e.what(),
                     "Die Datei \"Result.xls\" konnte nicht gespeichert werden: Der Ordner "
                     "ist nicht vorhanden");
    }
    const auto& log = server.script().log;
    // An assertion that ends the test: with fewer than three entries the unsigned subtractions
    // below would wrap around and index outside the log.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "call Workbook.SaveAs(String:/fehlt/Result.xls)");
    EXPECT_EQ(log[log.size() - 2], "put Application.DisplayAlerts(Boolean:false)");
    EXPECT_EQ(log[log.size() - 1], "call Application.Quit()");
}

TEST_F(SaveWorkbook, refusedCallStopsBeforeSavingAndQuits) {
    // The refusal comes from the script and not from the slash in "a/b"; the failing step lies
    // before the range is filled.
    server.script().failOn = "put Worksheet.Name";
    server.script().failDescription = "Der Blattname ist nicht erlaubt";
    EXPECT_THROW(SaveGridToWorkbook(makeGrid({{"a"}}), "a/b", "x.xls"),
                 automation::AutomationError);
    const auto& log = server.script().log;
    // After the refusal no file may be written, so no logged call may contain SaveAs, but the
    // server must still be quit.
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(),
                      [](const std::string& l) { return l.find("SaveAs") != std::string::npos; }),
        0);
    EXPECT_EQ(log.back(), "call Application.Quit()");
}

TEST_F(SaveWorkbook, noServerMeansNoCalls) {
    // Removes the registration that the fixture's server relies on, so creating the server fails
    // before there is anything to call or to quit.
    automation::unregisterServer("Excel.Application");
    EXPECT_THROW(SaveGridToWorkbook(makeGrid({{"a"}}), "Morvalent Pairsheet", "x.xls"),
                 automation::AutomationError);
    EXPECT_TRUE(server.script().log.empty());
}

TEST_F(SaveWorkbook, resultTooLargeForTheFormatIsRefusedBeforeTheServerStarts) {
    TableGrid tall;
    tall.setColumnCount(2);
    // One row more than the 1,048,576 that an .xlsx sheet holds.
    tall.setRowCount(1048577);
    // The grid counts from 0, so this is the second column of the last row, the cell that a block
    // cut short at the limit would lose.
    tall.setCell(1, 1048576, "letzte");
    try {
        SaveGridToWorkbook(tall, "Morvalent Pairsheet", "/ergebnisse/Gross.xlsx");
        FAIL() << "Speichern hätte abgelehnt werden müssen";
    } catch (const workbook::WorkbookError& e) {
        EXPECT_STREQ(e.what(), "Die Datei \"Gross.xlsx\" kann nicht gespeichert werden: Das "
                               "Ergebnis hat 1.048.577 Zeilen, eine Excel-Arbeitsmappe (.xlsx) "
                               "fasst aber höchstens 1.048.576 Zeilen. Speichern Sie als .csv.");
    }
    // Also needed for the second save: the log is still empty, so the indexes 8 and 9 below count
    // from that save's first call.
    EXPECT_TRUE(server.script().log.empty());

    // CSV holds it: the block goes past row 1,048,576 in one call as usual.
    EXPECT_TRUE(SaveGridToWorkbook(tall, "Morvalent Pairsheet", "/ergebnisse/.csv"));
    EXPECT_EQ(server.script().log[8], "get Worksheet.Range(String:A1, String:B1048577)");
    EXPECT_EQ(server.script().log[9], "put Range.Value(Array:1048577x2)");
    // The same cell as the one set above, now counted from 1 and with the row first.
    EXPECT_EQ(server.script().written.toArray()->at(1048577, 2), Variant("letzte"));
}

// A sheet for SaveSheetsToWorkbook whose every cell holds "x".
HeaderedSheet sheetOfX(std::string name, std::uint32_t rows, std::uint32_t columns) {
    // The texts come from a function instead of stored cells, so a size such as 1 x 257 needs no
    // listed contents.
    return {std::move(name),
            std::make_shared<test::GeneratedTexts>(rows, columns, [](std::uint32_t, std::uint32_t) {
                return std::optional<std::string>("x");
            })};
}

TEST_F(SaveWorkbook, eachSheetIsNamedFilledFrozenAndFilteredAfterThePreviousOne) {
    // Expects two sheets to differ from SaveGridToWorkbook in three ways: each sheet is frozen
    // below row 1 and filtered, and the next one is added after it. The start and the closing
    // calls are the same.
    EXPECT_TRUE(SaveSheetsToWorkbook({sheetOfX("Erstes", 3, 2), sheetOfX("Zweites", 1, 30)},
                                     "/ergebnisse/Ergebnis.xlsx"));
    std::vector<std::string> expected = kNewWorkbookCalls;
    expected.insert(expected.end(), {
                                        "put Worksheet.Name(String:Erstes)",
                                        "get Worksheet.Range(String:A1, String:B3)",
                                        "put Range.Value(Array:3x2)",
                                        "call Worksheet.Activate()",
                                        "get Application.ActiveWindow()",
                                        "put Window.SplitRow(Integer:1)",
                                        "put Window.FreezePanes(Boolean:true)",
                                        "call Range.AutoFilter()",
                                        "call Worksheets.Add(Error:missing, Dispatch:Worksheet)",
                                        "put Worksheet.Name(String:Zweites)",
                                        "get Worksheet.Range(String:A1, String:AD1)",
                                        "put Range.Value(Array:1x30)",
                                        "call Worksheet.Activate()",
                                        "get Application.ActiveWindow()",
                                        "put Window.SplitRow(Integer:1)",
                                        "put Window.FreezePanes(Boolean:true)",
                                        "call Range.AutoFilter()",
                                        "get Application.Workbooks()",
                                        "get Workbooks.Item(Integer:1)",
                                        "call Workbook.SaveAs(String:/ergebnisse/Ergebnis.xlsx)",
                                        "put Application.DisplayAlerts(Boolean:false)",
                                        "call Application.Quit()",
                                    });
    EXPECT_EQ(server.script().log, expected);
}

TEST_F(SaveWorkbook, whatTheFormatCannotHoldIsRefusedBeforeTheServerStarts) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/ergebnisse/Ergebnis.csv",
         "Die Datei \"Ergebnis.csv\" kann nicht gespeichert werden: Das Ergebnis hat 2 "
         "Tabellenblätter, eine CSV-Datei fasst aber nur eines. Speichern Sie als .xlsx, .ods "
         "oder .xls."},
        {"/ergebnisse/Ergebnis.xls",
         "Die Datei \"Ergebnis.xls\" kann nicht gespeichert werden: Das Ergebnis hat 257 "
         "Spalten, eine Excel-97-2003-Arbeitsmappe fasst aber höchstens 256 Spalten. Speichern "
         "Sie als .xlsx, .ods oder .csv."},
    };
    for (const auto& [file, message] : cases) {
        try {
            // 257 columns are one more than .xls holds, and two sheets are one more than CSV
            // holds; the file's extension decides which limit applies.
            SaveSheetsToWorkbook({sheetOfX("Erstes", 1, 1), sheetOfX("Breit", 1, 257)}, file);
            ADD_FAILURE() << file << " was not refused";
        } catch (const workbook::WorkbookError& e) {
            // Compares contents and not pointers, since message is a std::string.
            EXPECT_EQ(e.what(), message);
        }
    }
    EXPECT_TRUE(server.script().log.empty());
}

// Column names have no digit for zero: Z is 26, and AA follows as 1 * 26 + 1 = 27. The cases stand
// on both sides of each step in length, 26 and 27 as well as 702 = 26 * 26 + 26 (ZZ) and 703
// (AAA).
TEST(CellRef, namesColumnsInA1Notation) {
    struct Case {
        int row, column;
        const char* name;
    };
    // XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column of an .xlsx sheet; the case after it
    // shows that CellRef names cells past that limit too. The last column is the largest 32-bit
    // int, so the conversion must not add to the column before dividing, or it would overflow.
    const Case cases[] = {{1, 1, "A1"},
                          {40, 7, "G40"},
                          {12, 30, "AD12"},
                          {1, 26, "Z1"},
                          {1, 27, "AA1"},
                          {1, 52, "AZ1"},
                          {1, 53, "BA1"},
                          {1, 702, "ZZ1"},
                          {1, 703, "AAA1"},
                          {1048576, 16384, "XFD1048576"},
                          {1048577, 16385, "XFE1048577"},
                          {1, 2147483647, "FXSHRXW1"}};
    for (const Case& c : cases)
        EXPECT_EQ(CellRef(c.row, c.column), c.name);
}

} // namespace
