// The window's controls beside its steps: the match options, and that with all of them off the
// window does exactly what it did without them.
#include "app/MatchOptionsDialog.h"
#include "app/StatusLabel.h"
#include "app/TForm1.h"
#include "app/TableGridView.h"
#include "app/WindowSettings.h"
#include "automation/Dispatch.h"
#include "gridmodel/TableGridModel.h"
#include "match/HeaderRow.h"
#include "match/MatchRun.h"
#include "tests/support/FakeUserInterface.h"
#include "tests/support/GridDump.h"
#include "tests/support/MatchFixtures.h"
#include "tests/support/RecordingServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <memory>

using namespace pairsheet;
using pairsheet::test::dumpBlock;
using pairsheet::test::dumpGrid;
using pairsheet::test::FakeUserInterface;
using pairsheet::test::loadedTable;

// Drives a real TForm1 through its buttons, fields and checks, with a fake user interface
// answering the dialogs and a recording server in place of the spreadsheet program. Tests either
// put tables straight into the grid models or let the window load a scripted sheet, then compare
// labels, focus, grid dumps and saved data with values worked out by hand or by the match
// functions. Init builds a fresh server and window for each data row and cleanup drops them, so
// rows share nothing through the window. Results are read right after a click, so the tests rely
// on a step having ended when click() returns. The metatype declaration lets WindowOptions be a
// column of test data.
Q_DECLARE_METATYPE(pairsheet::WindowOptions)

namespace {

// Takes a plain function pointer, so only lambdas without captures fit. What set does not touch
// keeps its default, which makes each data row differ from "all off" by just what it names.
WindowOptions optionsWith(void (*set)(MatchOptions&)) {
    WindowOptions options;
    set(options.match);
    return options;
}

} // namespace

// The members are destroyed in reverse order, so the form goes first, before the server and the
// user interface it was built with.
class WindowOptionsTest : public QObject {
    Q_OBJECT

private:
    automation::AutomationRuntime runtime;
    FakeUserInterface ui;
    std::unique_ptr<test::RecordingServer> server;
    std::unique_ptr<TForm1> form;

    // qFatal ends the process on an unknown name, so callers may use the result without a null
    // check. A widget of that name but another type counts as not found too.
    template <typename T> T* control(const char* name) {
        T* widget = form->findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QLabel* label(const char* name) { return control<QLabel>(name); }
    QPushButton* button(const char* name) { return control<QPushButton>(name); }
    QLineEdit* edit(const char* name) { return control<QLineEdit>(name); }
    // The downcast is unchecked; it gives the tests replace(), which puts a table in place without
    // a load. The grid must really have a TableGridModel behind it.
    TableGridModel* tableModel(const char* gridName) {
        return static_cast<TableGridModel*>(control<TableGridView>(gridName)->gridModel());
    }
    const GridCells& grid(const char* gridName) {
        return control<TableGridView>(gridName)->gridModel()->grid();
    }
    // Keys that pair differently under every option.
    void fillTables() {
        tableModel("StringGrid1")->replace(loadedTable({{"Müller"}, {"ab"}, {"Straße"}, {"x y"}}));
        tableModel("StringGrid2")
            ->replace(loadedTable({{"MUELLER GmbH"},
                                   {"Ab"},
                                   {"abc"},
                                   {"strasse"},
                                   {"x  y"},
                                   {"cab"},
                                   {"ab"},
                                   {"Mueller"},
                                   {"abx"}}));
    }
    // Goes the user's way: queues one answer for the options dialog, then opens it. The answer
    // must be queued before the click, because a dialog that finds none counts as cancelled.
    void setOptions(const WindowOptions& options) {
        ui.optionAnswers.push_back(OptionsChoice{options});
        button("optionsButton")->click();
    }
    // Gives a readable text when nothing has the focus, so a failed comparison prints it instead
    // of dereferencing null.
    QString focusName() {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QStringLiteral("(none)");
    }
    // The field gets the focus first, because the tests then look at whether Return moved the
    // focus on or left it here. setText replaces earlier content, so the calls can follow each
    // other on one field.
    void enterText(const char* editName, const QString& text) {
        QLineEdit* field = edit(editName);
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Compares column 1 with column 1, the only column fillTables() provides.
    void runStarten() {
        edit("Edit1")->setText("1");
        edit("Edit2")->setText("1");
        button("BitBtn3")->click();
    }

private slots:
    void init() {
        // Assigned in place, so queued answers and recorded messages of the previous row are gone
        // before the new form gets its reference.
        ui = FakeUserInterface();
        server = std::make_unique<test::RecordingServer>();
        form = std::make_unique<TForm1>(ui);
        form->show();
        form->activateWindow();
        // Without an active window QApplication::focusWidget() is null, and the focus checks would
        // fail for no fault of the form.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() {
        // The form goes before the server, the reverse of the order in init().
        form.reset();
        server.reset();
    }

    // Each option pairs the rows as the command line's option of that name does; the counts are
    // worked out by hand from the keys above.
    void optionChangesThePairs_data() {
        QTest::addColumn<WindowOptions>("options");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("tooltip");
        // The arguments are matches, rest of table 1, rest of table 2. Matches count pairs, not
        // rows, so one row of table 1 can add several.
        const auto counts = [](int matches, int rest1, int rest2) {
            return QStringLiteral("%1 Übereinstimmungen, %2 Zeilen Rest in Tabelle 1, %3 Zeilen "
                                  "Rest in Tabelle 2")
                .arg(matches)
                .arg(rest1)
                .arg(rest2);
        };
        // Containment as typed: "ab" is in "abc", "cab", "ab" and "abx", which gives 4 pairs.
        // Three keys of table 1 stay over, and 9 - 4 = 5 rows of table 2.
        QTest::newRow("all off") << WindowOptions{} << counts(4, 3, 5) << "";
        // "ab" now also meets "Ab", which makes 5 pairs, and the sixth is "Straße" with "strasse":
        // ignoring case alone already equates ß with ss. "Müller" still finds nothing.
        QTest::newRow("ignore case")
            << optionsWith([](MatchOptions& o) { o.ignoreCase = true; }) << counts(6, 2, 3)
            << "Verglichen mit: Groß-/Kleinschreibung ignorieren";
        // The fifth pair is "x y" with "x  y", which differ only in the number of blanks.
        QTest::newRow("ignore space")
            << optionsWith([](MatchOptions& o) { o.ignoreSpace = true; }) << counts(5, 2, 4)
            << "Verglichen mit: Leerzeichen ignorieren";
        // "Müller" meets "Mueller" but not "MUELLER GmbH", and "Straße" misses "strasse" by its
        // capital S, so just one pair joins the 4.
        QTest::newRow("umlauts") << optionsWith([](MatchOptions& o) { o.umlauts = true; })
                                 << counts(5, 2, 4)
                                 << "Verglichen mit: Umlaute gleichsetzen (ä = ae, ß = ss)";
        // "abc", "cab" and "abx" hold "ab" only inside a longer word, so the one pair left is "ab"
        // with "ab".
        QTest::newRow("whole words") << optionsWith([](MatchOptions& o) { o.wholeWords = true; })
                                     << counts(1, 3, 8) << "Verglichen mit: nur ganze Wörter";
        QTest::newRow("equals") << optionsWith([](MatchOptions& o) { o.mode = MatchMode::Equals; })
                                << counts(1, 3, 8)
                                << "Verglichen mit: Tabelle-1-Wert ist gleich Tabelle-2-Wert";
        // "abc", "ab" and "abx" begin with "ab"; "cab" drops out, leaving 9 - 3 = 6 rows of table
        // 2.
        QTest::newRow("starts") << optionsWith([](MatchOptions& o) { o.mode = MatchMode::Starts; })
                                << counts(3, 3, 6)
                                << "Verglichen mit: Tabelle-2-Wert beginnt mit Tabelle-1-Wert";
        // Only "cab" and "ab" end with "ab".
        QTest::newRow("ends") << optionsWith([](MatchOptions& o) { o.mode = MatchMode::Ends; })
                              << counts(2, 3, 7)
                              << "Verglichen mit: Tabelle-2-Wert endet mit Tabelle-1-Wert";
        // Together they reach pairs that none reaches alone: "Müller" gets "MUELLER GmbH" and
        // "Mueller", "ab" gets 5, "Straße" and "x y" one each. That is 2 + 5 + 1 + 1 = 9, with no
        // row left on either side.
        QTest::newRow("case, space and umlauts together")
            << optionsWith([](MatchOptions& o) { o.ignoreCase = o.ignoreSpace = o.umlauts = true; })
            << counts(9, 0, 0)
            << "Verglichen mit: Groß-/Kleinschreibung ignorieren, Leerzeichen ignorieren, Umlaute "
               "gleichsetzen (ä = ae, ß = ss)";
    }
    // The "all off" row goes through the options dialog as well, so accepting the defaults is
    // shown to leave the plain comparison and an empty tooltip.
    void optionChangesThePairs() {
        QFETCH(WindowOptions, options);
        QFETCH(QString, status);
        QFETCH(QString, tooltip);
        fillTables();
        setOptions(options);
        runStarten();
        QVERIFY(ui.errors.empty());
        QCOMPARE(label("Label9")->text(), status);
        QCOMPARE(label("Label9")->toolTip(), tooltip);
    }

    // The button counts what is on and names it in its tooltip; a cancelled dialog changes
    // nothing, and the dialog opens with what is on.
    void optionsButtonShowsWhatIsOn() {
        QPushButton* options = button("optionsButton");
        QCOMPARE(options->text(), QString("Vergleichsoptionen…"));
        QVERIFY(options->toolTip().isEmpty());

        WindowOptions two;
        two.match.ignoreCase = true;
        // A mode other than the default counts as one option, so with ignoreCase the button shows
        // 2.
        two.match.mode = MatchMode::Ends;
        setOptions(two);
        QCOMPARE(options->text(), QString("Vergleichsoptionen (2)…"));
        QCOMPARE(options->toolTip(), QString("Groß-/Kleinschreibung ignorieren\nTabelle-2-Wert "
                                             "endet mit Tabelle-1-Wert"));

        options->click(); // cancelled: no answer queued
        QCOMPARE(options->text(), QString("Vergleichsoptionen (2)…"));
        // The first entry is from the opening inside setOptions(), the second from the cancelled
        // one.
        QCOMPARE(ui.optionsOffered.size(), std::size_t{2});
        QVERIFY(ui.optionsOffered.back() == two);

        // An accepted answer with everything off, unlike the cancelled dialog above, does clear
        // the count and the tooltip.
        setOptions({});
        QCOMPARE(options->text(), QString("Vergleichsoptionen…"));
        QVERIFY(options->toolTip().isEmpty());
    }

    // An error cell ends the load with the conversion error, as it always did; with "Fehlerwerte
    // als Text laden" on, it loads as its German name, as pairsheet-match --error-values does.
    void errorValuesLoadAsTextOnlyWhenOn() {
        // The error cell stands in the first row beside a normal one, so the later dump shows that
        // only this cell is turned into a name.
        server->setSheet({{"a", automation::ErrorValue{0x800A07FA}}, {"b", "c"}});
        ui.openAnswers = {"/daten/fehler.xls"};
        button("BitBtn1")->click();
        QCOMPARE(ui.errors.size(), std::size_t{1});
        // Only the first line of the message is fixed here; the text after the line break is left
        // open.
        QVERIFY(ui.errors[0].starts_with(
            "Variante des Typs (Error) konnte nicht in Typ (String) konvertiert werden\n"));
        // A single line break is the dump of a grid without a table: the failed load left not even
        // the "a" behind.
        QCOMPARE(dumpGrid(grid("StringGrid1")), std::string("\n"));

        WindowOptions errorValues;
        errorValues.errorValuesAsText = true;
        setOptions(errorValues);
        QCOMPARE(button("optionsButton")->text(), QString("Vergleichsoptionen (1)…"));
        QCOMPARE(button("optionsButton")->toolTip(), QString("Fehlerwerte als Text laden"));
        ui.openAnswers = {"/daten/fehler.xls"};
        button("BitBtn1")->click();
        // Still the one error from the first attempt, so the second load added none.
        QCOMPARE(ui.errors.size(), std::size_t{1});
        QCOMPARE(dumpGrid(grid("StringGrid1")), std::string("Spalte 1|Spalte 2\na|#NV\nb|c\n"));
    }

    void headerRowBecomesTheColumnTitles_data() {
        QTest::addColumn<QString>("laden");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("next");
        // The table's number as it appears in the message about an unknown column.
        QTest::addColumn<int>("table");
        QTest::newRow("table 1") << "BitBtn1"
                                 << "header1Check"
                                 << "StringGrid1"
                                 << "Label1"
                                 << "Edit1"
                                 << "BitBtn2" << 1;
        QTest::newRow("table 2") << "BitBtn2"
                                 << "header2Check"
                                 << "StringGrid2"
                                 << "Label2"
                                 << "Edit2"
                                 << "BitBtn3" << 2;
    }
    // With the check on, the first data row gives the column titles and is neither counted nor
    // matched; the column field takes a title, and its Enter check lists the titles when a name
    // is not there. Off again, the table is as loaded.
    void headerRowBecomesTheColumnTitles() {
        QFETCH(QString, laden);
        QFETCH(QString, check);
        QFETCH(QString, grid);
        QFETCH(QString, status);
        QFETCH(QString, field);
        QFETCH(QString, next);
        QFETCH(int, table);
        // Kept in named byte arrays because constData() is used again and again below; the pointer
        // is valid only while its array lives.
        const QByteArray gridName = grid.toLatin1();
        const QByteArray fieldName = field.toLatin1();
        auto* header = control<QCheckBox>(check.toLatin1().constData());
        QCOMPARE(header->text(), QString("Erste Zeile ist Überschrift"));
        QVERIFY(!header->isChecked());
        // Checked before the load here, so the load itself has to take the titles; further down
        // the check is switched with the table in place.
        header->click();
        server->setSheet({{"Nr", "Ort"}, {"1", "Bern"}, {"2", "Basel"}});
        ui.openAnswers = {"/daten/orte.xls"};
        button(laden.toLatin1().constData())->click();
        QVERIFY(ui.errors.empty());
        const std::string plain = "Spalte 1|Spalte 2\nNr|Ort\n1|Bern\n2|Basel\n";
        // Each title carries its column number in front, and the first data row is gone from the
        // rows.
        const std::string titled = "1 Nr|2 Ort\n1|Bern\n2|Basel\n";
        // The fetched string named grid hides the method, hence this->.
        QCOMPARE(dumpGrid(this->grid(gridName.constData())), titled);
        // Sections count from 0, so section 1 is the second column.
        QCOMPARE(control<TableGridView>(gridName.constData())
                     ->gridModel()
                     ->headerData(1, Qt::Horizontal)
                     .toString(),
                 QString("2 Ort"));
        QCOMPARE(label(status.toLatin1().constData())->text(), QString("2 Zeilen, 2 Spalten"));

        // No title matches, so a message lists the titles and the focus stays in the field for
        // another try.
        enterText(fieldName.constData(), "Stadt");
        QCOMPARE(ui.messages, std::vector<std::string>{"Die Spalte \"Stadt\" gibt es in Tabelle " +
                                                       std::to_string(table) +
                                                       " nicht; Spalten: \"Nr\", \"Ort\""});
        QCOMPARE(focusName(), field);
        // Differs from the title "Ort" in case only and is still found, so the focus moves on.
        enterText(fieldName.constData(), "ort");
        QCOMPARE(focusName(), next);
        // A column number stays valid beside the titles; the message count of 1 below shows that
        // neither this nor "ort" raised another message.
        enterText(fieldName.constData(), "2");
        QCOMPARE(focusName(), next);
        QCOMPARE(ui.messages.size(), std::size_t{1});

        // The row taken as titles returns to the data without a new load, so the count goes from 2
        // to 3.
        header->click();
        QCOMPARE(dumpGrid(this->grid(gridName.constData())), plain);
        QCOMPARE(label(status.toLatin1().constData())->text(), QString("3 Zeilen, 2 Spalten"));
        // Without titles the field takes numbers only, so the name that worked before now gives
        // the integer error.
        enterText(fieldName.constData(), "Ort");
        QVERIFY(ui.errors.back().starts_with("'Ort' ist kein gültiger Integerwert"));
        header->click();
        QCOMPARE(dumpGrid(this->grid(gridName.constData())), titled);
    }

    // A run with both tables' columns chosen by title: its result carries the titles in the
    // section title rows as pairsheet-match --header makes them, and the saved workbook too.
    void resultCarriesTheTitlesOfBothTables() {
        // Both tables stay const and the window gets copies, because the expected result is built
        // from the same data further down.
        const TableGrid table1 =
            loadedTable({{"Nr", "Ort"}, {"1", "Bern"}, {"2", "Basel"}, {"3", "Chur"}});
        const TableGrid table2 =
            loadedTable({{"Stadt", "Kunde"}, {"Bern-Nord", "A"}, {"Basel", "B"}, {"Zug", "C"}});
        tableModel("StringGrid1")->replace(TableGrid(table1));
        tableModel("StringGrid2")->replace(TableGrid(table2));
        // The tables are already in place, so these clicks, not a load, turn their first rows into
        // titles.
        control<QCheckBox>("header1Check")->click();
        control<QCheckBox>("header2Check")->click();
        QCOMPARE(label("Label1")->text(), QString("3 Zeilen, 2 Spalten"));
        edit("Edit1")->setText("Ort");
        // Typed in lower case on purpose, while the expected run below uses "Stadt"; both must
        // choose the same column.
        edit("Edit2")->setText("stadt");
        button("BitBtn3")->click();
        QVERIFY(ui.errors.empty());
        // "Bern" is in "Bern-Nord" and "Basel" equals "Basel"; "Chur" and "Zug" are left over, one
        // on each side.
        QCOMPARE(label("Label9")->text(), QString("2 Übereinstimmungen, 1 Zeilen Rest in "
                                                  "Tabelle 1, 1 Zeilen Rest in Tabelle 2"));

        // What the command line does with --header and the columns "Ort" and "Stadt".
        TableGrid headed1 = table1;
        TableGrid headed2 = table2;
        // The titles must be taken off before the run, or "Ort" and "Stadt" would be matched as
        // data. They are also needed to turn the column names into columns.
        const std::vector<std::string> headers1 = takeHeaderRow(headed1);
        const std::vector<std::string> headers2 = takeHeaderRow(headed2);
        ResultGrid expected;
        TableGrid marks1;
        TableGrid marks2;
        // Fills expected and the two mark grids; the marks are required by the call but not
        // compared here.
        runMatch(std::make_shared<const TableGrid>(std::move(headed1)),
                 columnTextOf("Ort", headers1, 1),
                 std::make_shared<const TableGrid>(std::move(headed2)),
                 columnTextOf("Stadt", headers2, 2), expected, marks1, marks2);
        // Comes after the run, since it writes the titles into the sections the run has produced.
        expected.labelSections(headers1, headers2);
        const std::string result = dumpGrid(grid("StringGrid3"));
        QCOMPARE(result, dumpGrid(expected));
        // Equal dumps alone would also pass if both lacked the titles, so one title row is looked
        // for by its text.
        QVERIFY(result.find("|Ort|Stadt|Kunde\n") != std::string::npos);

        ui.saveAnswers = {"/tmp/ergebnis/Abgleich.xls"};
        button("BitBtn4")->click();
        QVERIFY(ui.errors.empty());
        // The block the server was given must equal the grid on screen, titles included.
        QCOMPARE(dumpBlock(server->script().written), result);
    }

    void fileNameShowsRightOfTheStatus_data() {
        QTest::addColumn<QString>("laden");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("file");
        QTest::newRow("table 1") << "BitBtn1"
                                 << "Label1"
                                 << "file1Label";
        QTest::newRow("table 2") << "BitBtn2"
                                 << "Label2"
                                 << "file2Label";
    }
    // Right of the status text: the file's name and its sheet, cut in the middle when long, the
    // whole path in the tooltip; nothing before a load, and a failed load leaves it as it was.
    void fileNameShowsRightOfTheStatus() {
        QFETCH(QString, laden);
        QFETCH(QString, status);
        QFETCH(QString, file);
        // A StatusLabel keeps the full string in text() and what is painted in shownText(); the
        // test compares the two.
        auto* fileLabel = control<StatusLabel>(file.toLatin1().constData());
        QLabel* statusLabel = label(status.toLatin1().constData());
        QVERIFY(fileLabel->isHidden());

        server->setSheet({{"a", "b"}});
        server->script().sheetName = "Kunden";
        ui.openAnswers = {"/daten/kunden.xlsx"};
        button(laden.toLatin1().constData())->click();
        QVERIFY(ui.errors.empty());
        QVERIFY(fileLabel->isVisible());
        QCOMPARE(fileLabel->text(), QString("kunden.xlsx · Blatt „Kunden“"));
        // A short name fits, so nothing is cut.
        QCOMPARE(fileLabel->shownText(), fileLabel->text());
        QCOMPARE(fileLabel->toolTip(), QString("/daten/kunden.xlsx"));
        QCOMPARE(fileLabel->y(), statusLabel->y());
        // QRect::right() is the last column inside the rectangle, so a greater x means that the
        // two labels do not overlap.
        QVERIFY(fileLabel->x() > statusLabel->geometry().right());
        QVERIFY(fileLabel->geometry().right() < form->width());
        QCOMPARE(statusLabel->toolTip(), QString("kunden.xlsx\n/daten"));

        // 60 + 9 = 69 characters, meant to be too wide for the label.
        const QString longName = QString(60, 'x') + QStringLiteral("ende.xlsx");
        server->script().sheetName = "Zweites Blatt";
        ui.openAnswers = {"/daten/lang/" + longName.toStdString()};
        button(laden.toLatin1().constData())->click();
        QCOMPARE(fileLabel->text(), longName + QStringLiteral(" · Blatt „Zweites Blatt“"));
        const QString shown = fileLabel->shownText();
        // The start of the file name and the whole sheet name stay readable, with the ellipsis
        // (U+2026) between them.
        QVERIFY2(shown.startsWith("xxx") && shown.contains(QChar(0x2026)) &&
                     shown.endsWith("Blatt „Zweites Blatt“"),
                 qPrintable(shown));
        QCOMPARE(fileLabel->toolTip(), "/daten/lang/" + longName);

        // Makes the server fail while opening the workbook, before there is a sheet to show.
        server->script().failOn = "call Workbooks.Open";
        server->script().failDescription = "kaputt";
        ui.openAnswers = {"/daten/kaputt.xlsx"};
        button(laden.toLatin1().constData())->click();
        QCOMPARE(ui.errors.size(), std::size_t{1});
        QCOMPARE(fileLabel->toolTip(), "/daten/lang/" + longName);
        QVERIFY(fileLabel->isVisible());
    }

    // The options and header checks come back in the next window; "Standard wiederherstellen"
    // turns them off and forgets every setting, files are never reopened.
    void settingsSurviveARestartUntilTheDefaultsAreRestored() {
        QTemporaryDir folder;
        const QString file = folder.filePath("pairsheet.conf");
        WindowOptions two;
        two.match.umlauts = true;
        two.errorValuesAsText = true;
        {
            WindowSettings settings(file);
            settings.setOpenFolder("/daten");
            // The form works with these settings from here on, so what is switched afterwards is
            // what the next window should find.
            form->rememberIn(settings);
            setOptions(two);
            control<QCheckBox>("header2Check")->click();
            server->setSheet({{"a"}});
            ui.openAnswers = {"/daten/kunden.xlsx"};
            button("BitBtn1")->click();
            // Dropped inside the block, because the form refers to settings, which ends with the
            // block.
            form.reset();
        }
        WindowSettings settings(file);
        form = std::make_unique<TForm1>(ui);
        form->rememberIn(settings);
        QCOMPARE(button("optionsButton")->text(), QString("Vergleichsoptionen (2)…"));
        QVERIFY(!control<QCheckBox>("header1Check")->isChecked());
        QVERIFY(control<QCheckBox>("header2Check")->isChecked());
        // The table loaded by the first window is not there: only choices come back, not files.
        QCOMPARE(dumpGrid(grid("StringGrid1")), std::string("\n"));
        QCOMPARE(label("Label1")->text(), QString("0 Zeilen, 0 Spalten"));
        button("optionsButton")->click(); // cancelled
        QVERIFY(ui.optionsOffered.back() == two);

        // The second member says that the defaults were restored. It makes the window clear the
        // header checks and the stored folder too, which WindowOptions does not hold.
        ui.optionAnswers.push_back(OptionsChoice{WindowOptions{}, true});
        button("optionsButton")->click();
        QCOMPARE(button("optionsButton")->text(), QString("Vergleichsoptionen…"));
        QVERIFY(!control<QCheckBox>("header2Check")->isChecked());
        // The form goes first, so anything it might still store on its way out would show up in
        // the file check.
        form.reset();
        // Reads the file directly, so a key left behind is found even if WindowSettings would
        // ignore it.
        QVERIFY(QSettings(file, QSettings::IniFormat).allKeys().isEmpty());
        WindowSettings cleared(file);
        QVERIFY(cleared.options() == WindowOptions{});
        QVERIFY(!cleared.headerRow(2));
        QVERIFY(cleared.openFolder().isEmpty());
    }

    // The new controls lie in the free room: clear of every specified control, inside the window,
    // and out of the steps' Tab order.
    void newControlsLieInTheFreeRoom() {
        const QRect window = form->rect();
        const char* const added[] = {"optionsButton", "header1Check", "header2Check"};
        for (const char* name : added) {
            QWidget* widget = control<QWidget>(name);
            QVERIFY2(window.contains(widget->geometry()), name);
            // NoFocus keeps the control out of the Tab order and also leaves the focus in the
            // step's field when it is clicked.
            QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
            // The whole text fits.
            QVERIFY2(widget->sizeHint().width() <= widget->width(), name);
            // The list holds the other added controls as well, so they are checked against each
            // other too. Hidden widgets and those named "Bevel..." may be overlapped.
            for (QWidget* other : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other == widget || other->isHidden() || other->objectName().startsWith("Bevel"))
                    continue;
                QVERIFY2(!widget->geometry().intersects(other->geometry()),
                         qPrintable(QStringLiteral("%1 overlaps %2")
                                        .arg(QString::fromLatin1(name), other->objectName())));
            }
        }
    }

    // The dialog's boxes give the options; "Standard wiederherstellen" turns all of them off and
    // says so.
    void dialogRestoresTheDefaults() {
        WindowOptions all;
        // Filled by position: the four switches first, then the mode, so a change in the order of
        // the members changes what this means.
        all.match = {true, true, true, true, MatchMode::Starts};
        all.errorValuesAsText = true;
        MatchOptionsDialog dialog(all);
        QVERIFY(dialog.options() == all);
        QVERIFY(!dialog.defaultsRestored());
        dialog.findChild<QCheckBox*>("umlautsCheck")->setChecked(false);
        // Entry 3 of the box must stand for Equals, as the comparison below expects; reordering
        // the entries breaks this.
        dialog.findChild<QComboBox*>("modeBox")->setCurrentIndex(3);
        WindowOptions changed = all;
        changed.match.umlauts = false;
        changed.match.mode = MatchMode::Equals;
        dialog.findChild<QCheckBox*>("errorValuesCheck")->setChecked(false);
        changed.errorValuesAsText = false;
        QVERIFY(dialog.options() == changed);

        // Both results matter: the options are back at their defaults, and the flag tells this
        // apart from boxes unticked by hand.
        dialog.findChild<QPushButton*>("restoreDefaultsButton")->click();
        QVERIFY(dialog.options() == WindowOptions{});
        QVERIFY(dialog.defaultsRestored());
    }
};

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT stands in
// this .cpp, so its moc output has to be included after it.
QTEST_MAIN(WindowOptionsTest)
#include "WindowOptionsTest.moc"
