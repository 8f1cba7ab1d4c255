// Fixed by the program's design: TForm1 and its controls' and handlers' names; the rest is ours.
#pragma once

#include "app/BackgroundTask.h"
#include "app/WindowOptions.h"

#include <QList>
#include <QScopeGuard>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pairsheet {

class Bevel;
class GridWindows;
class ResultGrid;
class StatusLabel;
class TableGrid;
class TableGridModel;
template <typename Grid> class GridValueModel;
class TableGridView;
class UserInterface;
class WindowSettings;

// The main window. Its controls carry their designer names as object names. The handlers are
// thin: they read the controls, call the load, match and save routines, and write the outcome
// back. Every handler runs through one error boundary that shows an escaping error in the error
// box and lets the program go on. Loads, matches and saves wait off the GUI thread: the window
// repaints meanwhile, takes no input and can be cancelled with Escape or "Abbrechen".
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(UserInterface& userInterface, QWidget* parent = nullptr);
    ~TForm1() override;

    // Loads fileName as table 1, as "Laden" does once the file is chosen; for a file named on the
    // command line.
    void loadFirstTable(const std::string& fileName);

    // Takes the options and header checks from settings and keeps every change of them there
    // from now on; settings must outlive the window.
    void rememberIn(WindowSettings& settings);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // While work runs, closing asks it to stop and closes the window once it has. A result with
    // rows that has not been saved since its run closes only after the user said "Ja".
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void connectHandlers();
    // Header clicks and file drops on the two input tables.
    void connectTableHandlers(TableGridView* grid, TableGridModel* table, QLabel* status,
                              QLineEdit* columnField);

    // The error boundary of every handler.
    void runHandler(const std::function<void()>& handler);
    // Whether the result grid holds a pair or a rest row.
    bool resultHoldsRows() const;

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void AllExit();
    void BitBtn1Enter();
    void BitBtn2Enter();
    void Edit1Enter();
    void Edit2Enter();
    void BitBtn3Enter();
    void BitBtn4Enter();
    void Edit1KeyPress(int key);
    void Edit2KeyPress(int key);

    // "Vergleichsoptionen…": the dialog, then the button's text and tooltip.
    void chooseOptions();
    void showOptions();
    // Label9's tooltip after a run: the cut text, if any, and the options the run compared with.
    void describeRunOptions(const WindowOptions& options);

    // "Erste Zeile ist Überschrift" of a table: its first data row becomes the grid's column
    // titles, and back.
    void applyHeaderCheck(TableGridModel* table, QLabel* status);
    // Takes the header row of a table about to be shown when its check is on; the titles it
    // took, or nothing.
    std::optional<std::vector<std::string>> takeTitles(TableGrid& grid,
                                                       const TableGridModel* table) const;
    std::optional<std::vector<std::string>>& titlesOf(const TableGridModel* table);
    // The column text runMatch gets for a column field: a title turned into its number.
    std::string columnTextFor(const QLineEdit* field, const TableGridModel* table);

    // The loaded file's name and sheet right of a table's status label; nothing for Label9.
    QLabel* fileLabelOf(const QLabel* status) const;
    void placeFileLabel(const QLabel* status);

    void controlEntered(QWidget* control);
    void controlExited();
    void loadInto(TableGridModel* table, QLabel* status, QLineEdit* columnField);
    void loadFileInto(const std::string& fileName, TableGridModel* table, QLabel* status,
                      QLineEdit* columnField);
    void loadDropped(const QList<QUrl>& urls, TableGridModel* table, QLabel* status,
                     QLineEdit* columnField);
    void checkColumnField(int key, QLineEdit* field, const TableGridModel* table, QWidget* next);
    void showHint(QLabel* hint);
    void hideHint(QLabel* hint);
    void setStatusText(QLabel* status, const std::string& text);

    // Runs work through the background task. A run that takes a while shows phase in status,
    // beside the "Abbrechen" control; status gets its text back when the run ends.
    template <typename Work> auto inBackground(QLabel* status, const char* phase, Work work) {
        beginBackground(status, phase);
        const auto end = qScopeGuard([this] { endBackground(); });
        return task_->run(std::move(work));
    }
    void beginBackground(QLabel* status, const char* phase);
    void endBackground();
    void showPhase();
    QString progressText(std::uint32_t done, std::uint32_t total);

    UserInterface& ui_;
    // The control whose enter handler ran last without its exit handler since.
    QWidget* enteredControl_ = nullptr;

    BackgroundTask* task_;
    // The status label of the running work, its text before the run and the phase it shows.
    QLabel* busyStatus_ = nullptr;
    QString statusBeforeRun_;
    QString busyPhase_;
    QString busyProgress_; // "42 %" or "1200 Zeilen"; empty before the first report
    // The step of the running work, from 1, and its latest report.
    int busyStep_ = 1;
    std::uint64_t busyPercent_ = 0;
    std::uint32_t busyDone_ = 0;
    std::uint32_t busyTotal_ = 0;
    bool phaseShown_ = false;
    bool closeAfterRun_ = false;
    // The result holds rows that have not been saved since its run.
    bool resultUnsaved_ = false;

    TableGridModel* model1_;
    TableGridModel* model2_;
    GridValueModel<ResultGrid>* model3_;
    TableGridModel* model4_;
    TableGridModel* model5_;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    TableGridView* StringGrid1;
    TableGridView* StringGrid2;
    TableGridView* StringGrid3;
    TableGridView* StringGrid4;
    TableGridView* StringGrid5;
    Bevel* Bevel1;
    Bevel* Bevel2;
    Bevel* Bevel3;
    Bevel* Bevel4;
    QPushButton* cancelButton_;

    // The file and sheet each table was loaded from; empty before a load.
    struct LoadedFile {
        std::string fileName;
        std::string sheetName;
    };
    LoadedFile loaded1_;
    LoadedFile loaded2_;
    // What the result on screen was made of, for a save with a sheet per section; nothing after
    // a refused run.
    struct RunRecord;
    std::unique_ptr<RunRecord> lastRun_;

    // The controls beside the specified ones, and what they hold.
    WindowOptions options_;
    WindowSettings* settings_ = nullptr;
    QPushButton* optionsButton_;
    StatusLabel* file1Label_;
    StatusLabel* file2Label_;
    QCheckBox* header1Check_;
    QCheckBox* header2Check_;
    // The titles taken from each table's first data row while its header check is on.
    std::optional<std::vector<std::string>> titles1_;
    std::optional<std::vector<std::string>> titles2_;
    // The grids' windows of their own.
    GridWindows* gridWindows_;
};

} // namespace pairsheet
