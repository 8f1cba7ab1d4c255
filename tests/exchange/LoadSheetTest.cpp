// LoadSheetIntoGrid and loadTable against the recording server: the calls, their order and
// arguments, the copy into the grid, and every row of the failure table.
#include "exchange/LoadSheet.h"
#include "automation/SparseBlock.h"
#include "automation/TextBlock.h"
#include "exchange/LoadTable.h"
#include "tests/support/GeneratedTexts.h"
#include "tests/support/GridDump.h"
#include "tests/support/RecordingServer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>

namespace {

using namespace pairsheet;
using automation::Variant;
using test::dumpGrid;
using test::makeGrid;

// Runs the loading code against a recording server: a test sets a sheet or a failure in
// server.script(), loads, and compares the call log and the dumped grid with fixed texts.
// LoadSheetIntoGrid fills the caller's grid and leaves two spare rows below the data, while
// loadTable returns a table with a header row and without the spare rows, so one sheet has two
// different dumps. The parameterized fixtures further down inherit the members and failureOf.
// googletest builds a new fixture object for each test, so each one starts with a newly built
// server.
class LoadSheet : public ::testing::Test {
protected:
    // Declared before the server, so it is constructed first and destroyed last; the server lives
    // wholly within its lifetime.
    automation::AutomationRuntime runtime;
    test::RecordingServer server;

    // Turns the outcome of a call into a text that EXPECT_EQ can compare. A call that does not
    // throw gives "(kein Fehler)", which differs from the expected messages, so a missing failure
    // shows up as a plain mismatch. Exceptions not derived from std::exception pass through.
    std::string failureOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(kein Fehler)";
    }
};

TEST_F(LoadSheet, makesTheCallsInOrderAndCopiesRowByRow) {
    // The number, the whole number and the Empty cell cover three conversions: 1.5 becomes "1,5",
    // 100.0 becomes "100" without decimals, and Empty becomes the empty text.
    server.setSheet({{"Nr", "Artikel"}, {1.5, "Schraube"}, {100.0, Variant()}});
    TableGrid grid;
    EXPECT_TRUE(LoadSheetIntoGrid(grid, "/daten/Mai/Liste 1.xls"));

    // The order matters as much as the calls: the last cell has to be activated before ActiveCell
    // can give its row and column, here 3 and 2, and these pick the corner cell for Range(A1,
    // corner). The values of the whole range then come in a single Value call. The workbook is
    // opened by its full path but looked up by the bare file name.
    const std::vector<std::string> expected = {
        "put Application.Visible(Boolean:false)",
        "get Application.Workbooks()",
        "call Workbooks.Open(String:/daten/Mai/Liste 1.xls)",
        "get Application.Workbooks()",
        "get Workbooks.Item(String:Liste 1.xls)",
        "get Workbook.WorkSheets()",
        "get Worksheets.Item(Integer:1)",
        "get Worksheet.Cells()",
        "call Cells.SpecialCells(Integer:11, Error:missing)",
        "call LastCell.Activate()",
        "get Application.ActiveCell()",
        "get ActiveCell.Row()",
        "get Application.ActiveCell()",
        "get ActiveCell.Column()",
        "get Application.Cells()",
        "get Cells.Item(Integer:3, Integer:2)",
        "get Application.Range(String:A1, Dispatch:Cell)",
        "get Range.Value()",
        "call Application.Quit()",
    };
    EXPECT_EQ(server.script().log, expected);
    // German settings: 1.5 reads "1,5"; the copy leaves two spare rows.
    EXPECT_EQ(dumpGrid(grid), "Nr|Artikel\n1,5|Schraube\n100|\n|\n|\n");
}

// The sheet ends at D25, so loadTable must give 25 data rows plus the header, 26 in all, and 4
// columns. The status text counts the data rows without the header.
TEST_F(LoadSheet, lastCellD25GivesTwentySixRowsWithHeader) {
    std::vector<std::vector<Variant>> rows;
    // Column D holds a value in row 25 alone and column C holds none, yet both must appear in the
    // table, because the width follows the last cell and not the contents of a row.
    for (int r = 1; r <= 25; ++r)
        rows.push_back({static_cast<double>(r), "Artikel " + std::to_string(r), Variant(),
                        r == 25 ? Variant("Ende") : Variant()});
    server.setSheet(rows);

    const TableGrid table = loadTable("D25.xls");
    EXPECT_EQ(table.rowCount(), 26);
    EXPECT_EQ(table.columnCount(), 4);
    EXPECT_EQ(table.fixedRows(), 1);
    std::string expected = "Spalte 1|Spalte 2|Spalte 3|Spalte 4\n";
    // The two bars in a row enclose the empty third column; in rows 1 to 24 the fourth column is
    // empty as well.
    for (int r = 1; r <= 25; ++r)
        expected += std::to_string(r) + "|Artikel " + std::to_string(r) + "||" +
                    (r == 25 ? "Ende" : "") + "\n";
    EXPECT_EQ(dumpGrid(table), expected);
    EXPECT_EQ(tableStatusText(table), "25 Zeilen, 4 Spalten");
}

// A shorter and narrower sheet must leave nothing of the longer one behind, neither through
// loadTable, whose result replaces the table, nor in a grid that is filled in place.
TEST_F(LoadSheet, reloadingAShorterSheetShowsOnlyTheNewRows) {
    server.setSheet({{"a1", "b1"}, {"a2", "b2"}, {"a3", "b3"}, {"a4", "b4"}});
    TableGrid table = loadTable("lang.xls");
    server.setSheet({{"x1"}, {"x2"}});
    table = loadTable("kurz.xls");
    EXPECT_EQ(dumpGrid(table), "Spalte 1\nx1\nx2\n");
    EXPECT_EQ(tableStatusText(table), "2 Zeilen, 1 Spalten");

    // The routine itself sizes a grid that held more to the new sheet.
    TableGrid grid = makeGrid({{"alt", "alt", "alt"}, {"alt"}, {"alt"}, {"alt"}, {"alt"}, {"alt"}});
    // The server still holds the sheet with x1 and x2. The grid shrinks from 6 rows and 3 columns
    // to 1 column and 4 rows, which are the 2 data rows and the 2 spare ones, and no "alt"
    // survives.
    LoadSheetIntoGrid(grid, "kurz.xls");
    EXPECT_EQ(dumpGrid(grid), "x1\nx2\n\n\n");
}

// Loads the rows as a block of variants, then the same values as block, each into a grid that
// held other texts; the block must take the same calls and fill the grid alike. Gives the grid.
std::string loadedLikeVariants(test::RecordingServer& server,
                               const std::vector<std::vector<Variant>>& rows,
                               std::shared_ptr<automation::VariantArray> block) {
    server.setSheet(rows);
    // The old texts are there to be overwritten: a cell the load skips would still read "alt" in
    // the dump.
    TableGrid fromVariants = makeGrid({{"alt", "alt", "alt"}, {"alt", "alt", "alt"}});
    LoadSheetIntoGrid(fromVariants, "tabelle.xlsx");
    // This has to be a copy, since the log is cleared before the second load and a reference would
    // then see the second load's calls.
    const std::vector<std::string> variantCalls = server.script().log;

    // Replaces the values but not the last row and column that setSheet derived from the rows. The
    // second load therefore asks for the same range, even when the block has other dimensions than
    // the rows.
    server.script().values = std::move(block);
    server.script().log.clear();
    TableGrid fromBlock = makeGrid({{"alt", "alt", "alt"}, {"alt", "alt", "alt"}});
    LoadSheetIntoGrid(fromBlock, "tabelle.xlsx");

    EXPECT_EQ(server.script().log, variantCalls);
    EXPECT_EQ(dumpGrid(fromBlock), dumpGrid(fromVariants));
    return dumpGrid(fromBlock);
}

// A sparse block fills the grid like the same block of variants, with the same calls; the cells
// it does not hold become the empty text.
TEST_F(LoadSheet, sparseBlockFillsTheGridLikeVariants) {
    // Elements are numbered from 0, row by row, and are appended here in ascending order. With 3
    // columns, element 1 is row 1, column 2; element 6 = 2 * 3 + 0 is row 3, column 1; element 8 =
    // 2 * 3 + 2 is row 3, column 3.
    auto sparse = std::make_shared<automation::SparseBlock>(3, 3);
    sparse->append(1, 1.5);
    sparse->append(6, automation::Date{46371.0});
    sparse->append(8, true);
    EXPECT_EQ(loadedLikeVariants(server,
                                 {{Variant(), 1.5, Variant()},
                                  {Variant(), Variant(), Variant()},
                                  {automation::Date{46371.0}, Variant(), true}},
                                 std::make_shared<automation::VariantArray>(std::move(sparse))),
              "|1,5|\n||\n15.12.2026||Wahr\n||\n||\n");
}

// A block of texts fills the grid a row at a time like the same block of variants, with the same
// calls; its Empty elements and empty texts clear what the grid held.
TEST_F(LoadSheet, blockOfTextsFillsTheGridLikeVariants) {
    // std::nullopt stands for an Empty element and "" for a text without characters; both must end
    // up as an empty cell. The long text and the umlaut check that length and multi-byte
    // characters survive the copy.
    const auto texts = automation::TextBlock::copyOf(
        test::listedTexts(3, 3,
                          {"Nr", std::nullopt, "", std::nullopt, std::nullopt, std::nullopt,
                           "ein Text länger als sechzehn Bytes", "Ü", std::nullopt}));
    EXPECT_EQ(loadedLikeVariants(server,
                                 {{"Nr", Variant(), ""},
                                  {Variant(), Variant(), Variant()},
                                  {"ein Text länger als sechzehn Bytes", "Ü", Variant()}},
                                 std::make_shared<automation::VariantArray>(texts)),
              "Nr||\n||\nein Text länger als sechzehn Bytes|Ü|\n||\n||\n");
}

// A block of texts larger than the range asked for fills the range only, like its variants.
TEST_F(LoadSheet, blockOfTextsBeyondTheRangeFillsOnlyTheRange) {
    // The rows passed as variants set the range to 2 x 2, while the block is 3 x 4. The elements
    // outside the range in rows 1 and 3 read "jenseits", so a copy that used the block's width or
    // height would show them in the dump.
    const std::string longText = "ein Text länger als sechzehn Bytes";
    const auto texts = automation::TextBlock::copyOf(
        test::listedTexts(3, 4,
                          {"a", longText, "jenseits", "jenseits", std::nullopt, "", std::nullopt,
                           std::nullopt, "jenseits", "jenseits", "jenseits", "jenseits"}));
    EXPECT_EQ(loadedLikeVariants(server, {{"a", longText}, {Variant(), ""}},
                                 std::make_shared<automation::VariantArray>(texts)),
              "a|" + longText + "\n|\n|\n|\n");
}

// One row of the failure table, checked through both entry points. The messages differ because
// LoadSheetIntoGrid passes on the error's own text, while loadTable adds the file name where that
// text lacks it, and advice for some causes. The const char* members point to string literals,
// which outlive the tests.
struct Failure {
    const char* name;
    std::function<void(test::RecordingServer&)> arrange;
    const char* message;
    // A failure during the copy leaves a partly filled grid: finished cells hold new texts, and
    // the failing cell keeps its old one. A failure before the copy leaves the grid as it was.
    const char* gridAfter; // the grid LoadSheetIntoGrid leaves behind
    // Decides what the log must show: a server that was created has to be quit despite the
    // failure, and one that was not created has received no call.
    bool serverCreated;
    const char* tableMessage; // what loadTable says: every message names the file
};

// Takes the server and failureOf from LoadSheet and the table row from WithParamInterface, so
// TEST_P can use both.
class LoadFailure : public LoadSheet, public ::testing::WithParamInterface<Failure> {};

// A server process that ends while it opens the file, for the cause the code names.
std::function<void(test::RecordingServer&)> serverEndsWhileOpening(std::uint32_t code,
                                                                   const char* message) {
    // Captures the message as a pointer, so the caller must pass a text that outlives the returned
    // function; the table passes string literals.
    return [code, message](test::RecordingServer& s) {
        s.setSheet({{"x"}});
        // Names the call without its arguments, so it applies whichever file is opened. The sheet
        // set above is never read, since opening fails first.
        s.script().failOn = "call Workbooks.Open";
        s.script().failDescription = message;
        // The code, not the text, selects the advice in loadTable's message: out of memory and out
        // of time suggest splitting the table, a crash suggests saving the file again. The
        // server's own text is kept in parentheses or after a colon.
        s.script().failCode = code;
    };
}

TEST_P(LoadFailure, showsTheMessageQuitsTheServerAndLeavesTheTable) {
    const Failure& f = GetParam();
    // Arranged once for both loads below, so the arranged failure has to hold for the second load
    // too.
    f.arrange(server);
    const TableGrid before = makeGrid({{"Nr", "Text"}, {"1", "alt"}});

    // A copy, so that the untouched original can serve as the expected table at the end.
    TableGrid grid = before;
    EXPECT_EQ(failureOf([&] { LoadSheetIntoGrid(grid, "/daten/liste.xls"); }), f.message);
    EXPECT_EQ(dumpGrid(grid), f.gridAfter);
    // Checked before loadTable runs, so the log holds the calls of LoadSheetIntoGrid alone.
    if (f.serverCreated)
        EXPECT_EQ(server.script().log.back(), "call Application.Quit()");
    else
        EXPECT_TRUE(server.script().log.empty());

    // What the window keeps: loadTable fails before the table is replaced.
    TableGrid table = before;
    // The exception leaves loadTable before the assignment takes place, so the table keeps its old
    // contents even where the grid above was partly overwritten.
    EXPECT_EQ(failureOf([&] { table = loadTable("/daten/liste.xls"); }), f.tableMessage);
    EXPECT_EQ(dumpGrid(table), dumpGrid(before));
}

INSTANTIATE_TEST_SUITE_P(
    FailureTable, LoadFailure,
    ::testing::Values(
        Failure{"noServerRegistered",
                [](test::RecordingServer&) { automation::unregisterServer("Excel.Application"); },
                "Ungültige Klassenzeichenfolge", "Nr|Text\n1|alt\n", false,
                "Die Datei \"liste.xls\" konnte nicht geladen werden: Ungültige "
                "Klassenzeichenfolge"},
        Failure{"creationFailsWithoutText",
                [](test::RecordingServer&) {
                    // Registers a creation function that throws under the name the loader asks
                    // for, so the recording server is never created and its log stays empty.
                    automation::registerServer(
                        "Excel.Application", []() -> std::shared_ptr<automation::DispatchObject> {
                            // With an empty text, the message falls back to the error code in
                            // hexadecimal.
                            throw automation::AutomationError(0x80040154, "");
                        });
                },
                "OLE-Fehler 80040154", "Nr|Text\n1|alt\n", false,
                "OLE-Fehler 80040154\nDie Datei \"liste.xls\" konnte nicht geladen werden"},
        Failure{"serverRefusesTheFile",
                [](test::RecordingServer& s) {
                    s.setSheet({{"x"}});
                    s.script().failOn = "call Workbooks.Open";
                    // The trailing full stops and spaces must be gone from the message. The text
                    // already names the file, so loadTable passes it on without adding a sentence
                    // of its own.
                    s.script().failDescription = "Die Datei \"liste.xls\" wurde nicht gefunden. . ";
                },
                "Die Datei \"liste.xls\" wurde nicht gefunden", "Nr|Text\n1|alt\n", true,
                "Die Datei \"liste.xls\" wurde nicht gefunden"},
        Failure{"singleValueForALargerRange",
                [](test::RecordingServer& s) {
                    // The range is A1:A2, but the server delivers one text and no array. Row 1
                    // takes "allein"; row 2 has no value to read, so the load fails there and the
                    // old "1" stays. The second column is already gone, because the width is set
                    // before the copy.
                    s.script().lastRow = 2;
                    s.script().lastColumn = 1;
                    s.script().values = "allein";
                },
                "Ungültiges Argument", "allein\n1\n\n", true,
                "Die Datei \"liste.xls\" konnte nicht geladen werden: Ungültiges Argument"},
        Failure{"blockOfTextsShorterThanTheUsedRange",
                [](test::RecordingServer& s) {
                    // The used range has 3 rows and the block only 2. Both block rows are copied,
                    // the Empty element clearing its cell, and the load fails on row 3.
                    s.script().lastRow = 3;
                    s.script().lastColumn = 2;
                    s.script().values =
                        std::make_shared<automation::VariantArray>(automation::TextBlock::copyOf(
                            test::listedTexts(2, 2, {"a", "b", "c", std::nullopt})));
                },
                "Ungültiges Argument", "a|b\nc|\n|\n|\n", true,
                "Die Datei \"liste.xls\" konnte nicht geladen werden: Ungültiges Argument"},
        Failure{"errorValueCannotBecomeText",
                [](test::RecordingServer& s) {
                    // The failing cell is the last one, so "c" beside it is already new while
                    // "alt" remains. loadTable's message also names the option that loads such
                    // cells as text.
                    s.setSheet({{"a", "b"}, {"c", automation::ErrorValue{0x800A07FA}}});
                },
                "Variante des Typs (Error) konnte nicht in Typ (String) konvertiert werden",
                "a|b\nc|alt\n|\n", true,
                "Variante des Typs (Error) konnte nicht in Typ (String) konvertiert werden\n"
                "Die Datei \"liste.xls\" konnte nicht geladen werden.\n"
                "Zellen mit Fehlerwerten (#NV, #DIV/0!, ...) lädt pairsheet-match mit der Option "
                "--error-values als Text"},
        Failure{"dateOutsideTheYearsCannotBecomeText",
                [](test::RecordingServer& s) {
                    // Dates count days from 30.12.1899, so 3e6 falls in the year 10113, beyond
                    // 9999. The failure comes in row 1, where "a" is already copied and "Text"
                    // still stands.
                    s.setSheet({{"a", automation::Date{3e6}}});
                },
                "Variante des Typs (Date) konnte nicht in Typ (String) konvertiert werden",
                "a|Text\n", true,
                "Variante des Typs (Date) konnte nicht in Typ (String) konvertiert werden\n"
                "Die Datei \"liste.xls\" konnte nicht geladen werden"},
        Failure{"serverOutOfMemory",
                serverEndsWhileOpening(automation::kServerOutOfMemory,
                                       "Der Tabellenserver hat sein "
                                       "Speicherlimit überschritten"),
                "Der Tabellenserver hat sein Speicherlimit überschritten", "Nr|Text\n1|alt\n", true,
                "Die Datei \"liste.xls\" ist zu groß für den Arbeitsspeicher (Der Tabellenserver "
                "hat sein Speicherlimit überschritten). Teilen Sie die Tabelle auf mehrere Dateien "
                "auf oder löschen Sie Zeilen und Spalten, die nicht gebraucht werden"},
        Failure{
            "serverOutOfTime",
            serverEndsWhileOpening(automation::kServerTimedOut, "Der Tabellenserver hat sein "
                                                                "Rechenzeitlimit überschritten"),
            "Der Tabellenserver hat sein Rechenzeitlimit überschritten", "Nr|Text\n1|alt\n", true,
            "Die Datei \"liste.xls\" ist zu groß, um in der erlaubten Zeit geladen zu werden "
            "(Der Tabellenserver hat sein Rechenzeitlimit überschritten). Teilen Sie die "
            "Tabelle auf mehrere Dateien auf oder löschen Sie Zeilen und Spalten, die nicht "
            "gebraucht werden"},
        Failure{"serverCrashed",
                serverEndsWhileOpening(automation::kServerDied, "Der Tabellenserver ist abgestürzt "
                                                                "(Signal 11)"),
                "Der Tabellenserver ist abgestürzt (Signal 11)", "Nr|Text\n1|alt\n", true,
                "Die Datei \"liste.xls\" konnte nicht geladen werden: Der Tabellenserver ist "
                "abgestürzt (Signal 11). Vermutlich ist sie beschädigt; öffnen Sie sie in Ihrer "
                "Tabellenkalkulation und speichern Sie sie erneut"}),
    [](const auto& info) { return std::string(info.param.name); });

// With error values as text, every error cell loads as its name in the user's language, and the
// other cells as always.
TEST_F(LoadSheet, errorValuesAsTextLoadAsTheirGermanNames) {
    using automation::ErrorValue;
    // Covers eight codes. The last one, 0x800A0800, has no name of its own here and loads as #NV,
    // like 0x800A07FA.
    server.setSheet({{"a", ErrorValue{0x800A07D7}, ErrorValue{0x800A07FA}, ErrorValue{0x800A07DF}},
                     {ErrorValue{0x800A07E7}, ErrorValue{0x800A07ED}, ErrorValue{0x800A07F4},
                      ErrorValue{0x800A07D0}},
                     {1.5, ErrorValue{0x800A0800}, Variant(), "z"}});
    // The option turns a refusal into a text: 0x800A07FA is the same value that makes the load
    // fail in errorValueCannotBecomeText.
    const TableGrid table = loadTable("fehler.xls", std::nullopt, LoadOptions{true});
    EXPECT_EQ(dumpGrid(table), "Spalte 1|Spalte 2|Spalte 3|Spalte 4\n"
                               "a|#DIV/0!|#NV|#WERT!\n"
                               "#BEZUG!|#NAME?|#ZAHL!|#NULL!\n"
                               "1,5|#NV||z\n");
    EXPECT_EQ(server.script().log.back(), "call Application.Quit()");
}

// A used range the server refuses to read is read again up to the last row and column holding a
// value when that is smaller, and the note names the used range's end; otherwise the refusal
// stands.
struct TooLarge {
    const char* name;
    // The last row and column holding a value, as the server's search reports them; 0 means that
    // it finds none.
    int lastValueRow;
    int lastValueColumn;
    const char* table;   // nullptr: the refusal passes on
    const char* message; // the note, or the refusal's message
};

class LoadTooLarge : public LoadSheet, public ::testing::WithParamInterface<TooLarge> {};

// The server refuses only the corner cell of the full used range, so a second read with a smaller
// corner succeeds. Whether there is a second read depends on the last value: at 2, 2 it lies
// inside the used range; at the used range's end nothing smaller is left to try; at 0, 0 there is
// nothing to load.
TEST_P(LoadTooLarge, readsUpToTheLastValueOrPassesTheRefusalOn) {
    const TooLarge& c = GetParam();
    server.setSheet({{"a", Variant()}, {Variant(), 1.5}});
    // Set after setSheet, which would otherwise leave the used range at the 2 x 2 cells of the
    // values.
    server.script().lastRow = 1048576;
    server.script().lastColumn = 16384;
    server.script().lastValueRow = c.lastValueRow;
    server.script().lastValueColumn = c.lastValueColumn;
    // Includes the arguments, unlike the failure table, so that the request for the smaller corner
    // cell is not refused as well.
    server.script().failOn = "get Cells.Item(Integer:1048576, Integer:16384)";
    server.script().failDescription = "Die Datei \"gross.xlsx\" ist zu groß";
    // A marker text: a load that fails must leave the caller's note as it was, and one that falls
    // back to the smaller range must replace it.
    std::string note = "alt";
    if (c.table == nullptr) {
        EXPECT_EQ(failureOf([&] { loadTable("gross.xlsx", std::nullopt, {}, &note); }), c.message);
        EXPECT_EQ(note, "alt");
    } else {
        const TableGrid table = loadTable("gross.xlsx", std::nullopt, {}, &note);
        EXPECT_EQ(dumpGrid(table), c.table);
        EXPECT_EQ(tableStatusText(table), "2 Zeilen, 2 Spalten");
        EXPECT_EQ(note, c.message);
        const auto& log = server.script().log;
        // The last two arguments make the search run by rows and backwards, so its first hit lies
        // in the last row that holds a value. The check asks only that the call was made, not
        // where in the log it stands.
        EXPECT_NE(std::find(log.begin(), log.end(),
                            "call Cells.Find(String:*, Error:missing, Error:missing, "
                            "Error:missing, Integer:1, Integer:2)"),
                  log.end());
    }
    EXPECT_EQ(server.script().log.back(), "call Application.Quit()");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadTooLarge,
    ::testing::Values(
        TooLarge{"valuesFitInside", 2, 2, "Spalte 1|Spalte 2\na|\n|1,5\n",
                 "Geladen bis zur letzten Zelle mit einem Wert; die benutzte Fläche reicht bis "
                 "XFD1048576 (1.048.576 Zeilen mal 16.384 Spalten), ist aber zu groß zum Laden. "
                 "Dahinter liegt nur Formatierung."},
        TooLarge{"valuesReachTheEnd", 1048576, 16384, nullptr,
                 "Die Datei \"gross.xlsx\" ist zu groß"},
        TooLarge{"noValueFound", 0, 0, nullptr, "Die Datei \"gross.xlsx\" ist zu groß"}),
    [](const auto& info) { return std::string(info.param.name); });

// A range of one cell delivers its bare value instead of an array. That is accepted here, whereas
// a single value for a larger range is refused in singleValueForALargerRange.
struct SmallSheet {
    const char* name;
    Variant value; // what Range(...).Value delivers for the one-cell range A1:A1
    const char* table;
};

class LoadSmallSheet : public LoadSheet, public ::testing::WithParamInterface<SmallSheet> {};

TEST_P(LoadSmallSheet, givesOneDataRowAndOneColumn) {
    // Only the value is set; the last cell stays at the script's initial A1.
    server.script().values = GetParam().value;
    const TableGrid table = loadTable("eins.xls");
    // An empty sheet still gives one data row with one empty cell, so its dump ends in an empty
    // line after the header.
    EXPECT_EQ(dumpGrid(table), GetParam().table);
    EXPECT_EQ(table.fixedRows(), 1);
    EXPECT_EQ(tableStatusText(table), "1 Zeilen, 1 Spalten");
    EXPECT_EQ(server.script().log.back(), "call Application.Quit()");
}

INSTANTIATE_TEST_SUITE_P(OneCellRange, LoadSmallSheet,
                         ::testing::Values(SmallSheet{"oneText", "allein", "Spalte 1\nallein\n"},
                                           SmallSheet{"oneNumber", 1.5, "Spalte 1\n1,5\n"},
                                           SmallSheet{"emptySheet", Variant(), "Spalte 1\n\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
