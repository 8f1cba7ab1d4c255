// The whole road through the window by keyboard, with the real pairsheet-server process behind
// Laden and Speichern, and the saved workbook read back by an independent reader.
#include "Dispatch.h"
#include "FakeUserInterface.h"
#include "LoadTable.h"
#include "SavedWorkbook.h"
#include "TForm1.h"
#include "TableGridModel.h"
#include "TableGridView.h"
#include "TallResultTables.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

using namespace pairsheet;

namespace {
const std::filesystem::path kTables = std::filesystem::path(PAIRSHEET_TEST_DATA_DIR) / "cli";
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

        const TableGrid& result =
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
        const TableGrid& result =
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
};

QTEST_MAIN(WindowJourneyTest)
#include "WindowJourneyTest.moc"
