// SaveSheetsToWorkbook against the recording server: the calls for each sheet in order, and the
// refusals before the server starts.
#include "SaveSheets.h"
#include "GeneratedTexts.h"
#include "RecordingServer.h"
#include "WorkbookError.h"

#include <gtest/gtest.h>

namespace {

using namespace pairsheet;

// Checks the saving of several sheets as a sequence of calls: the helper builds sheets of a wanted
// size, SaveSheetsToWorkbook writes them, and the recording server's log shows what was called.
// For a refused save the log must stay empty. The runtime is declared first, so it outlives the
// server.
class SaveSheets : public ::testing::Test {
protected:
    automation::AutomationRuntime runtime;
    test::RecordingServer server;

    // The contents do not matter to these tests, only the name and the size: the log shows a block
    // as its dimensions, such as Array:3x2, and not its texts.
    static HeaderedSheet sheet(std::string name, std::uint32_t rows, std::uint32_t columns) {
        return {std::move(name), std::make_shared<test::GeneratedTexts>(
                                     rows, columns, [](std::uint32_t, std::uint32_t) {
                                         // An engaged optional, so each cell holds a text and none
                                         // is Empty.
                                         return std::optional<std::string>("x");
                                     })};
    }
};

TEST_F(SaveSheets, eachSheetIsNamedFilledFrozenAndFilteredAfterThePreviousOne) {
    // The sizes differ so that the ranges can be told apart: 3 rows by 2 columns end at B3, and 1
    // row by 30 columns ends at AD1, since 30 = 26 + 4.
    EXPECT_TRUE(SaveSheetsToWorkbook({sheet("Erstes", 3, 2), sheet("Zweites", 1, 30)},
                                     "/ergebnisse/Ergebnis.xlsx"));
    // A sheet is activated before ActiveWindow is fetched, because the split and the frozen panes
    // belong to the window showing the active sheet; the split row is set before freezing, so row
    // 1 stays in view. The second sheet is added with the first as its After argument, which keeps
    // the given order. Alerts are switched off before Quit.
    const std::vector<std::string> expected = {
        "put Application.Visible(Boolean:false)",
        "get Application.Workbooks()",
        "call Workbooks.Add(Smallint:-4167)",
        "get Application.Workbooks()",
        "get Workbooks.Item(Integer:1)",
        "get Workbook.WorkSheets()",
        "get Worksheets.Item(Integer:1)",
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
    };
    EXPECT_EQ(server.script().log, expected);
}

TEST_F(SaveSheets, whatTheFormatCannotHoldIsRefusedBeforeTheServerStarts) {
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
    // Both files get the same two sheets, so the format alone decides which limit is reported: the
    // number of sheets for CSV, the 257th column for .xls.
    for (const auto& [file, message] : cases) {
        try {
            SaveSheetsToWorkbook({sheet("Erstes", 1, 1), sheet("Breit", 1, 257)}, file);
            // Records the failure without leaving the loop, so the other format is still checked.
            ADD_FAILURE() << file << " was not refused";
        } catch (const workbook::WorkbookError& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
    // Both refusals come from checking the sheets against the format, so not even the first call,
    // which sets Visible, may be logged.
    EXPECT_TRUE(server.script().log.empty());
}

} // namespace
