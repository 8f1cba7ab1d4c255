#include "app/TForm1.h"

#include "app/Bevel.h"
#include "app/BusyCursor.h"
#include "app/GridWindows.h"
#include "app/Pictures.h"
#include "app/StatusLabel.h"
#include "app/SystemColors.h"
#include "app/TableGridView.h"
#include "app/UserInterface.h"
#include "app/WindowSettings.h"
#include "automation/CallProgress.h"
#include "exchange/LoadTable.h"
#include "exchange/ResultSheets.h"
#include "exchange/SaveSheets.h"
#include "exchange/SaveWorkbook.h"
#include "gridmodel/GridValueModel.h"
#include "gridmodel/TableGridModel.h"
#include "match/ColumnNumber.h"
#include "match/HeaderRow.h"
#include "match/MatchRun.h"
#include "match/ResultGrid.h"
#include "messages/UserMessages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>

namespace pairsheet {

namespace {

constexpr int kLineHeight = 13; // one line of the 11 px window font

const char* const kColumnNotSelectable = "Spalte nicht wählbar";
const char* const kLoadingPhase = "Lade ...";
const char* const kMatchingPhase = "Vergleiche ...";
const char* const kSavingPhase = "Speichere ...";
const char* const kDropRefused = "Bitte genau eine Tabellendatei ablegen.";
const char* const kCloseUnsaved = "Das Ergebnis ist noch nicht gespeichert. Trotzdem beenden?";

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

template <typename Widget>
Widget* place(Widget* widget, const char* name, int x, int y, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, width, height);
    return widget;
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// A hint takes the size of its text from its top-left corner: a wrapped hint its height at its
// width, a single-line hint its width, so a face other than the window font cuts nothing off.
void fitToText(QLabel* label) {
    if (label->wordWrap())
        label->resize(label->width(),
                      std::max(label->height(), label->heightForWidth(label->width())));
    else
        label->resize(label->sizeHint().width(), label->height());
}

bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The focus leaves a control only for the time another window (a box, a dialog, a menu) is
// in front; the control stays the window's active control.
bool isWindowSwitch(const QFocusEvent* event) {
    return event->reason() == Qt::ActiveWindowFocusReason ||
           event->reason() == Qt::PopupFocusReason;
}

// Whether a column field's text names a column of a table with columnCount columns, counted
// from 1. Throws ConversionError when the text is not an integer.
bool isSelectableColumn(std::string_view text, int columnCount) {
    const std::int32_t column = parseIntegerText(text);
    return column >= 1 && column <= columnCount;
}

// The fixed row of a table with a header row: "3 Ort" for a column titled "Ort", "Spalte 3" for
// one without a title.
void labelColumns(TableGrid& table, const std::vector<std::string>& titles) {
    for (int c = 0; c < table.columnCount(); ++c) {
        const std::string number = std::to_string(c + 1);
        const std::string& title = titles[static_cast<std::size_t>(c)];
        table.setCell(c, 0, title.empty() ? "Spalte " + number : number + " " + title);
    }
}

void labelColumnsPlainly(TableGrid& table) {
    labelColumns(table, std::vector<std::string>(static_cast<std::size_t>(table.columnCount())));
}

} // namespace

TForm1::TForm1(UserInterface& userInterface, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      ui_(userInterface) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(toQString(kApplicationTitle));
    setFixedSize(558, 387);
    move(220, 118);
    setFont(windowFont(11));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, buttonFaceColor());
    setPalette(palette);
    setAutoFillBackground(true);

    task_ = new BackgroundTask(this);
    createControls();
    connectHandlers();
    BitBtn1->setFocus();
}

struct TForm1::RunRecord {
    RunFacts facts;
    // The header texts of each table's sections: its titles, or "Spalte 1", ...
    std::vector<std::string> names1;
    std::vector<std::string> names2;
};

TForm1::~TForm1() = default;

void TForm1::createControls() {
    model1_ = new TableGridModel(this);
    model2_ = new TableGridModel(this);
    model3_ = new GridValueModel<ResultGrid>(this);
    model4_ = new TableGridModel(this);
    model5_ = new TableGridModel(this);

    QFont hintFont = font();
    hintFont.setBold(true);
    // The two-line hints wrap; the others are one line.
    const auto hint = [&](const char* name, const char* text, int x, int y, int w, int h) {
        auto* label = place(new QLabel(QString::fromUtf8(text), this), name, x, y, w, h);
        label->setFont(hintFont);
        label->setWordWrap(h > kLineHeight);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setTextColor(label, buttonFaceColor());
        fitToText(label);
        return label;
    };
    const auto status = [&](const char* name, const char* text, int x, int y, int w, int h) {
        auto* label = place(new StatusLabel(QString::fromUtf8(text), this), name, x, y, w, h);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setTextColor(label, inactiveCaptionColor());
        fitStatusLabel(label);
        return label;
    };
    const auto button = [&](const char* name, const char* text, const QPixmap& picture, int y) {
        auto* bitBtn = place(new QPushButton(QIcon(picture), QString::fromUtf8(text), this), name,
                             8, y, 100, 25);
        bitBtn->setIconSize(QSize(16, 16));
        bitBtn->setAutoDefault(false);
        bitBtn->installEventFilter(this);
        return bitBtn;
    };
    const auto edit = [&](const char* name, int y) {
        auto* field = place(new QLineEdit(this), name, 119, y, 39, 21);
        field->installEventFilter(this);
        return field;
    };
    const auto grid = [&](GridCellsModel* model, const char* name, int x, int y, int w, int h) {
        return place(new TableGridView(model, this), name, x, y, w, h);
    };

    Label3 = hint("Label3", "Erste Exceltabelle laden", 8, 8, 103, 26);
    BitBtn1 = button("BitBtn1", "Laden", openFolderPicture(), 56);
    StringGrid1 = grid(model1_, "StringGrid1", 119, 6, 435, 75);
    Label1 = status("Label1", "0 Zeilen, 0 Spalten", 120, 85, 89, 13);
    Bevel1 = place(new Bevel(this), "Bevel1", 1, 101, 557, 6);
    Label6 = hint("Label6", "Spalte auswählen", 8, 110, 101, 13);
    Edit1 = edit("Edit1", 108);
    Bevel2 = place(new Bevel(this), "Bevel2", 1, 134, 557, 6);
    Label5 = hint("Label5", "Zweite Exceltabelle laden", 8, 149, 105, 26);
    StringGrid2 = grid(model2_, "StringGrid2", 119, 147, 435, 75);
    BitBtn2 = button("BitBtn2", "Laden", openFolderPicture(), 197);
    Label2 = status("Label2", "0 Zeilen, 0 Spalten", 120, 226, 89, 13);
    Bevel3 = place(new Bevel(this), "Bevel3", 1, 242, 557, 6);
    Label7 = hint("Label7", "Spalte auswählen", 8, 251, 101, 13);
    Edit2 = edit("Edit2", 249);
    Bevel4 = place(new Bevel(this), "Bevel4", 1, 275, 557, 6);
    Label8 = hint("Label8", "Abgleich starten", 8, 290, 93, 13);
    StringGrid3 = grid(model3_, "StringGrid3", 119, 288, 435, 75);
    BitBtn3 = button("BitBtn3", "Starten", pennantPicture(), 310);
    BitBtn4 = button("BitBtn4", "Speichern", floppyPicture(), 338);
    BitBtn4->setEnabled(false);
    Label9 = status("Label9",
                    "0 Übereinstimmungen, 0 Zeilen Rest in Tabelle 1, 0 Zeilen Rest in Tabelle 2",
                    120, 367, 356, 13);
    StringGrid4 = grid(model4_, "StringGrid4", 469, 8, 84, 71);
    StringGrid5 = grid(model5_, "StringGrid5", 469, 147, 84, 71);
    // Shown beside the status label of running work only, at the right end of its line.
    cancelButton_ =
        place(new QPushButton(QStringLiteral("Abbrechen"), this), "cancelButton", 480, 0, 74, 19);
    cancelButton_->setFocusPolicy(Qt::NoFocus);
    cancelButton_->hide();
    // The options sit in the free room right of the column fields. They stay out of the steps'
    // Tab order and take no focus, so the step hints follow the steps alone.
    optionsButton_ = place(new QPushButton(this), "optionsButton", 434, 248, 120, 23);
    optionsButton_->setFocusPolicy(Qt::NoFocus);
    optionsButton_->setAutoDefault(false);
    showOptions();
    const auto headerCheck = [this](const char* name, int y) {
        auto* check = place(new QCheckBox(QStringLiteral("Erste Zeile ist Überschrift"), this),
                            name, 166, y, 165, 17);
        check->setFocusPolicy(Qt::NoFocus);
        return check;
    };
    const auto fileLabel = [&](const char* name, const QLabel* status) {
        auto* label = place(new StatusLabel(this), name, status->x(), status->y(), 0, 13);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setElideMode(Qt::ElideMiddle);
        setTextColor(label, inactiveCaptionColor());
        label->hide();
        return label;
    };
    file1Label_ = fileLabel("file1Label", Label1);
    file2Label_ = fileLabel("file2Label", Label2);
    header1Check_ = headerCheck("header1Check", 110);
    header2Check_ = headerCheck("header2Check", 251);

    const QFont smallGridFont = windowFont(8);
    StringGrid1->setFont(smallGridFont);
    StringGrid2->setFont(smallGridFont);
    StringGrid2->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid3->setSelectionMode(QAbstractItemView::ContiguousSelection);
    for (TableGridView* marks : {StringGrid4, StringGrid5}) {
        marks->setFocusPolicy(Qt::NoFocus);
        marks->hide();
    }

    // The steps from top to bottom; disabled controls (BitBtn4 before the first match) are
    // skipped, and Tab from the last one wraps round to BitBtn1.
    setTabOrder(BitBtn1, Edit1);
    setTabOrder(Edit1, BitBtn2);
    setTabOrder(BitBtn2, Edit2);
    setTabOrder(Edit2, BitBtn3);
    setTabOrder(BitBtn3, BitBtn4);

    // BitBtn1 has the focus when the window opens, so its hint shows from the start.
    enteredControl_ = BitBtn1;
    showHint(Label3);
}

void TForm1::connectHandlers() {
    const auto onClick = [this](QPushButton* button, void (TForm1::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    onClick(BitBtn1, &TForm1::BitBtn1Click);
    onClick(BitBtn2, &TForm1::BitBtn2Click);
    onClick(BitBtn3, &TForm1::BitBtn3Click);
    onClick(BitBtn4, &TForm1::BitBtn4Click);
    onClick(optionsButton_, &TForm1::chooseOptions);
    connect(cancelButton_, &QPushButton::clicked, task_, &BackgroundTask::cancel);
    task_->letThrough(cancelButton_);
    connect(task_, &BackgroundTask::slow, this, [this] {
        phaseShown_ = true;
        showPhase();
    });
    connect(task_, &BackgroundTask::progressed, this,
            [this](std::uint32_t done, std::uint32_t total) {
                // A progress that arrives after its run has ended is dropped.
                if (!busyStatus_)
                    return;
                busyProgress_ = progressText(done, total);
                if (phaseShown_)
                    showPhase();
            });
    connect(header1Check_, &QCheckBox::toggled, this, [this](bool on) {
        if (settings_)
            settings_->setHeaderRow(1, on);
        runHandler([this] { applyHeaderCheck(model1_, Label1); });
    });
    connect(header2Check_, &QCheckBox::toggled, this, [this](bool on) {
        if (settings_)
            settings_->setHeaderRow(2, on);
        runHandler([this] { applyHeaderCheck(model2_, Label2); });
    });
    connectTableHandlers(StringGrid1, model1_, Label1, Edit1);
    connectTableHandlers(StringGrid2, model2_, Label2, Edit2);
    gridWindows_ = new GridWindows(this);
    gridWindows_->offer(StringGrid1, QStringLiteral("Tabelle 1"));
    gridWindows_->offer(StringGrid2, QStringLiteral("Tabelle 2"));
    gridWindows_->offerResult(StringGrid3, model3_, StringGrid1, StringGrid2);
}

void TForm1::connectTableHandlers(TableGridView* grid, TableGridModel* table, QLabel* status,
                                  QLineEdit* columnField) {
    grid->pickColumnsByHeaderClick();
    connect(grid, &TableGridView::columnPicked, this, [columnField](int column) {
        columnField->setText(QString::number(column + 1));
        columnField->setFocus();
    });
    grid->acceptFileDrops();
    // The load starts once the drop has ended, so the drag source is not kept waiting.
    connect(
        grid, &TableGridView::filesDropped, this,
        [=, this](const QList<QUrl>& urls) {
            runHandler([=, this] { loadDropped(urls, table, status, columnField); });
        },
        Qt::QueuedConnection);
}

void TForm1::runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const WorkCancelled&) {
        // The user stopped the work; the state is as it was before, and there is nothing to say.
    } catch (const std::exception& error) {
        ui_.showError(errorBoxText(error.what()));
    }
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        close();
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (task_->isRunning()) {
        closeAfterRun_ = true;
        task_->cancel();
        event->ignore();
        return;
    }
    if (resultUnsaved_ && !ui_.askYesNo(kCloseUnsaved)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool TForm1::resultHoldsRows() const {
    return static_cast<std::uint64_t>(model3_->grid().rowCount()) > ResultGrid::rowCountFor(0, 0);
}

void TForm1::beginBackground(QLabel* status, const char* phase) {
    busyStatus_ = status;
    statusBeforeRun_ = status->text();
    busyPhase_ = QString::fromUtf8(phase);
    busyProgress_.clear();
    busyStep_ = 1;
    busyPercent_ = 0;
    busyDone_ = 0;
    busyTotal_ = 0;
    phaseShown_ = false;
    cancelButton_->move(cancelButton_->x(), status->y() - 3);
    cancelButton_->show();
    // The phase and "Abbrechen" take the line meanwhile.
    if (QLabel* fileLabel = fileLabelOf(status))
        fileLabel->hide();
}

// A work may run through several steps, each counting from its start again (a load reads the
// file, then fills the table). A count that goes back, or counts otherwise, starts the next
// step, named in the text, so the shown progress only moves forward.
QString TForm1::progressText(std::uint32_t done, std::uint32_t total) {
    const std::uint64_t percent = total > 0 ? std::uint64_t{done} * 100 / total : 0;
    const bool sameKind = (total > 0) == (busyTotal_ > 0);
    const bool wentBack = total > 0 ? percent < busyPercent_ : done < busyDone_;
    if (!busyProgress_.isEmpty() && (!sameKind || wentBack))
        ++busyStep_;
    busyPercent_ = percent;
    busyDone_ = done;
    busyTotal_ = total;
    const QString count =
        total > 0 ? QStringLiteral("%1 %").arg(percent) : QStringLiteral("%1 Zeilen").arg(done);
    return busyStep_ > 1 ? QStringLiteral("Schritt %1: %2").arg(busyStep_).arg(count) : count;
}

void TForm1::showPhase() {
    busyStatus_->setText(busyProgress_.isEmpty() ? busyPhase_ : busyPhase_ + ' ' + busyProgress_);
    fitStatusLabel(busyStatus_);
}

void TForm1::endBackground() {
    cancelButton_->hide();
    busyStatus_->setText(statusBeforeRun_);
    fitStatusLabel(busyStatus_);
    placeFileLabel(busyStatus_);
    busyStatus_ = nullptr;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusOut:
        if (!isWindowSwitch(static_cast<QFocusEvent*>(event)))
            controlExited();
        break;
    case QEvent::FocusIn:
        controlEntered(static_cast<QWidget*>(watched));
        break;
    case QEvent::KeyPress: {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (watched == Edit1) {
            runHandler([this, keyEvent] { Edit1KeyPress(keyEvent->key()); });
        } else if (watched == Edit2) {
            runHandler([this, keyEvent] { Edit2KeyPress(keyEvent->key()); });
        } else if (isEnterKey(keyEvent->key())) {
            // Enter on a focused button clicks it, as Space does.
            if (!keyEvent->isAutoRepeat())
                static_cast<QPushButton*>(watched)->click();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The enter and exit handlers follow the window's active control, not Qt's keyboard focus: a box
// that opens and closes in front of the window leaves the hints alone, while a control that got
// the focus when the window was inactive is entered once the window is active again.
void TForm1::controlEntered(QWidget* control) {
    if (control == enteredControl_)
        return;
    if (enteredControl_)
        controlExited();
    enteredControl_ = control;
    if (control == BitBtn1)
        runHandler([this] { BitBtn1Enter(); });
    else if (control == BitBtn2)
        runHandler([this] { BitBtn2Enter(); });
    else if (control == Edit1)
        runHandler([this] { Edit1Enter(); });
    else if (control == Edit2)
        runHandler([this] { Edit2Enter(); });
    else if (control == BitBtn3)
        runHandler([this] { BitBtn3Enter(); });
    else if (control == BitBtn4)
        runHandler([this] { BitBtn4Enter(); });
}

void TForm1::controlExited() {
    enteredControl_ = nullptr;
    runHandler([this] { AllExit(); });
}

void TForm1::BitBtn1Click() {
    loadInto(model1_, Label1, Edit1);
}

void TForm1::BitBtn2Click() {
    loadInto(model2_, Label2, Edit2);
}

void TForm1::loadFirstTable(const std::string& fileName) {
    runHandler([this, &fileName] { loadFileInto(fileName, model1_, Label1, Edit1); });
}

void TForm1::loadInto(TableGridModel* table, QLabel* status, QLineEdit* columnField) {
    const std::optional<std::string> fileName = ui_.openFileName();
    if (fileName)
        loadFileInto(*fileName, table, status, columnField);
}

// The table on screen is replaced only by a complete load; a failed one leaves it as it was.
void TForm1::loadFileInto(const std::string& fileName, TableGridModel* table, QLabel* status,
                          QLineEdit* columnField) {
    TableGrid loaded;
    std::string note;
    std::string sheetName;
    {
        BusyCursor busy;
        const LoadOptions options{options_.errorValuesAsText};
        loaded = inBackground(status, kLoadingPhase, [&fileName, &note, &options, &sheetName] {
            TableGrid table = loadTable(fileName, std::nullopt, options, &note, &sheetName);
            BackgroundTask::stopIfCancelled();
            return table;
        });
    }
    std::optional<std::vector<std::string>> titles = takeTitles(loaded, table);
    table->replace(std::move(loaded));
    titlesOf(table) = std::move(titles);
    (table == model1_ ? loaded1_ : loaded2_) = {fileName, sheetName};
    columnField->setFocus();
    setStatusText(status, tableStatusText(table->grid()));
    const QFileInfo file(QString::fromStdString(fileName));
    gridWindows_->setDetail(table, file.fileName());
    QString tooltip = QStringLiteral("%1\n%2").arg(file.fileName(), file.absolutePath());
    if (!note.empty())
        tooltip += QStringLiteral("\n") + QString::fromStdString(note);
    status->setToolTip(tooltip);
    QLabel* fileLabel = fileLabelOf(status);
    fileLabel->setText(
        QStringLiteral("%1 · Blatt „%2“").arg(file.fileName(), toQString(sheetName)));
    fileLabel->setToolTip(file.absoluteFilePath());
    placeFileLabel(status);
}

// One local file or nothing: a folder, several files or a web address cannot be a table.
void TForm1::loadDropped(const QList<QUrl>& urls, TableGridModel* table, QLabel* status,
                         QLineEdit* columnField) {
    if (urls.size() != 1 || !urls.front().isLocalFile() ||
        QFileInfo(urls.front().toLocalFile()).isDir()) {
        ui_.showMessage(kDropRefused);
        return;
    }
    loadFileInto(urls.front().toLocalFile().toStdString(), table, status, columnField);
}

void TForm1::BitBtn3Click() {
    // A disabled button leaves the focus with the window. Qt would hand it to the next button
    // instead and show that button's step hint during the run.
    if (focusWidget() == BitBtn3)
        BitBtn3->clearFocus();
    BitBtn3->setEnabled(false);
    const auto enableAgain = qScopeGuard([this] { BitBtn3->setEnabled(true); });

    const std::time_t startedAt = std::time(nullptr);
    const WindowOptions options = options_;
    const std::string column1 = columnTextFor(Edit1, model1_);
    const std::string column2 = columnTextFor(Edit2, model2_);
    const std::vector<std::string> titles1 = titles1_.value_or(std::vector<std::string>());
    const std::vector<std::string> titles2 = titles2_.value_or(std::vector<std::string>());
    // The result refers to the tables as they are now; a later "Laden" leaves it as it is.
    const std::shared_ptr<const TableGrid> table1 = model1_->snapshot();
    const std::shared_ptr<const TableGrid> table2 = model2_->snapshot();
    // The run works on copies of the result and marks, which take the place of the grids on
    // screen once it has ended; a cancelled run stops at its next checkpoint and leaves the
    // grids on screen untouched.
    struct MatchWork {
        ResultGrid result;
        TableGrid marks1, marks2;
        std::optional<MatchRunResult> run;
        std::exception_ptr failure;
    };
    const MatchCheckpoint checkpoint = [](std::uint64_t done, std::uint64_t total) {
        BackgroundTask::stopIfCancelled();
        automation::reportProgress(
            {static_cast<std::uint32_t>(done), static_cast<std::uint32_t>(total)});
    };
    MatchWork work;
    {
        BusyCursor busy;
        work = inBackground(Label9, kMatchingPhase, [&] {
            MatchWork copies{model3_->grid(), model4_->grid(), model5_->grid(), {}, {}};
            try {
                copies.run =
                    runMatch(table1, column1, table2, column2, copies.result, copies.marks1,
                             copies.marks2, defaultMemoryBudget(), options.match, checkpoint);
            } catch (...) {
                copies.failure = std::current_exception();
            }
            // The section titles carry the tables' column titles, as in pairsheet-match --header.
            if (copies.run && copies.run->outcome == MatchOutcome::Done &&
                (!titles1.empty() || !titles2.empty()))
                copies.result.labelSections(titles1, titles2);
            BackgroundTask::stopIfCancelled();
            return copies;
        });
    }
    // The work may have passed its last check just before the cancel came: its result is
    // dropped all the same.
    if (task_->wasCancelled())
        throw WorkCancelled();
    model3_->replace(std::move(work.result));
    model4_->replace(std::move(work.marks1));
    model5_->replace(std::move(work.marks2));
    // A refused run leaves the title rows only: nothing is left to lose.
    if (!resultHoldsRows())
        resultUnsaved_ = false;
    lastRun_.reset();
    if (work.failure)
        std::rethrow_exception(work.failure);
    const std::optional<MatchRunResult>& run = work.run;

    switch (run->outcome) {
    case MatchOutcome::Column1Refused:
        ui_.showMessage(std::string(kColumnNotSelected));
        Edit1->setFocus();
        return;
    case MatchOutcome::Column2Refused:
        ui_.showMessage(std::string(kColumnNotSelected));
        Edit2->setFocus();
        return;
    case MatchOutcome::Done:
        break;
    }
    lastRun_ = std::make_unique<RunRecord>();
    lastRun_->facts = {
        run->counts,
        {loaded1_.fileName, loaded1_.sheetName, parseIntegerText(column1), titles1_.has_value()},
        {loaded2_.fileName, loaded2_.sheetName, parseIntegerText(column2), titles2_.has_value()},
        options.match,
        {}};
    localtime_r(&startedAt, &lastRun_->facts.startedAt);
    lastRun_->names1 = titles1_ ? titles1 : columnNames(*table1);
    lastRun_->names2 = titles2_ ? titles2 : columnNames(*table2);
    BitBtn3->setEnabled(true);
    BitBtn4->setEnabled(true);
    resultUnsaved_ = resultHoldsRows();
    setStatusText(Label9, resultStatusText(run->counts));
    describeRunOptions(options);
    gridWindows_->setDetail(model3_,
                            QStringLiteral("%1 Übereinstimmungen").arg(run->counts.matches));
    BitBtn4->setFocus();
}

void TForm1::BitBtn4Click() {
    showHint(Label8);
    const std::optional<std::string> fileName = ui_.saveFileName();
    if (!fileName)
        return;
    // A refused run leaves no sections to put on sheets of their own: its title rows go on one.
    const RunRecord* sheets = ui_.sheetPerSectionChosen() ? lastRun_.get() : nullptr;
    bool saved = false;
    {
        BusyCursor busy;
        saved = inBackground(Label9, kSavingPhase, [this, &fileName, sheets] {
            if (sheets)
                return SaveSheetsToWorkbook(resultSheets(model3_->grid(), sheets->facts.counts,
                                                         sheets->names1, sheets->names2,
                                                         summaryRows(sheets->facts)),
                                            *fileName);
            return SaveGridToWorkbook(model3_->grid(), std::string(kApplicationTitle), *fileName);
        });
    }
    if (!saved)
        return;
    resultUnsaved_ = false;
    ui_.showMessage(std::string(kSaveSucceeded));
}

void TForm1::applyHeaderCheck(TableGridModel* table, QLabel* status) {
    std::optional<std::vector<std::string>>& titles = titlesOf(table);
    const bool wanted = (table == model1_ ? header1Check_ : header2Check_)->isChecked();
    if (wanted == titles.has_value())
        return;
    TableGrid grid = table->grid();
    std::optional<std::vector<std::string>> taken = takeTitles(grid, table);
    if (!wanted) {
        giveHeaderRowBack(grid, *titles);
        labelColumnsPlainly(grid);
    } else if (!taken) {
        return; // a table without data rows has no header row to take
    }
    table->replace(std::move(grid));
    titles = std::move(taken);
    setStatusText(status, tableStatusText(table->grid()));
}

std::optional<std::vector<std::string>> TForm1::takeTitles(TableGrid& grid,
                                                           const TableGridModel* table) const {
    if (!(table == model1_ ? header1Check_ : header2Check_)->isChecked() || grid.rowCount() < 2)
        return std::nullopt;
    std::vector<std::string> titles = takeHeaderRow(grid);
    labelColumns(grid, titles);
    return titles;
}

std::optional<std::vector<std::string>>& TForm1::titlesOf(const TableGridModel* table) {
    return table == model1_ ? titles1_ : titles2_;
}

std::string TForm1::columnTextFor(const QLineEdit* field, const TableGridModel* table) {
    const std::string text = field->text().toStdString();
    const std::optional<std::vector<std::string>>& titles = titlesOf(table);
    // An empty field is refused by the run and by the Enter check as without titles.
    if (!titles || text.empty())
        return text;
    return columnTextOfTitle(text, *titles, table == model1_ ? 1 : 2);
}

void TForm1::rememberIn(WindowSettings& settings) {
    settings_ = &settings;
    options_ = settings.options();
    showOptions();
    header1Check_->setChecked(settings.headerRow(1));
    header2Check_->setChecked(settings.headerRow(2));
}

void TForm1::chooseOptions() {
    const std::optional<OptionsChoice> choice = ui_.chooseOptions(options_);
    if (!choice)
        return;
    options_ = choice->options;
    showOptions();
    if (choice->defaultsRestored) {
        header1Check_->setChecked(false);
        header2Check_->setChecked(false);
    }
    if (!settings_)
        return;
    if (choice->defaultsRestored)
        settings_->clear();
    if (!(options_ == WindowOptions{}) || !choice->defaultsRestored)
        settings_->setOptions(options_);
}

void TForm1::showOptions() {
    const QStringList active = activeOptionNames(options_);
    optionsButton_->setText(active.isEmpty()
                                ? QStringLiteral("Vergleichsoptionen…")
                                : QStringLiteral("Vergleichsoptionen (%1)…").arg(active.size()));
    optionsButton_->setToolTip(active.join('\n'));
}

void TForm1::describeRunOptions(const WindowOptions& options) {
    const bool cut = Label9->width() < Label9->sizeHint().width();
    QStringList lines;
    if (cut)
        lines << Label9->text();
    const QStringList active = activeOptionNames(WindowOptions{options.match});
    if (!active.isEmpty())
        lines << QStringLiteral("Verglichen mit: %1").arg(active.join(QStringLiteral(", ")));
    Label9->setToolTip(lines.join('\n'));
}

void TForm1::AllExit() {
    for (QLabel* hint : {Label3, Label6, Label5, Label7, Label8})
        hideHint(hint);
}

void TForm1::BitBtn1Enter() {
    showHint(Label3);
}

void TForm1::BitBtn2Enter() {
    showHint(Label5);
}

void TForm1::Edit1Enter() {
    showHint(Label6);
}

void TForm1::Edit2Enter() {
    showHint(Label7);
}

void TForm1::BitBtn3Enter() {
    Label8->setText(QStringLiteral("Abgleich starten"));
    fitToText(Label8);
    showHint(Label8);
}

void TForm1::BitBtn4Enter() {
    Label8->setText(QStringLiteral("Daten speichern"));
    fitToText(Label8);
    showHint(Label8);
}

void TForm1::Edit1KeyPress(int key) {
    checkColumnField(key, Edit1, model1_, BitBtn2);
}

void TForm1::Edit2KeyPress(int key) {
    checkColumnField(key, Edit2, model2_, BitBtn3);
}

void TForm1::checkColumnField(int key, QLineEdit* field, const TableGridModel* table,
                              QWidget* next) {
    if (!isEnterKey(key))
        return;
    std::string column;
    try {
        column = columnTextFor(field, table);
    } catch (const ColumnNameError& error) {
        // A title that is not there: the message lists the ones there are.
        ui_.showMessage(error.what());
        field->setFocus();
        return;
    }
    if (!isSelectableColumn(column, table->grid().columnCount())) {
        ui_.showMessage(kColumnNotSelectable);
        field->setFocus();
        return;
    }
    next->setFocus();
}

void TForm1::showHint(QLabel* hint) {
    setTextColor(hint, windowTextColor());
}

void TForm1::hideHint(QLabel* hint) {
    setTextColor(hint, buttonFaceColor());
}

void TForm1::setStatusText(QLabel* status, const std::string& text) {
    status->setText(toQString(text));
    fitStatusLabel(status);
    placeFileLabel(status);
}

QLabel* TForm1::fileLabelOf(const QLabel* status) const {
    if (status == Label1)
        return file1Label_;
    if (status == Label2)
        return file2Label_;
    return nullptr;
}

// The file's name takes the rest of the status line, a gap right of the status text; it shows
// once a file is loaded.
void TForm1::placeFileLabel(const QLabel* status) {
    QLabel* fileLabel = fileLabelOf(status);
    if (!fileLabel)
        return;
    constexpr int kGap = 12;
    constexpr int kRightEdge = 554;
    const int x = status->geometry().right() + 1 + kGap;
    fileLabel->setGeometry(x, status->y(), std::max(0, kRightEdge - x), status->height());
    fileLabel->setVisible(!fileLabel->text().isEmpty());
}

} // namespace pairsheet
