// "Starten" in the real window: both tables are loaded by "Laden" through pairsheet-server, as the
// user would, then the "Starten" handler runs to its end and the window paints the result's first
// screen. Prints the processor time (user + system, the match's worker thread included) of the
// handler and of the paint, and the peak memory of the process before and after.
//
//   starten_bench TABLE1 COLUMN1 TABLE2 COLUMN2
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise; pairsheet-server is taken from the
// program's own folder.
#include "app/TForm1.h"
#include "app/UserInterface.h"
#include "automation/Dispatch.h"
#include "bench/support/PeakMemory.h"
#include "exchange/LoadTable.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>

namespace {

using pairsheet::bench::cpuSeconds;
using pairsheet::bench::peakRssMegabytes;

// Answers the open dialogs with the tables in turn; any box the window shows is printed, since
// the run should show none but the counts.
class TableDialogs : public pairsheet::UserInterface {
public:
    explicit TableDialogs(std::deque<std::string> files) : files_(std::move(files)) {}

    std::optional<std::string> openFileName() override {
        if (files_.empty())
            return std::nullopt;
        std::string file = files_.front();
        files_.pop_front();
        return file;
    }
    std::optional<std::string> saveFileName() override { return std::nullopt; }
    void showMessage(const std::string& text) override {
        std::fprintf(stderr, "Meldung: %s\n", text.c_str());
    }
    void showError(const std::string& text) override {
        std::fprintf(stderr, "Fehler: %s\n", text.c_str());
        failed = true;
    }
    bool askYesNo(const std::string& question) override {
        std::fprintf(stderr, "Frage: %s\n", question.c_str());
        return true;
    }

    bool failed = false;

private:
    std::deque<std::string> files_;
};

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 5) {
        std::fprintf(stderr, "Aufruf: starten_bench TABELLE1 SPALTE1 TABELLE2 SPALTE2\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    pairsheet::automation::AutomationRuntime automation;
    QApplication application(argc, argv);
    pairsheet::registerSpreadsheetServer(
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()));

    TableDialogs dialogs({argv[1], argv[3]});
    pairsheet::TForm1 form(dialogs);
    form.show();
    QCoreApplication::processEvents();
    const auto control = [&form](const char* name) { return form.findChild<QWidget*>(name); };
    static_cast<QPushButton*>(control("BitBtn1"))->click();
    static_cast<QLineEdit*>(control("Edit1"))->setText(QString::fromLocal8Bit(argv[2]));
    static_cast<QPushButton*>(control("BitBtn2"))->click();
    static_cast<QLineEdit*>(control("Edit2"))->setText(QString::fromLocal8Bit(argv[4]));
    QCoreApplication::processEvents();
    form.repaint();
    if (dialogs.failed)
        return 1;
    const double peakLoaded = peakRssMegabytes();

    const double beforeStarten = cpuSeconds(RUSAGE_SELF);
    static_cast<QPushButton*>(control("BitBtn3"))->click();
    const double afterStarten = cpuSeconds(RUSAGE_SELF);
    // The layout and paint the handler's changes asked for, then the whole window painted.
    QCoreApplication::processEvents();
    form.repaint();
    const double afterPaint = cpuSeconds(RUSAGE_SELF);

    std::printf("%s\n", static_cast<QLabel*>(control("Label9"))->text().toUtf8().constData());
    std::printf(
        "Starten %.2f s CPU, first screen %.1f ms CPU; peak %.0f MB loaded, %.0f MB after\n",
        afterStarten - beforeStarten, (afterPaint - afterStarten) * 1000, peakLoaded,
        peakRssMegabytes());
    return dialogs.failed ? 1 : 0;
}
