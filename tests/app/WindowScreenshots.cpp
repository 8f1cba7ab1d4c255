// Takes the README's pictures of the window, offscreen, after real loads through
// pairsheet-server: window-options.png with a header row on both tables and an option on,
// window-defaults.png with everything off.
// Usage: window_screenshots FOLDER
#include "app/TForm1.h"
#include "automation/Dispatch.h"
#include "exchange/LoadTable.h"
#include "tests/support/FakeUserInterface.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

using namespace pairsheet;

namespace {

// Each stream is a temporary destroyed at the end of its statement, so both files are flushed and
// closed before a form opens them. "Müller GmbH" and "MUELLER GMBH" differ in case and in ü
// against UE, "Schmid AG" and "schmid ag" in case alone; Meier has no counterpart among the
// customers.
void writeTables(const QDir& folder) {
    std::ofstream(folder.filePath("kunden.csv").toStdString())
        << "Nr;Name;Ort\n1;Müller GmbH;Bern\n2;Schmid AG;Basel\n3;Keller;Chur\n4;Brunner;Zug\n";
    std::ofstream(folder.filePath("auftraege.csv").toStdString())
        << "Auftrag;Kunde;Betrag\nA-17;MUELLER GMBH;1200\nA-18;schmid ag;80\nA-19;Meier;45\n";
}

bool shoot(const QDir& tables, bool withOptions, const QString& picture) {
    test::FakeUserInterface ui;
    ui.openAnswers = {tables.filePath("kunden.csv").toStdString(),
                      tables.filePath("auftraege.csv").toStdString()};
    WindowOptions options;
    options.match.ignoreCase = true;
    options.match.umlauts = true;
    ui.optionAnswers = {OptionsChoice{options}};
    TForm1 form(ui);
    form.show();
    if (withOptions) {
        form.findChild<QPushButton*>("optionsButton")->click();
        form.findChild<QCheckBox*>("header1Check")->click();
        form.findChild<QCheckBox*>("header2Check")->click();
    }
    form.findChild<QPushButton*>("BitBtn1")->click();
    form.findChild<QPushButton*>("BitBtn2")->click();
    // Both spellings pick the same column: "Name" and "Kunde" are each second in their header row,
    // so the run without header rows uses the number 2.
    form.findChild<QLineEdit*>("Edit1")->setText(withOptions ? "Name" : "2");
    form.findChild<QLineEdit*>("Edit2")->setText(withOptions ? "Kunde" : "2");
    form.findChild<QPushButton*>("BitBtn3")->click();
    // Handles pending layout and paint events first, so that the picture shows the finished state.
    QApplication::processEvents();
    for (const std::string& error : ui.errors)
        std::fprintf(stderr, "%s\n", error.c_str());
    // After an error the form is not grabbed and no picture is written; a failed save also returns
    // false.
    return ui.errors.empty() && form.grab().save(picture);
}

} // namespace

int main(int argc, char* argv[]) {
    automation::AutomationRuntime runtime;
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: window_screenshots ORDNER\n");
        return 2;
    }
    registerSpreadsheetServer(PAIRSHEET_BIN_DIR);
    // Deleted with its tables when main returns, after both runs have read them.
    QTemporaryDir folder;
    const QDir tables(folder.path());
    writeTables(tables);
    const QDir pictures(QString::fromLocal8Bit(argv[1]));
    // A failed first picture skips the second. The exit code is then 1, while 2 is kept for a
    // wrong argument count.
    return shoot(tables, true, pictures.filePath("window-options.png")) &&
                   shoot(tables, false, pictures.filePath("window-defaults.png"))
               ? 0
               : 1;
}
