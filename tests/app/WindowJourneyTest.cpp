// The whole road through the window by keyboard, with the real pairsheet-server process behind
// Laden and Speichern, and the saved workbook read back by an independent reader.
#include "app/BackgroundTask.h"
#include "app/TForm1.h"
#include "app/TableGridView.h"
#include "automation/Dispatch.h"
#include "automation/RemoteServer.h"
#include "exchange/LoadTable.h"
#include "gridmodel/TableGridModel.h"
#include "tests/support/FakeUserInterface.h"
#include "tests/support/GridDump.h"
#include "tests/support/PaintCounter.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SavedWorkbook.h"
#include "tests/support/TallResultTables.h"

#include <QApplication>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

using namespace pairsheet;

namespace {
const std::filesystem::path kTables = std::filesystem::path(PAIRSHEET_TEST_DATA_DIR) / "cli";

constexpr int kInvoices = 100'000;
constexpr int kPayments = 1'000;

// "INV-004711"
std::string invoiceNumber(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "INV-%06d", n);
    return text;
}

// The big table: one invoice per row, and a few payments naming one invoice each.
void writeTables(const std::filesystem::path& invoices, const std::filesystem::path& payments) {
    std::ofstream invoiceFile(invoices, std::ios::binary);
    for (int n = 0; n < kInvoices; ++n)
        invoiceFile << invoiceNumber(n) << ";Posten " << n << "\n";
    std::ofstream paymentFile(payments, std::ios::binary);
    for (int n = 0; n < kPayments; ++n)
        paymentFile << "Zahlung " << invoiceNumber(n * 97) << ";" << n << "\n";
}
} // namespace

class WindowJourneyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerSpreadsheetServer(PAIRSHEET_BIN_DIR); }

    void loadChooseMatchAndSaveByKeyboard() {
        automation::AutomationRuntime runtime;
        QTemporaryDir folder;
        const std::string saved = folder.filePath("Ergebnis.xlsx").toStdString();
        test::FakeUserInterface ui;
        ui.openAnswers = {(kTables / "table1.xls").string(), (kTables / "table2.xls").string()};
        ui.saveAnswers = {saved};
        TForm1 form(ui);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        const auto typeAndEnter = [](const char* text) {
            QTest::keyClicks(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // Laden, table 1
        typeAndEnter("1");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // Laden, table 2
        typeAndEnter("2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // Starten
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("BitBtn4"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // Speichern

        QCOMPARE(ui.errors, std::vector<std::string>{});
        QCOMPARE(form.findChild<QLabel*>("Label1")->text(), QString("4 Zeilen, 2 Spalten"));
        QCOMPARE(form.findChild<QLabel*>("Label2")->text(), QString("4 Zeilen, 2 Spalten"));
        QCOMPARE(form.findChild<QLabel*>("Label9")->text(),
                 QString::fromUtf8("3 Übereinstimmungen, 2 Zeilen Rest in Tabelle 1, "
                                   "1 Zeilen Rest in Tabelle 2"));
        QCOMPARE(ui.messages, std::vector<std::string>{"Daten wurden erfolgreich gespeichert"});

        const GridCells& result =
            form.findChild<TableGridView*>("StringGrid3")->gridModel()->grid();
        QCOMPARE(test::readSavedWorkbook("xlsx", saved),
                 test::expectedWorkbook("Morvalent Pairsheet", result));
    }

    // A CSV table longer than a workbook sheet loads, matches, and its result is refused as
    // .xlsx with the advice to save as .csv, which then works.
    void resultPastTheWorkbookLimitIsSavedAsCsvOnly() {
        automation::AutomationRuntime runtime;
        QTemporaryDir folder;
        const test::TallResultTables tables(folder.path().toStdString());
        const std::string asXlsx = folder.filePath("Ergebnis.xlsx").toStdString();
        const std::string asCsv = folder.filePath("Ergebnis.csv").toStdString();
        test::FakeUserInterface ui;
        ui.openAnswers = {tables.table1.string(), tables.table2.string()};
        ui.saveAnswers = {asXlsx, asCsv};
        TForm1 form(ui);
        form.show();

        form.findChild<QPushButton*>("BitBtn1")->click();
        QTest::keyClicks(form.findChild<QLineEdit*>("Edit1"), "1");
        form.findChild<QPushButton*>("BitBtn2")->click();
        QTest::keyClicks(form.findChild<QLineEdit*>("Edit2"), "1");
        form.findChild<QPushButton*>("BitBtn3")->click();
        QCOMPARE(form.findChild<QLabel*>("Label1")->text(), QString("1100000 Zeilen, 1 Spalten"));
        const GridCells& result =
            form.findChild<TableGridView*>("StringGrid3")->gridModel()->grid();
        QCOMPARE(result.rowCount(), test::TallResultTables::kResultRows);

        QPushButton* save = form.findChild<QPushButton*>("BitBtn4");
        save->click();
        QCOMPARE(ui.errors,
                 std::vector<std::string>{test::TallResultTables::xlsxRefusal("Ergebnis.xlsx")});
        QVERIFY(ui.messages.empty());
        QVERIFY(!std::filesystem::exists(asXlsx));

        save->click();
        QCOMPARE(ui.errors.size(), std::size_t{1});
        QCOMPARE(ui.messages, std::vector<std::string>{"Daten wurden erfolgreich gespeichert"});
        QVERIFY2(test::readSavedWorkbook("csv", asCsv) == test::expectedWorkbook("", result),
                 "the saved CSV differs from the result grid");
    }

    // Escape once the server reports how far it has read the file (its progress counts the
    // file's bytes, the conversion after it counts rows) leaves the table loaded before exactly
    // as it was, without an error box. The server holds its read at that report until the stop
    // has arrived, so the Escape meets the read for certain, and the status line shows the
    // share of the file read meanwhile.
    void escapeWhileTheServerReadsKeepsTheTable() {
        automation::AutomationRuntime runtime;
        QTemporaryDir folder;
        const std::filesystem::path dir = folder.path().toStdString();
        writeTables(dir / "Rechnungen.csv", dir / "Zahlungen.csv");
        const std::uint64_t fileBytes = std::filesystem::file_size(dir / "Rechnungen.csv");
        test::FakeUserInterface ui;
        ui.openAnswers = {(kTables / "table1.xls").string(), (dir / "Rechnungen.csv").string()};
        TForm1 form(ui);
        form.show();
        QPushButton* load = form.findChild<QPushButton*>("BitBtn1");
        QLabel* status = form.findChild<QLabel*>("Label1");
        // A load puts a new grid in place, so the grid is looked up anew each time.
        const auto table = [&]() -> const GridCells& {
            return form.findChild<TableGridView*>("StringGrid1")->gridModel()->grid();
        };
        load->click();
        const QString statusBefore = status->text();
        const std::string tableBefore = test::dumpGrid(table());

        automation::registerServer(
            "Excel.Application",
            automation::processServerFactory(std::filesystem::path(PAIRSHEET_BIN_DIR) /
                                             "gated_read_server"));
        const auto usualServer = qScopeGuard([] { registerSpreadsheetServer(PAIRSHEET_BIN_DIR); });
        auto* task = form.findChild<BackgroundTask*>();
        QSignalSpy slow(task, &BackgroundTask::slow);
        std::vector<std::uint32_t> totals;
        QString shownWhileReading;
        connect(task, &BackgroundTask::progressed, &form, [&](std::uint32_t, std::uint32_t total) {
            totals.push_back(total);
            // The read stands until the Escape below, so the phase shows meanwhile.
            QVERIFY(slow.count() > 0 || slow.wait());
            shownWhileReading = status->text();
            QTest::keyClick(&form, Qt::Key_Escape);
        });
        load->click();

        QCOMPARE(totals, std::vector<std::uint32_t>{static_cast<std::uint32_t>(fileBytes)});
        QVERIFY2(QRegularExpression(QStringLiteral("^Lade \\.\\.\\. \\d+ %$"))
                     .match(shownWhileReading)
                     .hasMatch(),
                 qPrintable(shownWhileReading));
        QCOMPARE(status->text(), statusBefore);
        QCOMPARE(test::dumpGrid(table()), tableBefore);
        QCOMPARE(ui.errors, std::vector<std::string>{});
        QVERIFY(ui.messages.empty());
    }

    void cancelledSaveThatDoesNotStopEndsTheServer_data() {
        QTest::addColumn<bool>("close");
        QTest::newRow("Escape") << false;
        QTest::newRow("closing the window") << true;
    }
    // The server stands at the flush of its finished file and does not give the save up when
    // asked, so the cancel ends it a second later. Until then the window shows how far the
    // server has written; afterwards the old file is there as it was and no temporary file is
    // left. Closing the window cancels the same way and closes once the save has ended.
    void cancelledSaveThatDoesNotStopEndsTheServer() {
        QFETCH(bool, close);
        automation::AutomationRuntime runtime;
        QTemporaryDir folder;
        const std::filesystem::path dir = folder.path().toStdString();
        const std::filesystem::path kept = dir / "Ergebnis.csv";
        std::ofstream(kept, std::ios::binary) << "alte Datei\n";
        const std::vector<std::string> folderBefore = test::folderEntries(dir);
        test::FakeUserInterface ui;
        ui.openAnswers = {(kTables / "table1.xls").string(), (kTables / "table2.xls").string()};
        ui.saveAnswers = {kept.string()};
        TForm1 form(ui);
        form.show();
        form.findChild<QPushButton*>("BitBtn1")->click();
        form.findChild<QLineEdit*>("Edit1")->setText("1");
        form.findChild<QPushButton*>("BitBtn2")->click();
        form.findChild<QLineEdit*>("Edit2")->setText("2");
        form.findChild<QPushButton*>("BitBtn3")->click();
        QLabel* status = form.findChild<QLabel*>("Label9");
        const QString counts = status->text();

        QTemporaryDir gate;
        const std::string arrived = gate.filePath("arrived").toStdString();
        const std::string release = gate.filePath("release").toStdString();
        QCOMPARE(::mkfifo(arrived.c_str(), 0600), 0);
        QCOMPARE(::mkfifo(release.c_str(), 0600), 0);
        ::setenv("PAIRSHEET_GATE_CALL", "fsync", 1);
        ::setenv("PAIRSHEET_GATE_DIR", gate.path().toLocal8Bit().constData(), 1);
        automation::registerServer(
            "Excel.Application",
            automation::processServerFactory(std::filesystem::path(PAIRSHEET_BIN_DIR) /
                                             "gated_save_server"));
        const auto usualServer = qScopeGuard([] {
            ::unsetenv("PAIRSHEET_GATE_CALL");
            ::unsetenv("PAIRSHEET_GATE_DIR");
            registerSpreadsheetServer(PAIRSHEET_BIN_DIR);
        });
        auto* task = form.findChild<BackgroundTask*>();
        QSignalSpy slow(task, &BackgroundTask::slow);
        QSignalSpy progressed(task, &BackgroundTask::progressed);
        QString shownWhileBusy;
        connect(task, &BackgroundTask::started, &form, [&] {
            // Blocks until the server stands at the gate, its file written.
            char byte = 0;
            const int fd = ::open(arrived.c_str(), O_RDONLY);
            QVERIFY(fd >= 0);
            QCOMPARE(::read(fd, &byte, 1), ssize_t{1});
            ::close(fd);
            QVERIFY(slow.count() > 0 || slow.wait());
            QVERIFY(progressed.count() > 0 || progressed.wait());
            shownWhileBusy = status->text();
            if (close)
                QVERIFY(!form.close());
            else
                QTest::keyClick(&form, Qt::Key_Escape);
        });

        form.findChild<QPushButton*>("BitBtn4")->click();

        QVERIFY2(QRegularExpression(QStringLiteral("^Speichere \\.\\.\\. \\d+ %$"))
                     .match(shownWhileBusy)
                     .hasMatch(),
                 qPrintable(shownWhileBusy));
        // The server holds the gate no longer: it has been ended.
        const int held = ::open(release.c_str(), O_WRONLY | O_NONBLOCK);
        const int openError = held < 0 ? errno : 0;
        if (held >= 0)
            ::close(held);
        QCOMPARE(openError, ENXIO);
        QCOMPARE(test::fileBytes(kept), std::string("alte Datei\n"));
        QCOMPARE(test::folderEntries(dir), folderBefore);
        QVERIFY(ui.messages.empty());
        QCOMPARE(ui.errors, std::vector<std::string>{});
        QCOMPARE(status->text(), counts);
        QCOMPARE(form.isVisible(), !close);
    }

    // Each step on a big table is cancelled once with Escape and then run to its end. While the
    // server works, the window repaints and drops input; a cancelled step changes nothing.
    void bigTableWithRepaintAndCancel() {
        automation::AutomationRuntime runtime;
        QTemporaryDir folder;
        const std::filesystem::path dir = folder.path().toStdString();
        writeTables(dir / "Rechnungen.csv", dir / "Zahlungen.csv");
        // The cancelled save goes to the slowest format, the finished one to the quickest (a CSV
        // file has no sheet name).
        const std::filesystem::path kept = dir / "Ergebnis.xlsx";
        std::ofstream(kept, std::ios::binary) << "alte Datei\n";
        const std::filesystem::path saved = dir / "Ergebnis.csv";
        const std::vector<std::string> folderBefore = test::folderEntries(dir);
        test::FakeUserInterface ui;
        ui.openAnswers = {(dir / "Rechnungen.csv").string(), (dir / "Rechnungen.csv").string(),
                          (dir / "Zahlungen.csv").string()};
        ui.saveAnswers = {kept.string(), saved.string()};
        TForm1 form(ui);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const auto label = [&](const char* name) { return form.findChild<QLabel*>(name)->text(); };
        const auto button = [&](const char* name) { return form.findChild<QPushButton*>(name); };
        const auto grid = [&](const char* name) -> const GridCells& {
            return form.findChild<TableGridView*>(name)->gridModel()->grid();
        };

        auto* task = form.findChild<BackgroundTask*>();
        std::function<void()> whileBusy;
        connect(task, &BackgroundTask::started, &form, [&] {
            if (whileBusy)
                std::exchange(whileBusy, nullptr)();
        });
        const auto cancelAtOnce = [&] { QTest::keyClick(&form, Qt::Key_Escape); };
        // Escape once the server has begun to write the new file beside the old one.
        const auto cancelWhileWriting = [&] {
            QFileSystemWatcher watcher({folder.path()});
            QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);
            while (test::folderEntries(dir).size() == folderBefore.size())
                QVERIFY(changed.wait());
            QTest::keyClick(&form, Qt::Key_Escape);
        };
        test::PaintCounter counter(&form);
        bool checkedWhileBusy = false;

        whileBusy = cancelAtOnce;
        button("BitBtn1")->click();
        QCOMPARE(label("Label1"), QString("0 Zeilen, 0 Spalten"));
        QCOMPARE(grid("StringGrid1").rowCount(), 1);

        whileBusy = [&] {
            const int paints = counter.paints;
            form.update();
            QCoreApplication::processEvents();
            QTRY_VERIFY(counter.paints > paints);
            QTest::mouseClick(button("BitBtn2"), Qt::LeftButton);
            QTest::keyClicks(form.findChild<QLineEdit*>("Edit1"), "9");
            QVERIFY(task->isRunning());
            checkedWhileBusy = true;
        };
        button("BitBtn1")->click();
        QVERIFY(checkedWhileBusy);
        QCOMPARE(ui.openDialogs, 2);
        QCOMPARE(label("Label1"), QString("100000 Zeilen, 2 Spalten"));
        QCOMPARE(form.findChild<QLineEdit*>("Edit1")->text(), QString());

        form.findChild<QLineEdit*>("Edit1")->setText("1");
        button("BitBtn2")->click();
        form.findChild<QLineEdit*>("Edit2")->setText("1");
        const QString noResult = label("Label9");
        whileBusy = cancelAtOnce;
        button("BitBtn3")->click();
        QCOMPARE(label("Label9"), noResult);
        QVERIFY(!button("BitBtn4")->isEnabled());
        button("BitBtn3")->click();
        QCOMPARE(label("Label9"), QString::fromUtf8("1000 Übereinstimmungen, 99000 Zeilen Rest in "
                                                    "Tabelle 1, 0 Zeilen Rest in Tabelle 2"));

        whileBusy = cancelWhileWriting;
        button("BitBtn4")->click();
        QCOMPARE(test::fileBytes(kept), std::string("alte Datei\n"));
        QCOMPARE(test::folderEntries(dir), folderBefore);
        QVERIFY(ui.messages.empty());
        button("BitBtn4")->click();
        QCOMPARE(ui.messages, std::vector<std::string>{"Daten wurden erfolgreich gespeichert"});
        QCOMPARE(ui.errors, std::vector<std::string>{});
        QCOMPARE(test::readSavedWorkbook("csv", saved),
                 test::expectedWorkbook("", grid("StringGrid3")));
    }

    // "Excel-Arbeitsmappe, ein Blatt je Abschnitt" in the save dialog writes the workbook that
    // pairsheet-match --layout sheets writes for the same tables, columns and options, read
    // back by openpyxl: each sheet with its name, frozen header and filter, and its rows; only the
    // date and time of the run may differ.
    void sheetPerSectionSavesAsTheCommandLineDoes() {
        automation::AutomationRuntime runtime;
        QTemporaryDir folder;
        const std::string table1 = (kTables / "table1.xlsx").string();
        const std::string table2 = (kTables / "table2.xls").string();
        const std::string fromWindow = folder.filePath("Fenster.xlsx").toStdString();
        const std::string fromTool = folder.filePath("Werkzeug.xlsx").toStdString();
        test::FakeUserInterface ui;
        ui.openAnswers = {table1, table2};
        ui.saveAnswers = {fromWindow};
        ui.sheetPerSection = true;
        WindowOptions ignoringCase;
        ignoringCase.match.ignoreCase = true;
        ui.optionAnswers = {OptionsChoice{ignoringCase}};
        TForm1 form(ui);
        form.show();
        form.findChild<QPushButton*>("optionsButton")->click();
        form.findChild<QPushButton*>("BitBtn1")->click();
        form.findChild<QPushButton*>("BitBtn2")->click();
        form.findChild<QLineEdit*>("Edit1")->setText("1");
        form.findChild<QLineEdit*>("Edit2")->setText("2");
        form.findChild<QPushButton*>("BitBtn3")->click();
        form.findChild<QPushButton*>("BitBtn4")->click();
        QCOMPARE(ui.errors, std::vector<std::string>{});
        QCOMPARE(ui.messages, std::vector<std::string>{"Daten wurden erfolgreich gespeichert"});

        const test::ProgramResult tool = test::runProgram(
            std::string(PAIRSHEET_BIN_DIR) + "/pairsheet-match --layout sheets --ignore-case '" +
            table1 + "' 1 '" + table2 + "' 2 '" + fromTool + "' 2>&1");
        QVERIFY2(tool.status == 0, tool.output.c_str());

        const std::string script = folder.filePath("sheets.py").toStdString();
        std::ofstream(script) << "import sys, openpyxl\n"
                                 "for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:\n"
                                 "    print('== %s | %s | %s' % (ws.title, ws.freeze_panes,\n"
                                 "                              ws.auto_filter.ref))\n"
                                 "    for row in ws.iter_rows(values_only=True):\n"
                                 "        print('|'.join('' if v is None else str(v) "
                                 "for v in row))\n";
        const auto sheets = [&script](const std::string& file) {
            const test::ProgramResult read =
                test::runProgram("/usr/bin/python3 '" + script + "' '" + file + "'");
            static const std::regex runTime("\n(Datum|Uhrzeit)\\|[0-9.:]+\n");
            return std::regex_replace(read.output, runTime, "\n$1|\n");
        };
        const std::string expected = sheets(fromTool);
        QVERIFY(expected.find("== Zusammenfassung | A2 | A1:B19\n") != std::string::npos);
        QVERIFY(expected.find("\n--ignore-case|ja\n") != std::string::npos);
        QCOMPARE(sheets(fromWindow), expected);
    }
};

QTEST_MAIN(WindowJourneyTest)
#include "WindowJourneyTest.moc"
