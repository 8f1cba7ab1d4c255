// The server's object model, called in-process on workbooks made by other programs.
#include "automation/Dispatch.h"
#include "automation/RemoteServer.h"
#include "automation/SparseBlock.h"
#include "formats/csv/CsvReader.h"
#include "formats/ods/OdsReader.h"
#include "formats/xls/XlsReader.h"
#include "formats/xlsx/XlsxReader.h"
#include "server/SpreadsheetApplication.h"
#include "tests/support/ChildFaults.h"
#include "tests/support/SavedWorkbook.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace pairsheet::automation;

const std::string kData = PAIRSHEET_TEST_DATA_DIR;

// All these files are named input.xls, and that is the name their workbook goes by, so two of them
// cannot be open at the same time in one application.
std::string xlsInput(const std::string& name) {
    return kData + "/xls/" + name + "/input.xls";
}

// GoogleTest builds a new fixture for each test, so a test starts with an application of its own,
// without workbooks and with the default names Mappe1 and Tabelle1 still free.
class ServerObjectModel : public ::testing::Test {
protected:
    AutoObject app{pairsheet::server::makeSpreadsheetApplication()};

    // A refusal passes through as an AutomationError; tests that expect one wrap the call in
    // failureOf.
    AutoObject open(const std::string& file) {
        return AutoObject(app.getObject("Workbooks").call("Open", {file}));
    }
    // The book is looked up by its file name without regard to case, and item(1) is the first
    // worksheet even where a chart sheet stands before it.
    AutoObject firstSheet(const std::string& bookName) {
        return app.getObject("Workbooks").item(bookName).getObject("WorkSheets").item(1);
    }
    // A block of texts, row by row, as Range.Value takes it.
    static std::shared_ptr<VariantArray> textBlock(std::uint32_t rows, std::uint32_t columns,
                                                   std::initializer_list<const char*> texts) {
        // There must be no more texts than rows times columns, as the copy does not check the end
        // of the block. In a block of 2 x 3 the fourth text lands in row 2, column 1. An "" is a
        // text of its own and differs from an Empty element.
        auto block = std::make_shared<VariantArray>(rows, columns);
        std::copy(texts.begin(), texts.end(), block->values().begin());
        return block;
    }
    // Catches AutomationError alone; an exception of another type escapes and fails the test, so a
    // refusal also has to come as the right type.
    std::string failureOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const AutomationError& e) {
            return e.what();
        }
        // A text that differs from the refusals expected here, so a call that wrongly succeeds
        // shows up as a mismatch in the caller's comparison.
        return "(kein Fehler)";
    }
};

// The way a client reads a whole sheet: find the last cell, activate it, ask for its row and
// column, then fetch the values from A1 to there in one block.
TEST_F(ServerObjectModel, lastCellAndValueBlockOfTheUsedRange) {
    open(xlsInput("xlwt-d25"));
    // 11 is Excel's xlCellTypeLastCell. The second argument is passed as missing here and left out
    // in other tests; both must work. The upper-case book name finds input.xls.
    AutoObject(
        firstSheet("INPUT.XLS").getObject("Cells").call("SpecialCells", {11, Variant::missing()}))
        .call("Activate");
    EXPECT_EQ(app.getObject("ActiveCell").get("Row"), Variant(25));
    EXPECT_EQ(app.getObject("ActiveCell").get("Column"), Variant(4));

    // The second corner goes in as a cell object and the first as text; Range takes both forms
    // side by side.
    const AutoObject corner = app.getObject("Cells").item(25, 4);
    const Variant values = app.getObject("Range", {"A1", corner.object()}).get("Value");
    const auto& block = values.toArray();
    ASSERT_EQ(block->rows(), 25u);
    ASSERT_EQ(block->columns(), 4u);
    // Block positions count from 1, like rows and columns of the sheet. Cell C1 holds nothing and
    // comes as an Empty variant, not as an empty text.
    EXPECT_EQ(block->at(1, 1), Variant(1.0));
    EXPECT_EQ(block->at(1, 2), Variant("Artikel 1"));
    EXPECT_EQ(block->at(1, 3), Variant());
    EXPECT_EQ(block->at(25, 4), Variant("Ende"));
    // Numbers among the values: the block travels as variants.
    EXPECT_EQ(block->texts(), nullptr);
}

// A large area with few values is handed out without a variant per empty cell, and a sparse
// block written into a sheet reads back cell by cell.
TEST_F(ServerObjectModel, sparseAreaIsHandedOutWithoutItsEmptyCells) {
    // -4167 is Excel's xlWBATWorksheet, which asks for a new workbook with a single worksheet.
    app.getObject("Workbooks").call("Add", {std::int16_t{-4167}});
    const AutoObject sheet = app.getObject("Workbooks").item(1).getObject("WorkSheets").item(1);
    sheet.getObject("Cells").item(2, 3).put("Value", 1.5);
    sheet.getObject("Cells").item(100'000, 30).put("Value", Date{46371.0});
    // The index of append counts from 0, row by row. In this block of 2 x 3, index 0 is row 1,
    // column 1, and index 5 is row 2, column 3; written to A50000:C50001 they land in A50000 and
    // C50001.
    auto written = std::make_shared<pairsheet::automation::SparseBlock>(2, 3);
    written->append(0, true);
    written->append(5, "Ende");
    sheet.getObject("Range", {"A50000", "C50001"})
        .put("Value", std::make_shared<VariantArray>(std::move(written)));

    // The area has 100,000 x 30 = 3,000,000 cells and four values: C2, A50000, C50001 and the
    // corner AD100000.
    const auto area =
        sheet.getObject("Range", {"A1", sheet.getObject("Cells").item(100'000, 30).object()})
            .get("Value")
            .toArray();
    // An ASSERT, because the next line goes through this pointer and would crash on a block of
    // another kind.
    ASSERT_NE(area->sparse(), nullptr);
    EXPECT_EQ(area->sparse()->values().size(), 4u);
    EXPECT_EQ(area->element(2, 3), Variant(1.5));
    EXPECT_EQ(area->element(50'000, 1), Variant(true));
    EXPECT_EQ(area->element(50'000, 2), Variant());
    EXPECT_EQ(area->element(50'001, 3), Variant("Ende"));
    EXPECT_EQ(area->element(100'000, 30), Variant(Date{46371.0}));
    EXPECT_EQ(sheet.getObject("Cells").item(50'001, 3).get("Value"), Variant("Ende"));

    // Mostly values: a block of variants.
    auto numbers = std::make_shared<VariantArray>(1, 6);
    for (Variant& number : numbers->values())
        number = 2.5;
    // All six cells of the area hold a number, so the sparse form would save nothing.
    sheet.getObject("Range", {"A3", "F3"}).put("Value", numbers);
    const auto dense = sheet.getObject("Range", {"A3", "F3"}).get("Value").toArray();
    EXPECT_EQ(dense->sparse(), nullptr);
    EXPECT_EQ(dense->texts(), nullptr);
}

// Besides its value, each element must keep its kind: a date, an amount, a truth value or an error
// must not arrive as a plain number.
TEST_F(ServerObjectModel, valueKindsAsTheServerHandsThemOut) {
    open(xlsInput("xlwt-value-kinds"));
    const Variant values = firstSheet("input.xls").getObject("Range", {"A1", "G5"}).get("Value");
    const auto& block = values.toArray();
    struct Case {
        std::uint32_t row, column;
        Variant expected;
    };
    // A Currency counts ten-thousandths, so 12345000 is 1234.5 and -2500 is -0.25. Date 45351 is
    // 29 February 2024. The low half of an error value is Excel's error number: 0x07D7 is 2007 and
    // 0x07FA is 2042. The last case, G5, is the empty corner of the area.
    const Case cases[] = {
        {1, 1, 42.0},
        {1, 2, 1.5},
        {2, 1, Date{45351}},
        {2, 4, Currency{12345000}},
        {2, 5, Currency{-2500}},
        {3, 1, true},
        {3, 2, false},
        {3, 3, ErrorValue{0x800A07D7}}, // #DIV/0!
        {3, 4, ErrorValue{0x800A07FA}}, // #N/A
        {4, 1, "Text mit | Strich"},
        {5, 7, Variant()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(block->at(c.row, c.column), c.expected) << "Zelle " << c.row << "," << c.column;
}

TEST_F(ServerObjectModel, valuesNoVariantTypeHoldsAreHandedOutAsTheyShow) {
    // The 1900 date system's 29 February 1900 is the locale's text of that day (the tests run
    // under German settings); an amount beyond the currency type stays a number.
    open(kData + "/cellrules/serials-1900/input.xlsx");
    // Automation dates count from 30 December 1899, so 1 January 1900 is Date 2, while the sheet's
    // serial for it is 1. The sheet's extra day, serial 60, closes that gap: 28 February is Date
    // 60, 1 March is 61 in both counts, and no Date is left for the day between them.
    const Variant dates = firstSheet("input.xlsx").getObject("Range", {"A1", "E1"}).get("Value");
    EXPECT_EQ(dates.toArray()->at(1, 1), Variant(Date{2}));
    EXPECT_EQ(dates.toArray()->at(1, 2), Variant(Date{60}));
    EXPECT_EQ(dates.toArray()->at(1, 3), Variant("29.02.1900"));
    EXPECT_EQ(dates.toArray()->at(1, 4), Variant("29.02.1900 12:00:00"));
    EXPECT_EQ(dates.toArray()->at(1, 5), Variant(Date{61}));

    open(kData + "/cellrules/currency/input.xls");
    // The amounts are 1234.56 and 1234.5679. The currency type is a 64-bit count of
    // ten-thousandths and ends near 9.22e14, so 9.3e14 does not fit and comes as a double.
    const Variant amounts = firstSheet("input.xls").getObject("Range", {"A1", "C1"}).get("Value");
    EXPECT_EQ(amounts.toArray()->at(1, 1), Variant(Currency{12345600}));
    EXPECT_EQ(amounts.toArray()->at(1, 2), Variant(Currency{12345679}));
    EXPECT_EQ(amounts.toArray()->at(1, 3), Variant(9.3e14));
}

// The file was saved with its second sheet active. Activating a cell of the first sheet must
// switch the active sheet too, because the application's own Range and ActiveCell refer to that
// sheet.
TEST_F(ServerObjectModel, lastCellOfSheetOneActivatesSheetOneForTheApplication) {
    open(xlsInput("xlwt-active-second-sheet"));
    EXPECT_EQ(app.getObject("ActiveSheet").get("Name"), Variant("Zweites"));

    AutoObject(firstSheet("input.xls").getObject("Cells").call("SpecialCells", {11}))
        .call("Activate");
    EXPECT_EQ(app.getObject("ActiveSheet").get("Name"), Variant("Erstes"));
    EXPECT_EQ(app.getObject("ActiveCell").get("Row"), Variant(2));
    EXPECT_EQ(app.getObject("ActiveCell").get("Column"), Variant(2));
    // Both corners in one text, "A1:B2", mean the same as two arguments. The value read back shows
    // that the range was taken from the sheet just activated.
    const Variant values = app.getObject("Range", {"A1:B2"}).get("Value");
    EXPECT_EQ(values.toArray()->at(1, 1), Variant("erstes Blatt"));
}

// A worksheet's cells are read when a range of it is first asked for: counting the sheets, naming
// them and reading another one never touch the damaged last sheet.
TEST_F(ServerObjectModel, worksheetCellsAreReadWhenFirstAskedFor) {
    open(kData + "/sheets/damaged-last-sheet.xlsx");
    const AutoObject sheets =
        app.getObject("Workbooks").item("damaged-last-sheet.xlsx").getObject("WorkSheets");
    // Count, Name and Index are answered for the damaged sheet or beside it without an error,
    // which they could not be if opening the file had read all cells.
    EXPECT_EQ(sheets.get("Count"), Variant(4));
    EXPECT_EQ(sheets.item(4).get("Name"), Variant("Zahlen"));
    EXPECT_EQ(sheets.item("ARCHIV").get("Index"), Variant(2));
    EXPECT_EQ(sheets.item(2).getObject("Range", {"A3"}).get("Value"), Variant("A-3"));
    // Asking for Cells is already enough to have the sheet read, so the damage is reported here
    // and not at the first value.
    EXPECT_EQ(failureOf([&] { sheets.item("Zahlen").getObject("Cells"); }),
              "Die Datei \"damaged-last-sheet.xlsx\" ist beschädigt: das Tabellenblatt \"Zahlen\" "
              "enthält einen ungültigen Zellbezug \"A0\"");
    // Written out instead of using failureOf because the error code is checked as well as the
    // text.
    try {
        sheets.item("Diagramm");
        ADD_FAILURE() << "a chart sheet is no worksheet";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.code(), kBadIndex);
        EXPECT_STREQ(e.what(), "Index außerhalb des gültigen Bereichs");
    }
}

// The value of a single cell is a plain variant and not a block of 1 x 1, even when the range is
// given by two corners that meet. Whoever reads a used range has to expect both.
TEST_F(ServerObjectModel, oneCellRangeDeliversAScalar) {
    open(xlsInput("xlwt-one-cell"));
    const AutoObject sheet = firstSheet("input.xls");
    const AutoObject cell = sheet.getObject("Cells").item(1, 1);
    EXPECT_EQ(sheet.getObject("Range", {"A1", cell.object()}).get("Value"), Variant("allein"));
}

TEST_F(ServerObjectModel, formatFollowsTheContentNotTheName) {
    // The process id keeps test processes that run side by side out of each other's folder.
    const fs::path folder =
        fs::temp_directory_path() / ("server-sniff-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path disguised = folder / "Liste.csv";
    fs::copy_file(xlsInput("xlwt-d25"), disguised, fs::copy_options::overwrite_existing);
    open(disguised.string());
    // Row 25 and column 4 are the size of the xls table, so the file was not taken for the CSV its
    // name promises. The book answers to its new name, again in any case.
    const AutoObject last(firstSheet("liste.CSV").getObject("Cells").call("SpecialCells", {11}));
    EXPECT_EQ(last.get("Row"), Variant(25));
    EXPECT_EQ(last.get("Column"), Variant(4));
    fs::remove_all(folder);
}

// Each file is opened under the name given, as the user might have named it; the container's
// content decides how it is read. Worksheet 1 is the first real worksheet.
struct ContainerCase {
    const char* label;
    const char* input;
    const char* openAs;
    const char* firstSheetName; // nullptr when the file is refused
    const char* a1OrMessage;    // the first sheet's A1, or the refusal after the file's name
};

// Joins the server fixture with a parameter, so the cases can use open, firstSheet and failureOf.
class ServerContainers : public ServerObjectModel,
                         public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(ServerContainers, openWhatTheirContentSays) {
    const ContainerCase& c = GetParam();
    const fs::path folder =
        fs::temp_directory_path() / ("server-containers-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / c.openAs;
    fs::copy_file(kData + "/" + c.input, file, fs::copy_options::overwrite_existing);
    // A null sheet name marks a refusal; a1OrMessage then holds the rest of the message instead of
    // the text of A1.
    if (c.firstSheetName) {
        open(file.string());
        const AutoObject sheet = firstSheet(c.openAs);
        EXPECT_EQ(sheet.get("Name"), Variant(c.firstSheetName));
        EXPECT_EQ(sheet.getObject("Range", {"A1"}).get("Value"), Variant(c.a1OrMessage));
    } else {
        // The message names the file as it was opened, without its folder: for openAs "Geheim.ods"
        // it starts with Die Datei "Geheim.ods".
        EXPECT_EQ(failureOf([&] { open(file.string()); }),
                  "Die Datei \"" + std::string(c.openAs) + "\" " + c.a1OrMessage);
    }
    fs::remove_all(folder);
}

// The server leaves the final period to the error box.
const char* const kProtected = "ist kennwortgeschützt und kann nicht geöffnet werden. Heben Sie "
                               "den Kennwortschutz in der Tabellenkalkulation auf und speichern "
                               "Sie die Datei erneut";

// An encrypted xlsx is not a zip package but an OLE2 container like an old xls file, and still has
// to be recognised as protected. In the chart sheet case worksheet 1 is "Daten", as the chart
// sheet before it is not counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerContainers,
    ::testing::Values(ContainerCase{"xlsxWorkbookPartRenamed",
                                    "xlsx/workbook_part_renamed/input.xlsx", "Liste.xlsx", "Liste",
                                    "Nr"},
                      ContainerCase{"xlsxChartSheetFirst", "xlsx/chartsheet_first/input.xlsx",
                                    "Diagramm.xlsx", "Daten", "Monat"},
                      ContainerCase{"odsWithoutMimetype", "ods/odf-without-mimetype/input.ods",
                                    "Daten.ods", "Daten", "Nr"},
                      ContainerCase{"xlsxEncrypted", "xls/fail/encrypted-xlsx/input.xls",
                                    "Geheim.xlsx", nullptr, kProtected},
                      ContainerCase{"odsEncrypted", "ods/fail/password-protected/input.ods",
                                    "Geheim.ods", nullptr, kProtected}),
    [](const auto& info) { return std::string(info.param.label); });

// The order of the calls matters: the first ones need an application without a workbook, the
// middle ones an open input.xls, and Quit comes last because the application refuses calls after
// it.
TEST_F(ServerObjectModel, refusalsCarryGermanDescriptions) {
    // A file that was not found is named with its whole path, unlike a protected one.
    EXPECT_EQ(failureOf([&] { open("/gibt/es/nicht.xls"); }),
              "Die Datei \"/gibt/es/nicht.xls\" wurde nicht gefunden");
    EXPECT_EQ(failureOf([&] { app.getObject("Workbooks").item(1); }),
              "Index außerhalb des gültigen Bereichs");
    EXPECT_EQ(failureOf([&] { app.getObject("ActiveCell"); }),
              "Es ist keine Arbeitsmappe geöffnet");
    EXPECT_EQ(failureOf([&] { app.get("Tabellen"); }), "Unbekannter Name \"Tabellen\"");

    // The second Open is refused although it names the same file: books are looked up by name, and
    // two of one name could not be told apart.
    open(xlsInput("xlwt-d25"));
    EXPECT_EQ(failureOf([&] { open(xlsInput("xlwt-d25")); }),
              "Eine Arbeitsmappe namens 'input.xls' ist bereits geöffnet");
    EXPECT_EQ(failureOf([&] { firstSheet("input.xls").getObject("Range", {"A0"}); }),
              "Der Bezug \"A0\" ist ungültig");

    // After Quit even the Workbooks object is refused, so a client cannot go on with an
    // application that has ended.
    app.call("Quit");
    EXPECT_EQ(failureOf([&] { app.getObject("Workbooks"); }), "Der Tabellenserver wurde beendet");
}

// Cells.Find("*", , , , order, xlPrevious): the last cell holding a value, searched backwards by
// rows (1) or by columns (2); formatting alone is no value, and a sheet without values has none.
TEST_F(ServerObjectModel, findBackwardsGivesTheLastCellHoldingAValue) {
    // The three missing arguments hold the places of After, LookIn and LookAt, so that order lands
    // in SearchOrder and 2, xlPrevious, in SearchDirection.
    const auto find = [](const AutoObject& sheet, std::int32_t order) {
        return sheet.getObject("Cells").call(
            "Find", {"*", Variant::missing(), Variant::missing(), Variant::missing(), order, 2});
    };
    // For searches that have a hit, written as "row,column". Where none is expected, the test
    // calls find and looks at the type of its result.
    const auto place = [&](const AutoObject& sheet, std::int32_t order) {
        const AutoObject found(find(sheet, order));
        return std::to_string(found.get("Row").toInt32()) + "," +
               std::to_string(found.get("Column").toInt32());
    };
    open(kData + "/load/formatting-beyond-values/input.xlsx");
    const AutoObject formatted = firstSheet("input.xlsx");
    EXPECT_EQ(place(formatted, 1), "2,2");
    EXPECT_EQ(place(formatted, 2), "2,2");

    app.getObject("Workbooks").call("Add", {std::int16_t{-4167}});
    const AutoObject written = app.getObject("ActiveSheet");
    // No hit is an Empty variant and not an error, so a caller has to check the type before it
    // uses the result as a cell.
    EXPECT_EQ(find(written, 1).type(), VariantType::Empty);
    // With values in C1 and A4 the two orders give different cells: by rows the last one is A4, by
    // columns it is C1. The last row and last column of the values thus take two searches.
    written.getObject("Cells").item(1, 3).put("Value", "x");
    written.getObject("Cells").item(4, 1).put("Value", 1.5);
    EXPECT_EQ(place(written, 1), "4,1");
    EXPECT_EQ(place(written, 2), "1,3");
    // A search for a certain text is outside what Find supports here and gets a message instead of
    // an empty result.
    EXPECT_EQ(failureOf([&] { written.getObject("Cells").call("Find", {"x"}); }),
              "Diese Suche wird nicht unterstützt");
}

// The limit is inclusive: the 100 cells of the file may be read under a limit of 100 and are
// refused under 99.
TEST_F(ServerObjectModel, valueBlockBeyondTheMachinesLimitIsRefusedNamingTheFile) {
    // xlwt-d25 holds 25 x 4 = 100 cells.
    for (const std::uint64_t limit : {100u, 99u}) {
        // An application of its own for each limit, as the limit is given when the application is
        // made; the fixture's app stays unused.
        AutoObject server(pairsheet::server::makeSpreadsheetApplication(limit));
        server.getObject("Workbooks").call("Open", {xlsInput("xlwt-d25")});
        // Opening the file succeeds under both limits; it is fetching the values as one block that
        // counts the cells.
        const auto read = [&] { server.getObject("Range", {"A1", "D25"}).get("Value"); };
        if (limit == 100)
            EXPECT_NO_THROW(read());
        else
            EXPECT_EQ(failureOf(read),
                      "Die Datei \"input.xls\" ist zu groß, um ihre Werte auf einmal zu lesen: 25 "
                      "Zeilen mal 4 Spalten sind 100 Zellen, auf diesem Rechner sind es höchstens "
                      "99 (ein Viertel des Arbeitsspeichers). Teilen Sie die Tabelle auf mehrere "
                      "Dateien auf");
    }
    // The default limit depends on the machine's memory; the test demands room for at least
    // 1,048,576 cells.
    EXPECT_GE(pairsheet::server::valueCellLimit(), std::uint64_t{1} << 20);
}

// Every reader and the server say that an input could not be read, not written.
TEST_F(ServerObjectModel, unreadableInputIsAReadFailure) {
    const pairsheet::test::TempFolder folder("server-unreadable");
    // Other users may pass through the folder but not list it, so the child can reach the file by
    // name and fails at the file itself.
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::others_exec);
    const fs::path table = fs::path(kData) / "server" / "table";
    using Read = std::function<void(const fs::path&)>;
    // The readers are called directly as well as through the server, since each opens its file
    // itself and has to give the same reason.
    const std::pair<const char*, Read> readers[] = {
        {"input.xls", [](const fs::path& f) { pairsheet::formats::xls::readXls(f); }},
        {"input.xlsx", [](const fs::path& f) { pairsheet::formats::xlsx::readXlsx(f); }},
        {"input.ods", [](const fs::path& f) { pairsheet::formats::ods::readOds(f); }},
        {"input.csv", [](const fs::path& f) { pairsheet::formats::csv::readCsv(f); }},
    };
    for (const auto& [name, read] : readers) {
        const fs::path file = folder.path() / name;
        fs::copy_file(table / name, file);
        // Reading is left to the owner alone, so the user the child changes to has no right to the
        // file.
        fs::permissions(file, fs::perms::owner_read);
        // The change of user happens in a child process, because the test itself still needs its
        // rights for the next file. The child sends back two lines: the reader's message and the
        // server's.
        const auto output = pairsheet::test::textFromChild([&, read = read] {
            // A failed change of user gives a text of its own, so the comparison below shows it
            // instead of a misleading result.
            if (!pairsheet::test::withoutRoot())
                return std::string("(Benutzerwechsel fehlgeschlagen)");
            std::string messages;
            try {
                read(file);
            } catch (const std::exception& error) {
                messages = error.what();
            }
            return messages + "\n" + failureOf([&] { open(file.string()); });
        });
        // The two messages differ in two ways: the reader gives the bare file name and ends with a
        // period, the server gives the whole path and no period.
        EXPECT_EQ(output.text, std::string("Die Datei \"") + name +
                                   "\" kann nicht geöffnet werden. Keine Berechtigung, die Datei "
                                   "zu lesen.\nDie Datei \"" +
                                   file.string() +
                                   "\" kann nicht geöffnet werden. Keine Berechtigung, die "
                                   "Datei zu lesen");
    }
}

// Follows one added workbook through naming, writing and reading, since later steps build on the
// cells written earlier.
TEST_F(ServerObjectModel, addedWorkbookTakesAWrittenBlock) {
    app.getObject("Workbooks").call("Add", {std::int16_t{-4167}});
    EXPECT_EQ(app.getObject("Workbooks").get("Count"), Variant(1));
    const AutoObject sheet = app.getObject("Workbooks").item(1).getObject("WorkSheets").item(1);
    EXPECT_EQ(sheet.get("Name"), Variant("Tabelle1"));
    sheet.put("Name", "Morvalent Pairsheet");
    // A new book has no file name yet and is found as Mappe1. The renamed sheet is found by its
    // new name at once, in any case.
    EXPECT_EQ(app.getObject("Workbooks")
                  .item("Mappe1")
                  .getObject("WorkSheets")
                  .item("morvalent pairsheet")
                  .get("Name"),
              Variant("Morvalent Pairsheet"));

    // "1,5" looks like a German number but is given as a text and must stay one.
    const auto block = textBlock(2, 3, {"a", "", "c", "1,5", "Ü", ""});
    sheet.getObject("Range", {"B2", "D3"}).put("Value", block);

    // The block starts at B2 and has 2 rows and 3 columns, so the used range ends in row 3, column
    // 4.
    const AutoObject last(sheet.getObject("Cells").call("SpecialCells", {11}));
    EXPECT_EQ(last.get("Row"), Variant(3));
    EXPECT_EQ(last.get("Column"), Variant(4));
    const auto read = sheet.getObject("Range", {"B2", sheet.getObject("Cells").item(3, 4).object()})
                          .get("Value")
                          .toArray();
    ASSERT_EQ(read->rows(), 2u);
    ASSERT_EQ(read->columns(), 3u);
    EXPECT_TRUE(std::ranges::equal(read->values(), block->values()));
    // A1 lies inside the used range, but nobody wrote to it, so it is Empty.
    EXPECT_EQ(sheet.getObject("Cells").item(1, 1).get("Value"), Variant());

    // Only texts and empty cells in the area: the values come as a block of texts, with the
    // cells nobody wrote as Empty elements.
    const auto withEmpty = sheet.getObject("Range", {"A1", "D3"}).get("Value").toArray();
    ASSERT_NE(withEmpty->texts(), nullptr);
    // In a block of texts nullopt stands for an unwritten cell and "" for a written empty text, as
    // in C2 below; the two must not be mixed up.
    EXPECT_EQ(withEmpty->text(1, 1), std::nullopt);
    EXPECT_EQ(withEmpty->text(2, 2), "a");
    EXPECT_EQ(withEmpty->text(2, 3), "");
    EXPECT_EQ(withEmpty->text(3, 3), "Ü");

    // A single cell written after the block wins over it.
    sheet.getObject("Cells").item(2, 2).put("Value", 7.0);
    EXPECT_EQ(sheet.getObject("Range", {"B2"}).get("Value"), Variant(7.0));
    // One number in the area is enough to end the text form; the same range came as texts before.
    EXPECT_EQ(sheet.getObject("Range", {"A1", "D3"}).get("Value").toArray()->texts(), nullptr);

    EXPECT_EQ(
        failureOf([&] { sheet.put("Name", "a/b"); }),
        "Der Blattname \"a/b\" ist nicht erlaubt, er enthält eines der Zeichen [ ] : * ? / \\");
}

// The sheets depend on the order of the calls: a new sheet becomes the active one, and both the
// place of the next sheet and the window settings go by the active sheet.
TEST_F(ServerObjectModel, addedSheetsTheirFrozenRowsAndFiltersAreSavedInOrder) {
    app.getObject("Workbooks").call("Add", {std::int16_t{-4167}});
    const AutoObject book = app.getObject("Workbooks").item(1);
    const AutoObject sheets = book.getObject("WorkSheets");
    const AutoObject first = sheets.item(1);
    // Without Before or After a new sheet goes before the active one; After puts it behind.
    const AutoObject before(sheets.call("Add"));
    const AutoObject last(sheets.call("Add", {Variant::missing(), Variant(first.object())}));
    // Names count in order of creation, positions follow the tabs. Tabelle2 goes before the active
    // Tabelle1 and Tabelle3 behind it, which gives Tabelle2, Tabelle1, Tabelle3.
    EXPECT_EQ(before.get("Name"), Variant("Tabelle2"));
    EXPECT_EQ(last.get("Name"), Variant("Tabelle3"));
    EXPECT_EQ(sheets.get("Count"), Variant(3));
    EXPECT_EQ(before.get("Index"), Variant(1));
    EXPECT_EQ(first.get("Index"), Variant(2));
    EXPECT_EQ(last.get("Index"), Variant(3));
    EXPECT_EQ(book.getObject("ActiveSheet").get("Name"), Variant("Tabelle3"));

    last.getObject("Range", {"A1", "B2"}).put("Value", textBlock(2, 2, {"Nr", "Name", "1", "a"}));
    // The window works on the active sheet, here Tabelle3. SplitRow says how many rows stand above
    // the split, and FreezePanes then fixes them.
    const AutoObject window = app.getObject("ActiveWindow");
    window.put("SplitRow", 1);
    window.put("FreezePanes", true);
    EXPECT_EQ(window.get("SplitRow"), Variant(1));
    EXPECT_EQ(window.get("FreezePanes"), Variant(true));
    // AutoFilter switches the buttons on, a second call off again.
    const AutoObject table = last.getObject("Range", {"A1", "B2"});
    table.call("AutoFilter");
    // Called twice, so this sheet ends without filter buttons while Tabelle3 keeps its own.
    first.getObject("Range", {"A1"}).call("AutoFilter");
    first.getObject("Range", {"A1"}).call("AutoFilter");
    EXPECT_EQ(failureOf([&] { window.put("SplitRow", -1); }),
              "Ungültige Zeile für die Teilung: -1");

    const pairsheet::test::TempFolder folder("server-sheets");
    const fs::path saved = folder.path() / "Ergebnis.xlsx";
    // The extension of the name chooses the format; the same book is refused as .csv further down.
    book.call("SaveAs", {saved.string()});
    // Every sheet is saved, in tab order: the first one read back is the one added before.
    EXPECT_EQ(pairsheet::test::readSavedWorkbook("xlsx", saved), "Tabelle2\n");
    // A CSV file has room for one sheet. The refusal must come before a file is created, as the
    // check after it shows.
    EXPECT_EQ(failureOf([&] { book.call("SaveAs", {(folder.path() / "Ergebnis.csv").string()}); }),
              "Die Datei \"Ergebnis.csv\" kann nicht gespeichert werden: Das Ergebnis hat 3 "
              "Tabellenblätter, eine CSV-Datei fasst aber nur eines. Speichern Sie als .xlsx, "
              ".ods oder .xls");
    EXPECT_FALSE(fs::exists(folder.path() / "Ergebnis.csv"));
}

// A block of texts reads the sheet's cells only when asked for them; it still holds the values
// it was read with after the sheet is written to, after it is written back into its own sheet,
// and after the workbook has gone.
TEST_F(ServerObjectModel, blockOfTextsKeepsItsValuesWhenTheSheetChangesOrGoes) {
    // These blocks may fetch their texts late, so the test changes the sheet first and looks at
    // the texts afterwards. A block that simply looked into the live sheet would fail here.
    app.getObject("Workbooks").call("Add", {std::int16_t{-4167}});
    const AutoObject sheet = app.getObject("Workbooks").item(1).getObject("WorkSheets").item(1);
    sheet.getObject("Range", {"A1", "B2"}).put("Value", textBlock(2, 2, {"a", "", "c", "Ü"}));
    // Column C is read along although nothing was written there, so that an unwritten cell is
    // among the kept values too.
    const auto readBefore = [&] {
        return sheet.getObject("Range", {"A1", "C2"}).get("Value").toArray();
    };
    // The ASSERT leaves just this lambda when the block is not one of texts, which spares the
    // calls after it a block without texts.
    const auto expectBefore = [](const VariantArray& block) {
        ASSERT_NE(block.texts(), nullptr);
        EXPECT_EQ(block.text(1, 1), "a");
        EXPECT_EQ(block.text(1, 2), "");
        EXPECT_EQ(block.text(1, 3), std::nullopt);
        EXPECT_EQ(block.text(2, 1), "c");
        EXPECT_EQ(block.text(2, 2), "Ü");
    };

    // Two separate blocks, one for each kind of write. Neither has been asked for a text when its
    // write happens.
    const auto beforeCellWrite = readBefore();
    const auto beforeBlockWrite = readBefore();
    sheet.getObject("Cells").item(1, 1).put("Value", "neu");
    expectBefore(*beforeCellWrite);
    sheet.getObject("Range", {"B1", "C2"}).put("Value", textBlock(2, 2, {"x", "y", "z", "w"}));
    expectBefore(*beforeBlockWrite);

    // The sheet now holds neu, x, y in row 1 and c, z, w in row 2.
    const auto current = readBefore();
    // Source A1:C2 and target B1:D2 overlap, shifted by one column. Row 1 must become neu, neu, x,
    // y; copying cell by cell out of the live sheet would carry "neu" on to the right.
    sheet.getObject("Range", {"B1", "D2"}).put("Value", current);
    EXPECT_EQ(sheet.getObject("Cells").item(1, 2).get("Value"), Variant("neu"));
    EXPECT_EQ(sheet.getObject("Cells").item(2, 4).get("Value"), Variant("w"));
    // B1 holds "neu" by now, but the block still gives the "x" it was read with.
    EXPECT_EQ(current->text(1, 2), "x");

    // This block is asked for its texts after Quit at the earliest, when the workbook it came from
    // is closed.
    const auto beforeQuit = sheet.getObject("Range", {"A1", "D2"}).get("Value").toArray();
    app.call("Quit");
    EXPECT_EQ(beforeQuit->text(1, 1), "neu");
    EXPECT_EQ(beforeQuit->text(2, 4), "w");
}

TEST_F(ServerObjectModel, sheetsReachPastXfd1048576AndEachFormatKeepsItsOwnLimit) {
    app.getObject("Workbooks").call("Add", {std::int16_t{-4167}});
    const AutoObject sheet = app.getObject("Workbooks").item(1).getObject("WorkSheets").item(1);
    // XFD1048576 is the last cell of an Excel sheet. The block lies across that corner, so its
    // second row and second column are beyond the limit.
    sheet.getObject("Range", {"XFD1048576", "XFE1048577"})
        .put("Value", textBlock(2, 2, {"vorletzte", "", "", "XFE1048577"}));

    const AutoObject last(sheet.getObject("Cells").call("SpecialCells", {11}));
    EXPECT_EQ(last.get("Row"), Variant(1048577));
    EXPECT_EQ(last.get("Column"), Variant(16385));
    EXPECT_EQ(sheet.getObject("Cells").item(1048577, 16385).get("Value"), Variant("XFE1048577"));
    EXPECT_EQ(sheet.getObject("Range", {"xfd1048576"}).get("Value"), Variant("vorletzte"));
    // Column FXSHRXW and row 2147483647 are both the largest 32-bit signed number, the last place
    // a reference can name. The range is merely asked for its row; no cell is written there.
    EXPECT_EQ(sheet.getObject("Range", {"$FXSHRXW$2147483647"}).get("Row"), Variant(2147483647));

    const fs::path folder =
        fs::temp_directory_path() / ("server-limits-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const AutoObject book = app.getObject("Workbooks").item(1);
    // Rows and columns are both one too many for .xlsx, 1,048,577 and 16,385; the message names
    // the rows. The size is refused by the format when saving, not by the sheet when writing.
    EXPECT_EQ(failureOf([&] { book.call("SaveAs", {(folder / "Ergebnis.xlsx").string()}); }),
              "Die Datei \"Ergebnis.xlsx\" kann nicht gespeichert werden: Das Ergebnis hat "
              "1.048.577 Zeilen, eine Excel-Arbeitsmappe (.xlsx) fasst aber höchstens 1.048.576 "
              "Zeilen. Speichern Sie als .csv");
    EXPECT_FALSE(fs::exists(folder / "Ergebnis.xlsx"));
    fs::remove_all(folder);
}

TEST_F(ServerObjectModel, aCellBeyondWhatMemoryHoldsIsRefusedInGerman) {
    // Without a limit that holds, the write could take all the memory of the machine, so the test
    // is skipped.
    if (!pairsheet::automation::kAddressSpaceLimitApplies)
        GTEST_SKIP() << "an address-space limit cannot hold in this build";
    // In a child under an address-space limit: the sheet's rows up to the cell do not fit.
    const pairsheet::test::ChildOutput output = pairsheet::test::textFromChild([&] {
        // 1 GiB as soft and hard limit. It is set in the child, as a lowered hard limit could not
        // be raised again and would stay for the tests that follow.
        const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            return std::string("(keine Grenze)");
        app.getObject("Workbooks").call("Add", {std::int16_t{-4167}});
        const AutoObject sheet = app.getObject("Workbooks").item(1).getObject("WorkSheets").item(1);
        // Row 2,000,000,000 is below the largest row 2,147,483,647, so the reference is valid and
        // it is the memory that fails. The failure has to come back as a message, not end the
        // process.
        return failureOf([&] { sheet.getObject("Range", {"B2000000000"}).put("Value", "weit"); });
    });
    // Checks that the child ended properly, besides the text it sent.
    EXPECT_TRUE(output.succeeded) << output.text;
    EXPECT_EQ(output.text,
              "Der Arbeitsspeicher reicht nicht aus, um den Bereich B2000000000 zu beschreiben");
}

// A client can send any arguments, so wrong types, missing ones and numbers just outside their
// range all have to end in an AutomationError.
TEST_F(ServerObjectModel, badCallsAreRefusedNeverCrash) {
    open(xlsInput("xlwt-d25"));
    const AutoObject books = app.getObject("Workbooks");
    const AutoObject sheet = firstSheet("input.xls");
    const AutoObject cells = sheet.getObject("Cells");
    // Several calls stand right at a border. FXSHRXX is one column and 2147483648 one row beyond
    // the last. From B1, Item(1, 2147483647) would be column 2 + 2147483647 - 1 = 2147483648,
    // again one too many. A sheet name of 32 characters is one longer than Excel allows.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"Workbooks.Item(0)", [&] { books.item(0); }},
        {"Workbooks.Item(1.5)", [&] { books.item(1.5); }},
        {"Workbooks.Item(\"fehlt.xls\")", [&] { books.item("fehlt.xls"); }},
        {"Workbooks.Add(\"vorlage.xlt\")", [&] { books.call("Add", {"vorlage.xlt"}); }},
        {"Workbooks.Add(-4109)", [&] { books.call("Add", {std::int16_t{-4109}}); }},
        {"Workbooks.Open(42)", [&] { books.call("Open", {42}); }},
        {"Workbooks.Open()", [&] { books.call("Open"); }},
        {"Workbooks.Count := 3", [&] { books.put("Count", 3); }},
        {"Range(42)", [&] { sheet.getObject("Range", {42}); }},
        {"Range(\"A1\", \"FXSHRXX1\")",
         [&] {
             sheet.getObject("Range", {"A1", "FXSHRXX1"});
         }},
        {"Range(\"A2147483648\")", [&] { sheet.getObject("Range", {"A2147483648"}); }},
        {"Cells.Item(0, 1)", [&] { cells.item(0, 1); }},
        {"Range(\"B1\").Item(1, 2147483647)",
         [&] { sheet.getObject("Range", {"B1"}).item(1, 2147483647); }},
        {"Cells.SpecialCells(2)", [&] { cells.call("SpecialCells", {2}); }},
        {"Cells.Value", [&] { cells.get("Value"); }},
        {"Range.Value := Worksheet", [&] { cells.item(1, 1).put("Value", sheet.object()); }},
        {"Name := \"\"", [&] { sheet.put("Name", ""); }},
        {"Name := 32 Zeichen", [&] { sheet.put("Name", std::string(32, 'x')); }},
        {"WorkSheets(2)", [&] { books.item(1).getObject("WorkSheets").item(2); }},
        {"Visible := \"ja\"", [&] { app.put("Visible", "ja"); }},
        {"Quit(1)", [&] { app.call("Quit", {1}); }},
    };
    // An exception of another type fails the check as well, and the name printed with it tells
    // which call it was.
    for (const auto& [name, call] : calls)
        EXPECT_THROW(call(), AutomationError) << name;
    // None of them changed the sheet.
    EXPECT_EQ(AutoObject(cells.call("SpecialCells", {11})).get("Row"), Variant(25));
}

} // namespace
