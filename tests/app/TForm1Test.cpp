/*
 * Drives the main window as a user would, with clicks, keys, drags and drops, and compares what
 * its grids, labels, fields, buttons and dialogs then show. A recording server stands in for the
 * spreadsheet program and a fake user interface for the dialogs, so a test sets their answers
 * first, acts, and then reads the window, the server's log and the messages. Work started by a
 * button runs on a worker thread, but the click returns only when it has ended. Checks made during
 * the work therefore sit in handlers of the background task's signals, with the server held inside
 * a call where the moment matters. Each test starts from a new server and a new window.
 */
#include "app/TForm1.h"
#include "app/BackgroundTask.h"
#include "app/GridWindow.h"
#include "app/StatusLabel.h"
#include "app/SystemColors.h"
#include "app/TableGridView.h"
#include "automation/CallProgress.h"
#include "automation/Dispatch.h"
#include "gridmodel/TableGridModel.h"
#include "match/MarkColumn.h"
#include "tests/support/FakeUserInterface.h"
#include "tests/support/GridDump.h"
#include "tests/support/MatchFixtures.h"
#include "tests/support/PaintCounter.h"
#include "tests/support/RecordingServer.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <memory>
#include <semaphore>
#include <utility>

using namespace pairsheet;
using pairsheet::test::dumpBlock;
using pairsheet::test::dumpGrid;
using pairsheet::test::FakeUserInterface;
using pairsheet::test::loadedTable;
using pairsheet::test::makeGrid;

namespace {

// Object names of the labels that serve as hints. visibleHints() lists them in this order, so a
// test expecting more than one visible hint has to name them in the same order.
const char* const kHints[] = {"Label3", "Label6", "Label5", "Label7", "Label8"};

// Matches a whole log line, arguments included, unlike HeldCall, which needs only the beginning of
// one.
bool contains(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

// Holds the recording server inside the first call whose log line starts with prefix, on the
// worker thread, until the test lets it go on; there the call first runs whenReached.
class HeldCall {
public:
    // Takes over the script's duringCall hook at construction, so it has to be created before the
    // click that starts the work. The hook captures this object's address, which is why the object
    // can be neither copied nor moved.
    HeldCall(test::RecordingScript& script, std::string prefix,
             std::function<void()> whenReached = {})
        : script_(script) {
        script.duringCall = [this, prefix = std::move(prefix),
                             whenReached = std::move(whenReached)](const std::string& line) {
            // Only the first matching call is held. Later calls with the same prefix run through,
            // otherwise they would wait for a second release() that no test gives.
            if (held_ || !line.starts_with(prefix))
                return;
            held_ = true;
            // Runs before the test is woken, so whatever whenReached does has already happened
            // when waitUntilReached() returns.
            if (whenReached)
                whenReached();
            // First tell the test, then wait for it. The other way round both threads would wait
            // for each other, since the test calls release() only after waitUntilReached() has
            // returned.
            reached_.release();
            released_.acquire();
        };
    }
    // Takes the hook out of the script because it refers to this object. The work has to be over
    // by then, which holds in these tests because the click returns after the run.
    ~HeldCall() { script_.duringCall = nullptr; }
    HeldCall(const HeldCall&) = delete;
    HeldCall& operator=(const HeldCall&) = delete;

    // Blocks the calling thread without running its event loop, so nothing is painted or delivered
    // to that thread until the call is reached.
    void waitUntilReached() { reached_.acquire(); }
    // Call it once per hold: a binary semaphore can count no higher than one. A release that comes
    // before the worker waits isn't lost, the worker then passes straight through.
    void release() { released_.release(); }

private:
    // Refers to the server's own script, so the server has to outlive the hold.
    test::RecordingScript& script_;
    // Used only inside the hook; the test thread learns of the hold through reached_ instead of
    // reading this flag.
    bool held_ = false;
    // Both semaphores start at zero, so whichever side comes first waits for the other.
    std::binary_semaphore reached_{0};
    std::binary_semaphore released_{0};
};

} // namespace

// QtTest runs each private slot as a test, calling init() before it and cleanup() after it, and
// repeats all three for each row that the slot of the same name ending in _data adds. A new test
// with rows therefore needs both slots, and can't rely on anything an earlier row left in the
// window.
class TForm1Test : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, not just for one test. Declared first, so it is made
    // before the server and window and destroyed after them.
    automation::AutomationRuntime runtime;
    // The window is built on this very object, so answers set after init() still reach it. It is
    // declared before form and thus outlives it.
    FakeUserInterface ui;
    std::unique_ptr<test::RecordingServer> server;
    std::unique_ptr<TForm1> form;
    // Watch the models of the current window, so they have to go before the window does.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;

    // Finds a control by object name and type anywhere below the window. A missing one ends the
    // whole test program through qFatal, so callers use the pointer without checking it.
    template <typename T> T* control(const char* name) {
        T* widget = form->findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QLabel* label(const char* name) { return control<QLabel>(name); }
    QPushButton* button(const char* name) { return control<QPushButton>(name); }
    QLineEdit* edit(const char* name) { return control<QLineEdit>(name); }
    GridCellsModel* model(const char* gridName) {
        return control<TableGridView>(gridName)->gridModel();
    }
    // The model of a table or mark grid, whose grid the test may replace.
    TableGridModel* tableModel(const char* gridName) {
        // The cast isn't checked at run time, so the name has to belong to a grid whose model
        // really is a TableGridModel. The tests use it for StringGrid1, 2, 4 and 5; the result in
        // StringGrid3 is only read through model() and grid().
        return static_cast<TableGridModel*>(model(gridName));
    }
    // Gives a reference into the live model. To compare before and after, keep a dump of it rather
    // than the reference.
    const GridCells& grid(const char* gridName) { return model(gridName)->grid(); }
    // Like grid(), but with the concrete type that readMark() takes.
    const TableGrid& marks(const char* gridName) { return tableModel(gridName)->grid(); }
    // Belongs to the window, so handlers and spies have to be attached anew in each test, and
    // before the click that starts the work.
    BackgroundTask* task() { return form->findChild<BackgroundTask*>(); }
    // Everything on screen a cancelled run must leave as it was.
    std::string windowState() {
        // Collects everything into one text so that a single comparison covers it. Focus,
        // tooltips, hint colours and the cancel button aren't part of it; tests that care about
        // those check them separately.
        std::string state;
        // The separator line keeps rows apart that belong to different grids, so a row moving from
        // the end of one grid to the start of the next still changes the text.
        for (const char* name :
             {"StringGrid1", "StringGrid2", "StringGrid3", "StringGrid4", "StringGrid5"})
            state += dumpGrid(grid(name)) + "--\n";
        for (const char* name : {"Label1", "Label2", "Label9"})
            state += label(name)->text().toStdString() + "\n";
        for (const char* name : {"Edit1", "Edit2"})
            state += edit(name)->text().toStdString() + "\n";
        // Buttons are switched off while work runs, so their state shows whether the window has
        // come back from it.
        for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4"})
            state += button(name)->isEnabled() ? "enabled\n" : "disabled\n";
        return state;
    }
    // Makes a finished run with known content: 2 matches and 2 remaining rows in each table. The
    // columns are set without Enter, so the focus doesn't travel through the steps. The run is
    // over when this returns.
    void runStarten() {
        fillTables();
        edit("Edit1")->setText("1");
        edit("Edit2")->setText("1");
        button("BitBtn3")->click();
    }

    // Hints are hidden by their colour, not by hiding the widget, so isVisible() would say nothing
    // about them.
    QColor textColor(const char* labelName) {
        return label(labelName)->palette().color(QPalette::WindowText);
    }
    // The hints whose text is drawn in a visible colour.
    QStringList visibleHints() {
        QStringList shown;
        for (const char* name : kHints) {
            const QColor color = textColor(name);
            // A shown hint has the window text colour and a hidden one the window's background
            // colour. Anything else enters the list with a remark, which makes the comparison in
            // the test fail and names the label.
            if (color == windowTextColor())
                shown << name;
            else if (color != form->palette().color(QPalette::Window))
                shown << QStringLiteral("%1 in an unexpected colour").arg(name);
        }
        return shown;
    }
    // Gives a name even without a focus widget, so a failing comparison prints "(none)" and no
    // null pointer is followed.
    QString focusName() {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QStringLiteral("(none)");
    }
    // The key goes to the given widget whether or not it has the focus. Tests about focus changes
    // set the focus first.
    void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(widget, key, modifiers);
    }
    // Replaces the whole text of the field and confirms it with Return. The field may refuse the
    // value and keep the focus, so callers check where the focus went.
    void enterText(const char* editName, const QString& text) {
        QLineEdit* field = edit(editName);
        field->setFocus();
        field->setText(text);
        press(field, Qt::Key_Return);
    }
    // Drags mime over the grid and drops it there, as a file manager would; false when the
    // grid refuses the drag.
    bool drop(const char* gridName, QMimeData& mime) {
        // Item views receive mouse and drag events at their viewport, not at the view itself.
        QWidget* target = control<TableGridView>(gridName)->viewport();
        const QPoint point = target->rect().center();
        QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A widget that refuses the drag gets no drop from Qt, so none is sent here either.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(point), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // The load isn't run inside the drop event but queued to the window as a MetaCall event.
        // Sending that event below runs the load, so the grid can be compared as soon as drop()
        // returns.
        QApplication::sendEvent(target, &dropped);
        // The load runs once the drop has ended.
        QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
        return dropped.isAccepted();
    }
    // row counts the model's rows from 0, without the fixed heading row: in the first table of
    // fillTables(), row 1 is "a", "Birne". The row has to be scrolled into view, because the click
    // goes to its place on screen.
    void clickRow(const char* gridName, int row, Qt::KeyboardModifiers modifiers = {}) {
        auto* view = control<TableGridView>(gridName);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          view->visualRect(view->model()->index(row, 0)).center());
    }
    // Clicks and keys on every control that could start other work or change a column field,
    // and a file dropped on a table: a busy window drops them all.
    void pokeEveryControl() {
        for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4"})
            QTest::mouseClick(button(name), Qt::LeftButton);
        // Return on the focused control would press a button or confirm a column, depending on
        // where the focus is.
        if (QWidget* focus = QApplication::focusWidget())
            press(focus, Qt::Key_Return);
        // A digit that got through would stay in Edit1 and show up in windowState().
        QTest::keyClicks(edit("Edit1"), "7");
        QHeaderView* header = control<TableGridView>("StringGrid1")->horizontalHeader();
        // Section 1 is the second column; if the click counted, it would write "2" into Edit1.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 2, header->height() / 2));
        clickRow("StringGrid2", 1);
        QMimeData mime;
        // The path needn't exist, since the busy window has to drop the file without looking at
        // it. A drop that was taken would leave a message, an error or further server calls
        // behind.
        mime.setUrls({QUrl::fromLocalFile("/daten/neu.xls")});
        drop("StringGrid2", mime);
    }
    // Puts both tables straight into the models, so the server's log stays empty. Compared on
    // column 1, "12" is contained in "112" and "A12B", which makes 2 matches. "a" doesn't match
    // "A" because case counts, and the empty key matches nothing. That leaves 2 rows of table 1
    // ("a" and the empty key) and 2 rows of table 2 ("A" and "9").
    void fillTables() {
        tableModel("StringGrid1")
            ->replace(loadedTable({{"12", "Apfel"}, {"a", "Birne"}, {"", "leer"}}));
        tableModel("StringGrid2")
            ->replace(loadedTable({{"112", "x"}, {"A12B", "y"}, {"A", "z"}, {"9", ""}}));
    }

private slots:
    void init() {
        // Assigning a new value clears answers, messages and counters but keeps the object, and
        // with it the address the window is given below.
        ui = FakeUserInterface();
        // The server comes before the window, so it is in place before anything in the window can
        // ask for it.
        server = std::make_unique<test::RecordingServer>();
        form = std::make_unique<TForm1>(ui);
        // Each tester checks its model after every change during the test. In QtTest mode a broken
        // model rule counts as a failure of the running test.
        for (const char* name :
             {"StringGrid1", "StringGrid2", "StringGrid3", "StringGrid4", "StringGrid5"})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model(name), QAbstractItemModelTester::FailureReportingMode::QtTest));
        form->show();
        form->activateWindow();
        // Focus checks need an active window: until then QApplication::focusWidget() gives null.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() {
        // The testers go before the models they watch, and the server goes last, after the window
        // that uses it.
        testers.clear();
        form.reset();
        server.reset();
    }

    // Every text fits its laid-out box in the face the program really gets, not in a fallback:
    // the two-line hints on two lines, the one-line texts on one. A status text may reach the
    // window's right edge.
    void labelsFitTheirBoxesInTheResolvedFont_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("box");
        // The width of the window. A status text starts at x = 120 and may use everything up to
        // the edge, 558 - 120 = 438 pixels.
        const int edge = 558;
        QTest::newRow("Label3") << "Label3"
                                << "Erste Exceltabelle laden" << QRect(8, 8, 103, 26);
        QTest::newRow("Label5") << "Label5"
                                << "Zweite Exceltabelle laden" << QRect(8, 149, 105, 26);
        QTest::newRow("Label6") << "Label6" << QString::fromUtf8("Spalte auswählen")
                                << QRect(8, 110, 101, 13);
        QTest::newRow("Label7") << "Label7" << QString::fromUtf8("Spalte auswählen")
                                << QRect(8, 251, 101, 13);
        QTest::newRow("Label8 start") << "Label8"
                                      << "Abgleich starten" << QRect(8, 290, 93, 13);
        QTest::newRow("Label8 save") << "Label8"
                                     << "Daten speichern" << QRect(8, 290, 93, 13);
        QTest::newRow("Label1") << "Label1"
                                << "0 Zeilen, 0 Spalten" << QRect(120, 85, edge - 120, 13);
        QTest::newRow("Label2") << "Label2"
                                << "0 Zeilen, 0 Spalten" << QRect(120, 226, edge - 120, 13);
        QTest::newRow("Label9")
            << "Label9"
            << QString::fromUtf8(
                   "0 Übereinstimmungen, 0 Zeilen Rest in Tabelle 1, 0 Zeilen Rest in Tabelle 2")
            << QRect(120, 367, edge - 120, 13);
    }
    void labelsFitTheirBoxesInTheResolvedFont() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QRect, box);
        QLabel* shown = label(name.toLatin1().constData());
        // Checked first, because widths measured in a substitute font would say nothing about the
        // real layout. The font has to be installed where the tests run.
        QCOMPARE(QFontInfo(shown->font()).family(), QString("Liberation Sans"));
        // A height of 13 stands for one line and 26 for two. Only two-line boxes may wrap; a
        // one-line text that is too long then shows up as too wide.
        const int wrap = box.height() > 13 ? Qt::TextWordWrap : 0;
        // The measuring box is 1000 pixels high so that its height never limits the text. The
        // result is the room the text needs, which is then held against the real box.
        const QRect needed = QFontMetrics(shown->font())
                                 .boundingRect(QRect(0, 0, box.width(), 1000),
                                               Qt::AlignLeft | Qt::AlignTop | wrap, text);
        QVERIFY2(needed.width() <= box.width(), qPrintable(QString::number(needed.width())));
        QVERIFY2(needed.height() <= box.height(), qPrintable(QString::number(needed.height())));
        // Clear of the column field to its right.
        QVERIFY(box.right() < edit("Edit1")->x() || box.x() > edit("Edit1")->x());
        // Only the two-line hints have to have exactly this geometry. For the others it is enough
        // that the text fits the box.
        if (box.height() > 13)
            QCOMPARE(shown->geometry(), box);
    }

    // A status text of seven-digit counts reaches the window's edge and is shown whole in its
    // tooltip once cut; a short one keeps its own width and has no tooltip.
    void statusTextCutAtTheEdgeShowsInItsTooltip() {
        QLabel* status = label("Label9");
        const QString longText =
            QString::fromUtf8("9999999 Übereinstimmungen, 9999999 Zeilen Rest "
                              "in Tabelle 1, 9999999 Zeilen Rest in Tabelle 2");
        status->setText(longText);
        // Setting a text doesn't size the label or set its tooltip by itself here, so
        // fitStatusLabel() follows each setText().
        fitStatusLabel(status);
        QVERIFY(status->sizeHint().width() > form->width() - status->x());
        // QRect::right() is x + width - 1, so a label ending at the edge of a window 558 wide has
        // 557 there.
        QCOMPARE(status->geometry().right(), form->width() - 1);
        QCOMPARE(status->toolTip(), longText);

        status->setText(QString::fromUtf8(
            "1 Übereinstimmungen, 0 Zeilen Rest in Tabelle 1, 0 Zeilen Rest in Tabelle 2"));
        fitStatusLabel(status);
        QCOMPARE(status->width(), status->sizeHint().width());
        QVERIFY(status->toolTip().isEmpty());

        // On a text that fits, only the tooltip made for a cut text is removed. Any other has to
        // stay, because loading puts the file's name and folder into the tooltip of the same kind
        // of label.
        status->setToolTip(QStringLiteral("anderer Hinweis"));
        fitStatusLabel(status);
        QCOMPARE(status->toolTip(), QString("anderer Hinweis"));
    }

    // Pins the state right after opening: size, colours, fonts, texts, focus and which controls
    // can be used. A deliberate change to the layout has to be carried over here.
    void windowOpensOnTheFirstStep() {
        QCOMPARE(form->windowTitle(), QString("Morvalent Pairsheet"));
        QCOMPARE(form->size(), QSize(558, 387));
        // Equal minimum and maximum sizes mean the window can't be resized, which the fixed
        // positions below rely on.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(form->palette().color(QPalette::Window), buttonFaceColor());

        QCOMPARE(focusName(), QString("BitBtn1"));
        QCOMPARE(visibleHints(), QStringList{"Label3"});
        // There is no result to save yet, while "Starten" is available even without tables.
        QVERIFY(!button("BitBtn4")->isEnabled());
        QVERIFY(button("BitBtn3")->isEnabled());
        // The mark grids work in the background of the window: they hold data that the tests read
        // but are never shown at the start.
        QVERIFY(control<QWidget>("StringGrid4")->isHidden());
        QVERIFY(control<QWidget>("StringGrid5")->isHidden());

        QCOMPARE(label("Label3")->text(), QString("Erste Exceltabelle laden"));
        QCOMPARE(label("Label5")->text(), QString("Zweite Exceltabelle laden"));
        QCOMPARE(label("Label6")->text(), QString::fromUtf8("Spalte auswählen"));
        QCOMPARE(label("Label8")->text(), QString("Abgleich starten"));
        QCOMPARE(label("Label1")->text(), QString("0 Zeilen, 0 Spalten"));
        QCOMPARE(
            label("Label9")->text(),
            QString::fromUtf8(
                "0 Übereinstimmungen, 0 Zeilen Rest in Tabelle 1, 0 Zeilen Rest in Tabelle 2"));
        QCOMPARE(button("BitBtn1")->text(), QString("Laden"));
        QCOMPARE(button("BitBtn3")->text(), QString("Starten"));
        QCOMPARE(button("BitBtn4")->text(), QString("Speichern"));
        for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4"})
            QVERIFY(!button(name)->icon().isNull());

        QCOMPARE(button("BitBtn1")->geometry(), QRect(8, 56, 100, 25));
        QCOMPARE(edit("Edit2")->geometry(), QRect(119, 249, 39, 21));
        QCOMPARE(control<QWidget>("StringGrid3")->geometry(), QRect(119, 288, 435, 75));
        QCOMPARE(label("Label9")->pos(), QPoint(120, 367));
        QCOMPARE(label("Label3")->pos(), QPoint(8, 8));
        // The height is only bounded from below, as two lines need 26 pixels. The exact box is
        // checked in labelsFitTheirBoxesInTheResolvedFont().
        QVERIFY(label("Label3")->height() >= 26);
        QCOMPARE(control<QWidget>("Bevel4")->geometry(), QRect(1, 275, 557, 6));

        for (const char* name : kHints)
            QVERIFY2(label(name)->font().bold(), name);
        for (const char* name : {"Label1", "Label2", "Label9"}) {
            QVERIFY2(!label(name)->font().bold(), name);
            QCOMPARE(textColor(name), inactiveCaptionColor());
        }
        // Readable grey on the button face rather than a pale blue-grey.
        QCOMPARE(inactiveCaptionColor(), QColor(128, 128, 128));
        QCOMPARE(form->font().pixelSize(), 11);
        QCOMPARE(control<QWidget>("StringGrid1")->font().pixelSize(), 8);
        QCOMPARE(control<QWidget>("StringGrid2")->font().pixelSize(), 8);
        QCOMPARE(control<QWidget>("StringGrid3")->font().pixelSize(), 11);
        // ClickFocus keeps the grids out of the Tab order, which tabWalksTheStepsAndTheirHints()
        // depends on.
        for (const char* name : {"StringGrid1", "StringGrid2", "StringGrid3"})
            QCOMPARE(control<QWidget>(name)->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(control<QTableView>("StringGrid1")->selectionMode(),
                 QAbstractItemView::SingleSelection);
        // Table 2 and the result allow one unbroken range of rows, while table 1 allows a single
        // row. Copying takes exactly what is selected.
        for (const char* name : {"StringGrid2", "StringGrid3"})
            QCOMPARE(control<QTableView>(name)->selectionMode(),
                     QAbstractItemView::ContiguousSelection);
        // A table not loaded yet dumps as one line with nothing in it, although its status text
        // says 0 Zeilen, 0 Spalten.
        QCOMPARE(dumpGrid(grid("StringGrid1")), std::string("\n"));
    }

    // Starts at BitBtn1, which has the focus after opening. The last step leads back to it, so the
    // list covers the full circle. BitBtn4 is missing because it is disabled until a run has
    // ended, and the grids because they take the focus by mouse only.
    void tabWalksTheStepsAndTheirHints() {
        struct Step {
            const char* focus;
            const char* hint;
        };
        const Step steps[] = {{"Edit1", "Label6"},
                              {"BitBtn2", "Label5"},
                              {"Edit2", "Label7"},
                              {"BitBtn3", "Label8"},
                              {"BitBtn1", "Label3"}};
        for (const Step& step : steps) {
            press(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(focusName(), QString(step.focus));
            QCOMPARE(visibleHints(), QStringList{step.hint});
        }
        // Backwards from BitBtn1 the next stop is BitBtn3, again passing over the disabled
        // BitBtn4.
        press(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusName(), QString("BitBtn3"));
        QCOMPARE(label("Label8")->text(), QString("Abgleich starten"));
    }

    // BitBtn3 and BitBtn4 share the hint Label8. Its text follows the button that has the focus,
    // so both the text and its visibility are checked at each stop.
    void tabReachesSpeichernOnceItIsEnabled() {
        fillTables();
        enterText("Edit1", "1");
        enterText("Edit2", "1");
        // After a successful run the focus is already on BitBtn4, without any Tab.
        press(button("BitBtn3"), Qt::Key_Return);
        QCOMPARE(focusName(), QString("BitBtn4"));
        QCOMPARE(label("Label8")->text(), QString("Daten speichern"));
        QCOMPARE(visibleHints(), QStringList{"Label8"});

        press(button("BitBtn4"), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusName(), QString("BitBtn3"));
        QCOMPARE(label("Label8")->text(), QString("Abgleich starten"));
        QCOMPARE(visibleHints(), QStringList{"Label8"});
        press(button("BitBtn3"), Qt::Key_Tab);
        QCOMPARE(focusName(), QString("BitBtn4"));
        press(button("BitBtn4"), Qt::Key_Tab);
        QCOMPARE(focusName(), QString("BitBtn1"));
        QCOMPARE(visibleHints(), QStringList{"Label3"});
    }

    void gridsTakeTheFocusByMouseOnlyAndHideEveryHint() {
        auto* grid2 = control<TableGridView>("StringGrid2");
        QTest::mouseClick(grid2->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(focusName(), QString("StringGrid2"));
        QCOMPARE(visibleHints(), QStringList());
        // Tab has to leave the grid instead of moving from cell to cell, and must not land in
        // another grid.
        press(grid2, Qt::Key_Tab);
        QVERIFY(!QApplication::focusWidget()->inherits("QTableView"));
    }

    // Rows for two kinds of refusal: a number outside the table's columns gives a message, while a
    // text that is no integer gives an error naming the text. In both cases the focus stays in the
    // field. An accepted column moves on, from Edit1 to BitBtn2 and from Edit2 to BitBtn3.
    void columnFieldEnter_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");
        const QString refused = QString::fromUtf8("Spalte nicht wählbar");
        QTest::newRow("zero") << "Edit1"
                              << "0"
                              << "Edit1" << refused << "";
        QTest::newRow("negative") << "Edit1"
                                  << "-1"
                                  << "Edit1" << refused << "";
        QTest::newRow("beyond the columns") << "Edit1"
                                            << "3"
                                            << "Edit1" << refused << "";
        QTest::newRow("last column") << "Edit1"
                                     << "2"
                                     << "BitBtn2"
                                     << ""
                                     << "";
        // Blanks before the number are accepted, blanks after it aren't; see the last row.
        QTest::newRow("leading blank") << "Edit1"
                                       << " 2"
                                       << "BitBtn2"
                                       << ""
                                       << "";
        // A leading $ marks a hexadecimal number, so "$1" is column 1.
        QTest::newRow("hexadecimal") << "Edit1"
                                     << "$1"
                                     << "BitBtn2"
                                     << ""
                                     << "";
        // Table 2 has four columns in this test, so 4 is its last column and 5 is the first one
        // refused. In table 1, with two columns, 3 is already too much.
        QTest::newRow("table 2 goes to Starten") << "Edit2"
                                                 << "4"
                                                 << "BitBtn3"
                                                 << ""
                                                 << "";
        QTest::newRow("table 2 has its own count") << "Edit2"
                                                   << "5"
                                                   << "Edit2" << refused << "";
        QTest::newRow("not a number")
            << "Edit1"
            << "abc"
            << "Edit1"
            << "" << QString::fromUtf8("'abc' ist kein gültiger Integerwert.");
        QTest::newRow("empty") << "Edit2"
                               << ""
                               << "Edit2"
                               << "" << QString::fromUtf8("'' ist kein gültiger Integerwert.");
        QTest::newRow("trailing blank")
            << "Edit1"
            << "2 "
            << "Edit1"
            << "" << QString::fromUtf8("'2 ' ist kein gültiger Integerwert.");
    }
    void columnFieldEnter() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        QFETCH(QString, message);
        QFETCH(QString, error);
        // The tables get different widths on purpose, so a field checked against the wrong table
        // would be noticed.
        tableModel("StringGrid1")->replace(loadedTable({{"a", "b"}}));
        tableModel("StringGrid2")->replace(loadedTable({{"a", "b", "c", "d"}}));

        enterText(field.toLatin1().constData(), text);
        QCOMPARE(focusName(), focus);
        // Comparing the complete lists also shows a value reported twice or in both boxes.
        QCOMPARE(ui.messages, message.isEmpty() ? std::vector<std::string>{}
                                                : std::vector<std::string>{message.toStdString()});
        QCOMPARE(ui.errors, error.isEmpty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{error.toStdString()});
        // The text stays as typed even when accepted: " 2" isn't turned into "2".
        QCOMPARE(edit(field.toLatin1().constData())->text(), text);
    }

    // "0x" on its own would be refused on Enter, so the empty message lists show that nothing is
    // checked while typing or on Escape.
    void columnFieldIgnoresEveryKeyButEnter() {
        QLineEdit* field = edit("Edit1");
        field->setFocus();
        QTest::keyClicks(field, "0x");
        press(field, Qt::Key_Escape);
        QCOMPARE(field->text(), QString("0x"));
        QCOMPARE(focusName(), QString("Edit1"));
        QVERIFY(ui.messages.empty());
        QVERIFY(ui.errors.empty());
    }

    // Walks the normal path by keyboard only, from the first column to the enabled "Speichern",
    // and checks all that a run changes.
    void startenFillsTheResultAndMovesOnToSpeichern() {
        fillTables();
        enterText("Edit1", "1");
        enterText("Edit2", "1");
        QCOMPARE(focusName(), QString("BitBtn3"));
        press(button("BitBtn3"), Qt::Key_Return);

        // Each section is a title, an empty row and its rows, with an empty row before the next
        // title. Here that gives 5 + 5 + 4 = 14 rows. The columns of both tables stand side by
        // side, 2 + 2 = 4, and remaining rows of either table start in the first column. One row
        // of table 1 appears once for each match.
        QCOMPARE(dumpGrid(grid("StringGrid3")), std::string("Übereinstimmungen|||\n"
                                                            "|||\n"
                                                            "12|Apfel|112|x\n"
                                                            "12|Apfel|A12B|y\n"
                                                            "|||\n"
                                                            "Rest Tabelle 1|||\n"
                                                            "|||\n"
                                                            "a|Birne||\n"
                                                            "|leer||\n"
                                                            "|||\n"
                                                            "Rest Tabelle 2|||\n"
                                                            "|||\n"
                                                            "A|z||\n"
                                                            "9|||\n"));
        // Equal row counts mean the result has no fixed heading row; its titles are ordinary rows
        // that can be selected and copied.
        QCOMPARE(model("StringGrid3")->rowCount(), grid("StringGrid3").rowCount());
        // Mark rows count like the rows of the loaded table, with the heading as row 0. Row 1 of
        // table 1 is "12", and rows 1 and 2 of table 2 are "112" and "A12B".
        QCOMPARE(readMark(marks("StringGrid4"), 1), kMatchedMark);
        QCOMPARE(readMark(marks("StringGrid4"), 2), std::string_view());
        QCOMPARE(readMark(marks("StringGrid5"), 1), kMatchedMark);
        QCOMPARE(readMark(marks("StringGrid5"), 2), kMatchedMark);
        QCOMPARE(readMark(marks("StringGrid5"), 3), std::string_view());
        QCOMPARE(label("Label9")->text(),
                 QString::fromUtf8("2 Übereinstimmungen, 2 Zeilen Rest in "
                                   "Tabelle 1, 2 Zeilen Rest in Tabelle 2"));
        QCOMPARE(label("Label9")->width(), label("Label9")->sizeHint().width());
        QVERIFY(button("BitBtn3")->isEnabled());
        QVERIFY(button("BitBtn4")->isEnabled());
        QCOMPARE(focusName(), QString("BitBtn4"));
        QCOMPARE(visibleHints(), QStringList{"Label8"});
        QVERIFY(ui.messages.empty());
        QVERIFY(ui.errors.empty());
        // The busy cursor has to be taken back as often as it was set, otherwise it would stay
        // over the whole program.
        QVERIFY(!QApplication::overrideCursor());
    }

    // field names the column field that gets the focus after the refusal. An empty field counts as
    // not chosen here, while Enter in an empty field is a conversion error.
    void refusedColumnKeepsTheLastRun_data() {
        QTest::addColumn<QString>("column1");
        QTest::addColumn<QString>("column2");
        QTest::addColumn<QString>("field");
        QTest::newRow("table 1 empty") << ""
                                       << "1"
                                       << "Edit1";
        QTest::newRow("table 1 zero") << "0"
                                      << "1"
                                      << "Edit1";
        QTest::newRow("table 1 beyond") << "3"
                                        << "1"
                                        << "Edit1";
        // With both columns wrong, table 1 is checked first and gets the focus, and there is only
        // one message.
        QTest::newRow("table 1 before table 2") << "-1"
                                                << "9"
                                                << "Edit1";
        QTest::newRow("table 2 empty") << "1"
                                       << ""
                                       << "Edit2";
        QTest::newRow("table 2 beyond") << "1"
                                        << "3"
                                        << "Edit2";
    }
    // Makes one good run, then starts a second one with a bad column. The count, the marks and the
    // enabled "Speichern" stay from the first run, but the result grid is reduced to its title and
    // an empty row.
    void refusedColumnKeepsTheLastRun() {
        QFETCH(QString, column1);
        QFETCH(QString, column2);
        QFETCH(QString, field);
        fillTables();
        edit("Edit1")->setText("1");
        edit("Edit2")->setText("1");
        button("BitBtn3")->click();
        const QString status = label("Label9")->text();
        const std::string marks1 = dumpGrid(grid("StringGrid4"));
        const std::string marks2 = dumpGrid(grid("StringGrid5"));

        edit("Edit1")->setText(column1);
        edit("Edit2")->setText(column2);
        button("BitBtn3")->setFocus();
        QTest::mouseClick(button("BitBtn3"), Qt::LeftButton);

        QCOMPARE(ui.messages, std::vector<std::string>{"Spalte nicht ausgewählt"});
        QVERIFY(ui.errors.empty());
        QCOMPARE(focusName(), field);
        // The emptied grid keeps the four columns of the run before.
        QCOMPARE(dumpGrid(grid("StringGrid3")), std::string("Übereinstimmungen|||\n|||\n"));
        QCOMPARE(label("Label9")->text(), status);
        QCOMPARE(dumpGrid(grid("StringGrid4")), marks1);
        QCOMPARE(dumpGrid(grid("StringGrid5")), marks2);
        QVERIFY(button("BitBtn3")->isEnabled());
        QVERIFY(button("BitBtn4")->isEnabled());
    }

    // Here the first run of the window fails, so there is no earlier result: the title stands in a
    // grid of one column and "Speichern" stays disabled.
    void conversionErrorInStartenGoesToTheErrorBox() {
        fillTables();
        edit("Edit1")->setText("abc");
        edit("Edit2")->setText("1");
        button("BitBtn3")->setFocus();
        press(button("BitBtn3"), Qt::Key_Enter);

        QCOMPARE(ui.errors, std::vector<std::string>{"'abc' ist kein gültiger Integerwert."});
        QVERIFY(ui.messages.empty());
        QCOMPARE(dumpGrid(grid("StringGrid3")), std::string("Übereinstimmungen\n\n"));
        QVERIFY(button("BitBtn3")->isEnabled());
        QVERIFY(!button("BitBtn4")->isEnabled());
        QVERIFY(!QApplication::overrideCursor());

        // The program goes on: the next run works.
        edit("Edit1")->setText("1");
        button("BitBtn3")->click();
        QVERIFY(button("BitBtn4")->isEnabled());
        // Still the one error from before, so the second run added none.
        QCOMPARE(ui.errors.size(), std::size_t(1));
    }

    // A table that was never loaded counts as having one column. Column 1 is therefore accepted
    // and gives three sections without rows, two columns wide, and column 2 is refused.
    void startenWithoutTablesAcceptsOnlyColumnOne() {
        edit("Edit1")->setText("1");
        edit("Edit2")->setText("1");
        button("BitBtn3")->click();
        QCOMPARE(dumpGrid(grid("StringGrid3")), std::string("Übereinstimmungen|\n|\n|\n"
                                                            "Rest Tabelle 1|\n|\n|\n"
                                                            "Rest Tabelle 2|\n|\n"));
        QCOMPARE(label("Label9")->text(),
                 QString::fromUtf8("0 Übereinstimmungen, 0 Zeilen Rest in "
                                   "Tabelle 1, 0 Zeilen Rest in Tabelle 2"));
        edit("Edit2")->setText("2");
        button("BitBtn3")->click();
        QCOMPARE(ui.messages, std::vector<std::string>{"Spalte nicht ausgewählt"});
    }

    // A double-click on a table or on the result opens it in a window of its own, named after
    // the table's file or the result's matches; a click on a header still picks the column.
    void doubleClickOpensGridsInWindowsOfTheirOwn() {
        server->setSheet({{"12", "Apfel"}, {"7", "Birne"}});
        ui.openAnswers = {"/daten/Mai/kunden.xlsx"};
        button("BitBtn1")->click();
        auto* grid1 = control<TableGridView>("StringGrid1");
        const QPoint cell = grid1->visualRect(grid1->model()->index(1, 1)).center();
        // A double-click begins with a single click, which must not choose a column: Edit1 is
        // still empty afterwards. Only the header does that.
        QTest::mouseClick(grid1->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid1->viewport(), Qt::LeftButton, {}, cell);
        auto* window = form->findChild<GridWindow*>();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString::fromUtf8("Tabelle 1 – kunden.xlsx"));
        // The new window opens on the row that was clicked.
        QCOMPARE(window->view()->currentIndex().row(), 1);
        QCOMPARE(edit("Edit1")->text(), QString());
        QTest::mouseClick(grid1->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid1->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(edit("Edit1")->text(), QString("2"));
        // Removed at once, because findChild() further down would otherwise find this window
        // instead of the one for the result.
        delete window;

        fillTables();
        edit("Edit1")->setText("1");
        edit("Edit2")->setText("1");
        button("BitBtn3")->click();
        auto* grid3 = control<TableGridView>("StringGrid3");
        // The action does the same as the double-click, so this also covers the way through the
        // context menu.
        grid3->findChild<QAction*>("openWindowAction")->trigger();
        window = form->findChild<GridWindow*>();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString::fromUtf8("Ergebnis – 2 Übereinstimmungen"));
    }

    // The two rows run the same load through either button. otherGrid is the table that has to
    // stay untouched.
    void ladenLoadsTheChosenWorkbook_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("otherGrid");
        QTest::newRow("table 1") << "BitBtn1"
                                 << "StringGrid1"
                                 << "Label1"
                                 << "Edit1"
                                 << "StringGrid2";
        QTest::newRow("table 2") << "BitBtn2"
                                 << "StringGrid2"
                                 << "Label2"
                                 << "Edit2"
                                 << "StringGrid1";
    }
    void ladenLoadsTheChosenWorkbook() {
        // The fetched names button and grid hide the helper methods of the same name, hence the
        // calls through this-> below.
        QFETCH(QString, button);
        QFETCH(QString, grid);
        QFETCH(QString, status);
        QFETCH(QString, field);
        QFETCH(QString, otherGrid);
        const QByteArray gridName = grid.toLatin1();
        // The last cell holds no value. Numbers arrive as doubles and are shown with a decimal
        // comma and without needless digits: 1.5 becomes "1,5" and 100.0 becomes "100".
        server->setSheet({{"Nr", "Artikel"}, {1.5, "Schraube"}, {100.0, automation::Variant()}});
        ui.openAnswers = {"/daten/Mai/Liste 1.xls"};

        this->button(button.toLatin1().constData())->setFocus();
        press(this->button(button.toLatin1().constData()), Qt::Key_Return);

        QVERIFY(ui.errors.empty());
        QVERIFY(
            contains(server->script().log, "call Workbooks.Open(String:/daten/Mai/Liste 1.xls)"));
        // The line "Spalte 1|Spalte 2" is the heading the program adds. The first line of the
        // sheet, "Nr|Artikel", is an ordinary row.
        QCOMPARE(dumpGrid(this->grid(gridName.constData())),
                 std::string("Spalte 1|Spalte 2\nNr|Artikel\n1,5|Schraube\n100|\n"));
        QCOMPARE(this->grid(gridName.constData()).fixedRows(), 1);
        GridCellsModel* loaded = model(gridName.constData());
        // The fixed heading row isn't a row of the model, so four lines in the dump are three rows
        // here and in the status text.
        QCOMPARE(loaded->rowCount(), 3);
        QCOMPARE(loaded->headerData(1, Qt::Horizontal).toString(), QString("Spalte 2"));
        QVERIFY(control<TableGridView>(gridName.constData())
                    ->horizontalHeader()
                    ->isVisibleTo(form.get()));
        QCOMPARE(label(status.toLatin1().constData())->text(), QString("3 Zeilen, 2 Spalten"));
        QCOMPARE(label(status.toLatin1().constData())->toolTip(),
                 QString("Liste 1.xls\n/daten/Mai"));
        // After a load the focus moves on to the column field of the same table.
        QCOMPARE(focusName(), field);
        QCOMPARE(dumpGrid(this->grid(otherGrid.toLatin1().constData())), std::string("\n"));
        QCOMPARE(dumpGrid(this->grid("StringGrid3")), std::string("\n"));
        QVERIFY(!QApplication::overrideCursor());
    }

    // A used range too large to read through formatting alone loads up to the last value, and the
    // status label's tooltip says so below the file's name and folder.
    void ladenUpToTheLastValueSaysSoInTheTooltip() {
        server->setSheet({{"a", automation::Variant()}, {automation::Variant(), 1.5}});
        // The sheet claims to be used up to row 1048576 and column 16384, while the last value is
        // in row 2, column 2. In letters column 16384 is XFD: 24 * 676 + 6 * 26 + 4.
        server->script().lastRow = 1048576;
        server->script().lastColumn = 16384;
        server->script().lastValueRow = 2;
        server->script().lastValueColumn = 2;
        // Reaching for the far corner fails, which stands for a range that can't be read whole.
        // The load then has to go on with the last value instead of reporting the error.
        server->script().failOn = "get Cells.Item(Integer:1048576, Integer:16384)";
        server->script().failDescription = "zu groß";
        ui.openAnswers = {"/daten/gross.xlsx"};
        button("BitBtn1")->click();
        QVERIFY(ui.errors.empty());
        QCOMPARE(dumpGrid(grid("StringGrid1")), std::string("Spalte 1|Spalte 2\na|\n|1,5\n"));
        QCOMPARE(label("Label1")->text(), QString("2 Zeilen, 2 Spalten"));
        QCOMPARE(label("Label1")->toolTip(),
                 QString("gross.xlsx\n/daten\nGeladen bis zur letzten Zelle mit einem Wert; die "
                         "benutzte Fläche reicht bis XFD1048576 (1.048.576 Zeilen mal 16.384 "
                         "Spalten), ist aber zu groß zum Laden. Dahinter liegt nur Formatierung."));
    }

    // Even a sheet without any cell loads as one row and one column, holding an empty text.
    void ladenLoadsASheetOfOneCellOrNone_data() {
        QTest::addColumn<QString>("cell"); // empty: the sheet holds no cell at all
        QTest::addColumn<QString>("table");
        QTest::newRow("one text") << "allein"
                                  << "Spalte 1\nallein\n";
        QTest::newRow("empty sheet") << ""
                                     << "Spalte 1\n\n";
    }
    void ladenLoadsASheetOfOneCellOrNone() {
        QFETCH(QString, cell);
        QFETCH(QString, table);
        // The server answers a one-cell range with the cell's single value, not an array.
        server->script().values =
            cell.isEmpty() ? automation::Variant() : automation::Variant(cell.toStdString());
        // One answer for one click; the values come from the script, so the file needn't exist.
        ui.openAnswers = {"/daten/eins.xls"};
        button("BitBtn1")->click();
        QVERIFY(ui.errors.empty());
        QCOMPARE(dumpGrid(grid("StringGrid1")), table.toStdString());
        QCOMPARE(label("Label1")->text(), QString("1 Zeilen, 1 Spalten"));
        QCOMPARE(focusName(), QString("Edit1"));
    }

    // A file named on the command line loads as table 1 without the open dialog; a failing one
    // is reported in the error box like a failing "Laden".
    void fileFromTheCommandLineLoadsAsTableOne() {
        server->setSheet({{"a", "b"}, {"c", "d"}});
        // No answers are prepared for the open dialog, since this way of loading doesn't ask for a
        // file.
        form->loadFirstTable("/daten/Aufruf.xlsx");
        QVERIFY(ui.errors.empty());
        QVERIFY(contains(server->script().log, "call Workbooks.Open(String:/daten/Aufruf.xlsx)"));
        QCOMPARE(dumpGrid(grid("StringGrid1")), std::string("Spalte 1|Spalte 2\na|b\nc|d\n"));
        QCOMPARE(dumpGrid(grid("StringGrid2")), std::string("\n"));
        QCOMPARE(label("Label1")->text(), QString("2 Zeilen, 2 Spalten"));
        QCOMPARE(focusName(), QString("Edit1"));

        // From here on opening fails. The description has no full stop at its end, and the error
        // box shows it with one added.
        server->script().failOn = "call Workbooks.Open";
        server->script().failDescription = "Die Datei /daten/kaputt.xls kann nicht geöffnet werden";
        form->loadFirstTable("/daten/kaputt.xls");
        QCOMPARE(ui.errors, std::vector<std::string>{
                                "Die Datei /daten/kaputt.xls kann nicht geöffnet werden."});
        // The table loaded before is still there after the failed load.
        QCOMPARE(dumpGrid(grid("StringGrid1")), std::string("Spalte 1|Spalte 2\na|b\nc|d\n"));
    }

    void cancelledOrFailedLoadKeepsTheTable() {
        server->setSheet({{"a", "b"}, {"c", "d"}});
        // One answer for each of the three clicks: a file that loads, a cancelled dialog, and a
        // file that fails to open.
        ui.openAnswers = {"/daten/erste.xls", std::nullopt, "/daten/kaputt.xls"};
        button("BitBtn1")->click();
        const std::string table = dumpGrid(grid("StringGrid1"));
        const std::size_t calls = server->script().log.size();

        button("BitBtn1")->click();
        // After a cancelled dialog the server isn't called at all, so the log has not grown.
        QCOMPARE(server->script().log.size(), calls);
        QCOMPARE(dumpGrid(grid("StringGrid1")), table);

        server->script().failOn = "call Workbooks.Open";
        server->script().failDescription = "Die Datei /daten/kaputt.xls kann nicht geöffnet werden";
        // The load before moved the focus to Edit1. It is put back on the button to show that a
        // failed load leaves it where it was.
        button("BitBtn1")->setFocus();
        button("BitBtn1")->click();
        QCOMPARE(ui.errors, std::vector<std::string>{
                                "Die Datei /daten/kaputt.xls kann nicht geöffnet werden."});
        QCOMPARE(dumpGrid(grid("StringGrid1")), table);
        QCOMPARE(label("Label1")->text(), QString("2 Zeilen, 2 Spalten"));
        QCOMPARE(focusName(), QString("BitBtn1"));
        // The server is told to quit even when opening the file failed, so no process is left
        // running.
        QCOMPARE(server->script().log.back(), std::string("call Application.Quit()"));
        QVERIFY(!QApplication::overrideCursor());
    }

    void columnHeaderClickChoosesTheColumn_data() {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("next");
        QTest::newRow("table 1") << "StringGrid1"
                                 << "Edit1"
                                 << "BitBtn2";
        QTest::newRow("table 2") << "StringGrid2"
                                 << "Edit2"
                                 << "BitBtn3";
    }
    void columnHeaderClickChoosesTheColumn() {
        QFETCH(QString, grid);
        QFETCH(QString, field);
        QFETCH(QString, next);
        fillTables();
        auto* view = control<TableGridView>(grid.toLatin1().constData());
        QHeaderView* header = view->horizontalHeader();
        // The tooltip of a column adds the cell of the first row, "Apfel" in table 1 and "x" in
        // table 2.
        QCOMPARE(header->model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 grid == "StringGrid1" ? QString("Spalte 2: Apfel") : QString("Spalte 2: x"));
        // Kept because a header click in a table view would normally select the column; here it
        // must only choose the column for the match.
        const QItemSelection selectedBefore = view->selectionModel()->selection();

        // Sections count from 0 and the columns in the fields from 1, so section 1 gives "2".
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        QCOMPARE(edit(field.toLatin1().constData())->text(), QString("2"));
        QCOMPARE(focusName(), field);
        QCOMPARE(view->selectionModel()->selection(), selectedBefore);

        // A chosen column isn't confirmed yet. Enter checks it and moves on, just as for a typed
        // number.
        press(edit(field.toLatin1().constData()), Qt::Key_Return);
        QCOMPARE(focusName(), next);
        QVERIFY(ui.messages.empty());
    }

    void droppedFileLoadsAsLaden_data() {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("field");
        QTest::newRow("table 1") << "StringGrid1"
                                 << "Label1"
                                 << "Edit1";
        QTest::newRow("table 2") << "StringGrid2"
                                 << "Label2"
                                 << "Edit2";
    }
    void droppedFileLoadsAsLaden() {
        QFETCH(QString, grid);
        QFETCH(QString, status);
        QFETCH(QString, field);
        // The dropped file really exists but is empty. Its content comes from the server's sheet,
        // and the directory is removed at the end of the test.
        QTemporaryDir dir;
        const QString fileName = dir.filePath("Liste 1.xlsx");
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        server->setSheet({{"Nr", "Artikel"}, {1.5, "Schraube"}});
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(fileName)});

        QVERIFY(drop(grid.toLatin1().constData(), mime));

        QVERIFY(ui.errors.empty());
        // The file comes from the drop, so no open dialog may appear.
        QCOMPARE(ui.openDialogs, 0);
        QVERIFY(contains(server->script().log,
                         "call Workbooks.Open(String:" + fileName.toStdString() + ")"));
        QCOMPARE(dumpGrid(this->grid(grid.toLatin1().constData())),
                 std::string("Spalte 1|Spalte 2\nNr|Artikel\n1,5|Schraube\n"));
        QLabel* statusLabel = label(status.toLatin1().constData());
        QCOMPARE(statusLabel->text(), QString("2 Zeilen, 2 Spalten"));
        QCOMPARE(statusLabel->toolTip(), "Liste 1.xlsx\n" + QDir(dir.path()).absolutePath());
        QCOMPARE(focusName(), field);
    }

    // The same file twice still counts as two files. Text has no file address at all, which the
    // test tells from the other rows by its text being filled.
    void dropOfAnythingButOneFileIsRefused_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        const QUrl file = QUrl::fromLocalFile(QDir::temp().filePath("a.xls"));
        QTest::newRow("two files") << QList<QUrl>{file, file} << QString();
        QTest::newRow("folder") << QList<QUrl>{QUrl::fromLocalFile(QDir::tempPath())} << QString();
        QTest::newRow("web address") << QList<QUrl>{QUrl("https://example.org/a.xls")} << QString();
        QTest::newRow("text") << QList<QUrl>{} << QString("12");
    }
    void dropOfAnythingButOneFileIsRefused() {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        fillTables();
        const std::string before = windowState();
        QMimeData mime;
        if (text.isEmpty())
            mime.setUrls(urls);
        else
            mime.setText(text);

        // The return value is left aside. What counts is the one message, a server that was never
        // called, and an unchanged window.
        drop("StringGrid1", mime);

        QCOMPARE(ui.messages, std::vector<std::string>{"Bitte genau eine Tabellendatei ablegen."});
        QVERIFY(server->script().log.empty());
        QCOMPARE(windowState(), before);
    }

    // Rows copy as tab-separated lines; cells that would break them are quoted.
    void copyPutsTheSelectedRowsOnTheClipboard() {
        // The cells contain the three characters that would break tab-separated lines: a tab, a
        // line break and a quotation mark.
        tableModel("StringGrid2")
            ->replace(makeGrid({{"a", "b"},
                                {"1", "Tab\there"},
                                {"2", "zwei\nZeilen"},
                                {"3", "\"zitiert\""},
                                {"4", "vier"}}));
        auto* view = control<TableGridView>("StringGrid2");
        // The plain click sets the start of the range and the click with Shift its end, so rows 1
        // to 3 are selected.
        clickRow("StringGrid2", 1);
        clickRow("StringGrid2", 3, Qt::ShiftModifier);
        press(view, Qt::Key_C, Qt::ControlModifier);
        // A cell with one of these characters is set in quotation marks, and marks inside it are
        // doubled. That gives three in a row at each end of the last cell: one enclosing, two for
        // the one in the text.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString("1\t\"Tab\there\"\n2\t\"zwei\nZeilen\"\n3\t\"\"\"zitiert\"\"\"\n"));

        // Ctrl+click never adds a row apart from the others: the selection stays one range.
        clickRow("StringGrid2", 0, Qt::ControlModifier);
        // The range now runs from row 1, where the first click set its start, to the clicked row
        // 0. The text copied below therefore has these two rows.
        QCOMPARE(view->selectionModel()->selection().size(), 1);
        // Emptied so that the next comparison can't pass on the text copied before.
        QGuiApplication::clipboard()->clear();
        QAction* copy = view->findChild<QAction*>("copyAction");
        QCOMPARE(copy->text(), QString("Kopieren"));
        QVERIFY(view->actions().contains(copy));
        QCOMPARE(view->contextMenuPolicy(), Qt::ActionsContextMenu);
        copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("a\tb\n1\t\"Tab\there\"\n"));
    }

    // The result gives its cells from the tables' rows; copying takes those texts as they stand.
    void copyInTheResultTakesThePairRows() {
        fillTables();
        edit("Edit1")->setText("1");
        edit("Edit2")->setText("1");
        button("BitBtn3")->click();
        // Rows 0 and 1 of the result are the title and the empty row, so the two pairs are rows 2
        // and 3.
        clickRow("StringGrid3", 2);
        clickRow("StringGrid3", 3, Qt::ShiftModifier);
        press(control<TableGridView>("StringGrid3"), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString("12\tApfel\t112\tx\n12\tApfel\tA12B\ty\n"));
    }

    // Row 1 is the second row of the table, as the heading isn't counted; only the selected row is
    // copied.
    void copyInTheFirstTableTakesItsRow() {
        fillTables();
        clickRow("StringGrid1", 1);
        press(control<TableGridView>("StringGrid1"), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("a\tBirne\n"));
    }

    void speichernWritesTheResultGrid() {
        fillTables();
        edit("Edit1")->setText("1");
        edit("Edit2")->setText("1");
        button("BitBtn3")->click();
        const std::string result = dumpGrid(grid("StringGrid3"));
        // The name has no extension and has to reach the server exactly as the dialog gave it.
        ui.saveAnswers = {"/tmp/ergebnis/Abgleich"};

        press(button("BitBtn4"), Qt::Key_Return);

        const auto& log = server->script().log;
        QVERIFY(contains(log, "put Worksheet.Name(String:Morvalent Pairsheet)"));
        // 14 rows by 4 columns, the size of the result for the tables of fillTables(). Changing
        // that data changes this range too.
        QVERIFY(contains(log, "get Worksheet.Range(String:A1, String:D14)"));
        QVERIFY(contains(log, "call Workbook.SaveAs(String:/tmp/ergebnis/Abgleich)"));
        // Titles and empty rows are written as well: the block sent to the server is the grid as
        // shown.
        QCOMPARE(dumpBlock(server->script().written), result);
        QCOMPARE(ui.messages, std::vector<std::string>{"Daten wurden erfolgreich gespeichert"});
        QVERIFY(ui.errors.empty());
        QCOMPARE(dumpGrid(grid("StringGrid3")), result);
        QCOMPARE(visibleHints(), QStringList{"Label8"});
        QCOMPARE(label("Label8")->text(), QString("Daten speichern"));
        QVERIFY(!QApplication::overrideCursor());
    }

    void cancelledOrFailedSaveShowsNoSuccess() {
        fillTables();
        edit("Edit1")->setText("1");
        edit("Edit2")->setText("1");
        button("BitBtn3")->click();
        // The first click gets a cancelled dialog, the second a file name whose saving fails.
        ui.saveAnswers = {std::nullopt, "/schreibgeschuetzt/Result.xls"};

        button("BitBtn4")->click();
        // Cancelling comes before any contact with the server. The match itself made no calls
        // either, so the log is still empty.
        QVERIFY(server->script().log.empty());
        QVERIFY(ui.messages.empty());

        server->script().failOn = "call Workbook.SaveAs";
        server->script().failDescription = "Die Datei kann nicht gespeichert werden";
        button("BitBtn4")->click();
        QVERIFY(ui.messages.empty());
        QCOMPARE(ui.errors, std::vector<std::string>{"Die Datei kann nicht gespeichert werden."});
        QCOMPARE(server->script().log.back(), std::string("call Application.Quit()"));
        // Both clicks asked for a name; the cancelled one didn't stop the second.
        QCOMPARE(ui.saveDialogs, 2);
    }

    // heldCall is the beginning of the log line where the work is stopped, and phase the text the
    // status label shows meanwhile. Saving has no table of its own and uses Label9.
    void busyWindowPaintsDropsInputAndEscapeCancels_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("heldCall");
        QTest::newRow("Laden table 1") << "BitBtn1"
                                       << "Label1"
                                       << "Lade ..."
                                       << "call Workbooks.Open";
        QTest::newRow("Laden table 2") << "BitBtn2"
                                       << "Label2"
                                       << "Lade ..."
                                       << "call Workbooks.Open";
        QTest::newRow("Speichern") << "BitBtn4"
                                   << "Label9"
                                   << "Speichere ..."
                                   << "put Range.Value";
    }
    void busyWindowPaintsDropsInputAndEscapeCancels() {
        QFETCH(QString, button);
        QFETCH(QString, status);
        QFETCH(QString, phase);
        QFETCH(QString, heldCall);
        // A finished run comes first. "Speichern" is enabled only then, and the cancelled work has
        // a result, counts and marks it could damage.
        runStarten();
        server->setSheet({{"neu", "1"}, {"neu", "2"}});
        ui.openAnswers = {"/daten/neu.xls"};
        ui.saveAnswers = {"/daten/Ergebnis.xls"};
        const std::string before = windowState();
        const auto& log = server->script().log;
        // Set up before the click, as are the counter and the spy, so that none of them misses the
        // beginning of the work.
        HeldCall held(server->script(), heldCall.toStdString());
        test::PaintCounter counter(form.get());
        QSignalSpy slow(task(), &BackgroundTask::slow);
        // A failed QVERIFY inside the handler only leaves the handler. The flag, set as its last
        // step, tells the test that all checks there were reached.
        bool checkedWhileBusy = false;
        // Runs in the window's thread while the work goes on in the worker, and the click below
        // hasn't returned yet.
        connect(task(), &BackgroundTask::started, form.get(), [&] {
            held.waitUntilReached();
            // Lets the worker go on however the handler is left. Without it a failed check would
            // leave the worker waiting and the click would never return.
            const auto goOn = qScopeGuard([&] { held.release(); });
            // The work waits in the server; the window still paints.
            const int paints = counter.paints;
            form->update();
            QCoreApplication::processEvents();
            QTRY_VERIFY(counter.paints > paints);
            // The signal may have arrived while events were processed above. Waiting for another
            // one would then run into the time limit, so the count is looked at first.
            QVERIFY(slow.count() > 0 || slow.wait());
            QCOMPARE(label(status.toLatin1().constData())->text(), phase);
            QVERIFY(control<QPushButton>("cancelButton")->isVisible());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            pokeEveryControl();
            // Comes last because it cancels the work; the input before it has to meet a window
            // that is still busy.
            QTest::keyClick(form.get(), Qt::Key_Escape);
            checkedWhileBusy = true;
        });

        this->button(button.toLatin1().constData())->click();
        // Delivers whatever is still queued, so input that was only put off instead of dropped
        // would take effect before the comparison.
        QCoreApplication::processEvents();

        QVERIFY(checkedWhileBusy);
        QCOMPARE(windowState(), before);
        // Exactly the one dialog that started the work, either for opening or for saving. The
        // pokes opened none.
        QCOMPARE(ui.openDialogs + ui.saveDialogs, 1);
        QVERIFY(ui.messages.empty());
        QVERIFY(ui.errors.empty());
        QVERIFY(!control<QPushButton>("cancelButton")->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        // The server was told to quit right after the held call, and asked for nothing else.
        const auto heldAt = std::find_if(log.begin(), log.end(), [&](const std::string& line) {
            return line.starts_with(heldCall.toStdString());
        });
        QCOMPARE(std::vector<std::string>(heldAt + 1, log.end()),
                 std::vector<std::string>{"call Application.Quit()"});
    }

    // A total of 0 means the end isn't known, and the label then shows the plain number of rows:
    // 1200 of 0 gives "1200 Zeilen", while 42 of 100 gives "42 %". after is the text once the work
    // has ended.
    void progressShowsInTheStatusLabel_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("heldCall");
        QTest::addColumn<quint32>("done");
        QTest::addColumn<quint32>("total");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("after");
        QTest::newRow("Laden, share of a known end")
            << "BitBtn1"
            << "Label1"
            << "call Workbooks.Open" << 42u << 100u << "Lade ... 42 %"
            << "1 Zeilen, 1 Spalten";
        QTest::newRow("Laden, rows of an unknown end")
            << "BitBtn2"
            << "Label2"
            << "call Workbooks.Open" << 1200u << 0u << "Lade ... 1200 Zeilen"
            << "1 Zeilen, 1 Spalten";
        QTest::newRow("Speichern, share of the rows written")
            << "BitBtn4"
            << "Label9"
            << "put Range.Value" << 63u << 100u << "Speichere ... 63 %"
            << QString::fromUtf8("2 Übereinstimmungen, 2 Zeilen Rest in Tabelle 1, "
                                 "2 Zeilen Rest in Tabelle 2");
    }
    void progressShowsInTheStatusLabel() {
        QFETCH(QString, button);
        QFETCH(QString, status);
        QFETCH(QString, heldCall);
        QFETCH(quint32, done);
        QFETCH(quint32, total);
        QFETCH(QString, shown);
        QFETCH(QString, after);
        runStarten();
        server->setSheet({{"neu"}});
        ui.openAnswers = {"/daten/neu.xls"};
        ui.saveAnswers = {"/daten/Ergebnis.xls"};
        // The report is made inside the held call, on the worker's thread, where a real call would
        // make it.
        HeldCall held(server->script(), heldCall.toStdString(), [&] {
            automation::reportProgress({done, total});
        });
        QSignalSpy slow(task(), &BackgroundTask::slow);
        QSignalSpy progressed(task(), &BackgroundTask::progressed);
        QString shownWhileBusy;
        connect(task(), &BackgroundTask::started, form.get(), [&] {
            held.waitUntilReached();
            const auto goOn = qScopeGuard([&] { held.release(); });
            // The share appears only once the run counts as slow, so both this signal and the
            // report itself have to have arrived before the label is read.
            QVERIFY(slow.count() > 0 || slow.wait());
            QVERIFY(progressed.count() > 0 || progressed.wait());
            // Kept in a variable because the label gets a new text when the work ends. If a check
            // above fails it stays empty, and the comparison after the click fails too.
            shownWhileBusy = label(status.toLatin1().constData())->text();
        });

        this->button(button.toLatin1().constData())->click();

        QCOMPARE(shownWhileBusy, shown);
        QCOMPARE(label(status.toLatin1().constData())->text(), after);
    }

    // While "Starten" runs, the window paints, shows "Vergleiche ..." with the share of the run
    // done once the run is slow, shows the busy cursor and drops every click, key and drop;
    // Escape then leaves the last run as it was. The check runs at the run's first report of
    // its progress; the run waits for it to be delivered, so the small match may end first but
    // the run cannot.
    void busyStartenPaintsShowsItsPhaseAndDropsInput() {
        runStarten();
        // With column 2 the run would find other matches. If it weren't cancelled properly, the
        // result, counts and marks would differ from the first run.
        edit("Edit1")->setText("2");
        edit("Edit2")->setText("2");
        const std::string before = windowState();
        test::PaintCounter counter(form.get());
        QSignalSpy slow(task(), &BackgroundTask::slow);
        bool entered = false;
        bool checkedWhileBusy = false;
        connect(task(), &BackgroundTask::progressed, form.get(), [&] {
            // Processing events inside this handler can deliver the next report and call it again.
            // Only the first call does the checks.
            if (std::exchange(entered, true))
                return;
            const int paints = counter.paints;
            form->update();
            QCoreApplication::processEvents();
            QTRY_VERIFY(counter.paints > paints);
            QVERIFY(slow.count() > 0 || slow.wait());
            QVERIFY(QRegularExpression(QStringLiteral("^Vergleiche \\.\\.\\. \\d+ %$"))
                        .match(label("Label9")->text())
                        .hasMatch());
            QVERIFY(control<QPushButton>("cancelButton")->isVisible());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            // Shows that the run waits for its first report to be handled, as the checks above
            // need.
            QVERIFY(task()->isRunning());
            pokeEveryControl();
            QTest::keyClick(form.get(), Qt::Key_Escape);
            checkedWhileBusy = true;
        });
        // Keeps events running until the first report has arrived, so a match that ends quickly
        // can't slip past the checks.
        connect(task(), &BackgroundTask::started, form.get(), [&] { QTRY_VERIFY(entered); });

        button("BitBtn3")->click();
        QCoreApplication::processEvents();

        QVERIFY(checkedWhileBusy);
        QCOMPARE(windowState(), before);
        // Starting a match asks for no file, and none of the pokes opened a dialog.
        QCOMPARE(ui.openDialogs + ui.saveDialogs, 0);
        QVERIFY(server->script().log.empty());
        QVERIFY(ui.messages.empty());
        QVERIFY(ui.errors.empty());
        QVERIFY(!control<QPushButton>("cancelButton")->isVisible());
        QVERIFY(!QApplication::overrideCursor());
    }

    void cancelledStartenKeepsTheLastRun() {
        runStarten();
        edit("Edit1")->setText("2");
        edit("Edit2")->setText("2");
        const std::string before = windowState();
        // Escape comes as soon as the run has started, before any progress is awaited. However far
        // the match gets, its outcome must not be taken over.
        connect(task(), &BackgroundTask::started, form.get(),
                [&] { QTest::keyClick(form.get(), Qt::Key_Escape); });

        button("BitBtn3")->click();

        QCOMPARE(windowState(), before);
        QVERIFY(ui.messages.empty());
        QVERIFY(ui.errors.empty());
    }

    // Escape once the match has reported how far it has come: it stops at its next checkpoint
    // instead of running to its end, and the last run's result, counts and marks stay.
    void cancelDuringALongMatchKeepsTheLastRun() {
        runStarten();
        // Millions of pairs: keys a, b, c against texts xay, xby, xcy, xdy.
        TableGrid keys;
        TableGrid texts;
        // One row more than the data, for the heading in row 0. 3000 keys against 30000 texts are
        // 90 million comparisons.
        keys.setRowCount(3001);
        texts.setRowCount(30001);
        for (TableGrid* table : {&keys, &texts}) {
            table->setCell(0, 0, "Spalte 1");
            table->setFixedRows(1);
        }
        // Each letter appears in 1000 keys and, below, in 7500 texts. Each key therefore matches
        // 7500 texts, 22.5 million pairs in all, enough for the run to report its progress before
        // it ends.
        for (int r = 1; r < keys.rowCount(); ++r)
            keys.setCell(0, r, std::string(1, static_cast<char>('a' + r % 3)));
        for (int r = 1; r < texts.rowCount(); ++r)
            texts.setCell(0, r, "x" + std::string(1, static_cast<char>('a' + r % 4)) + "y");
        tableModel("StringGrid1")->replace(std::move(keys));
        tableModel("StringGrid2")->replace(std::move(texts));
        // Taken after the tables were exchanged, since they are part of the state. The result,
        // counts and marks in it are still those of the small run, and both fields still say
        // column 1.
        const std::string before = windowState();
        QSignalSpy progressed(task(), &BackgroundTask::progressed);
        // Sends Escape on each report that arrives, so a second one must do no harm either.
        connect(task(), &BackgroundTask::progressed, form.get(),
                [&] { QTest::keyClick(form.get(), Qt::Key_Escape); });

        button("BitBtn3")->click();

        // Without a report there was no Escape, and the test would say nothing about cancelling in
        // the middle of a run.
        QVERIFY(progressed.count() > 0);
        QCOMPARE(windowState(), before);
        QVERIFY(ui.messages.empty());
        QVERIFY(ui.errors.empty());
    }

    // The result refers to the tables as they were when it was made.
    void ladenAfterStartenLeavesTheResult() {
        runStarten();
        const std::string result = dumpGrid(grid("StringGrid3"));
        const QString counts = label("Label9")->text();
        server->setSheet({{"ganz", "neu"}});
        // One answer for each of the two buttons, as both tables are replaced.
        ui.openAnswers = {"/daten/neu.xls", "/daten/neu.xls"};

        button("BitBtn1")->click();
        button("BitBtn2")->click();

        QCOMPARE(dumpGrid(grid("StringGrid1")), std::string("Spalte 1|Spalte 2\nganz|neu\n"));
        // The result takes its cells from the rows of the tables, so the old rows have to stay
        // alive for it after both tables were replaced.
        QCOMPARE(dumpGrid(grid("StringGrid3")), result);
        QCOMPARE(label("Label9")->text(), counts);
    }

    void abbrechenCancelsAndClosingWaitsForTheWork_data() {
        QTest::addColumn<bool>("close");
        QTest::newRow("Abbrechen") << false;
        QTest::newRow("closing the window") << true;
    }
    // Both ways have to cancel the load and leave the tables untouched. They differ only in
    // whether the window is still there afterwards.
    void abbrechenCancelsAndClosingWaitsForTheWork() {
        QFETCH(bool, close);
        server->setSheet({{"neu", "1"}});
        ui.openAnswers = {"/daten/neu.xls"};
        const std::string before = windowState();
        HeldCall held(server->script(), "call Workbooks.Open");
        connect(task(), &BackgroundTask::started, form.get(), [&] {
            held.waitUntilReached();
            const auto goOn = qScopeGuard([&] { held.release(); });
            if (close) {
                // Closing is refused for the moment and the window stays visible, because the
                // worker is still inside the held call. The request isn't forgotten: the window
                // closes once the work has ended.
                QVERIFY(!form->close());
                QVERIFY(form->isVisible());
            } else {
                QTest::mouseClick(control<QPushButton>("cancelButton"), Qt::LeftButton);
            }
        });

        button("BitBtn1")->click();

        // The controls can still be read after closing, since the window object lives until
        // cleanup().
        QCOMPARE(windowState(), before);
        QVERIFY(ui.errors.empty());
        QCOMPARE(form->isVisible(), !close);
        QCOMPARE(server->script().log.back(), std::string("call Application.Quit()"));
    }
    // A status text too wide for the window is drawn with "…" where it is cut, and shown whole
    // in its tooltip; one that fits is drawn whole.
    void statusTextTooWideIsDrawnWithAnEllipsis() {
        auto* status = qobject_cast<StatusLabel*>(label("Label9"));
        // shownText() exists only on StatusLabel, so the label has to be of that type and not a
        // plain QLabel.
        QVERIFY(status);
        const QString longText =
            QString::fromUtf8("9999999 Übereinstimmungen, 9999999 Zeilen Rest "
                              "in Tabelle 1, 9999999 Zeilen Rest in Tabelle 2");
        status->setText(longText);
        fitStatusLabel(status);
        const QString shown = status->shownText();
        QVERIFY2(shown.endsWith(QString::fromUtf8("…")), qPrintable(shown));
        // Without the ellipsis, which is a single character, the rest has to be the beginning of
        // the full text, not a shortened middle.
        QVERIFY(longText.startsWith(shown.chopped(1)));
        QVERIFY(status->fontMetrics().horizontalAdvance(shown) <= status->width());
        QCOMPARE(status->toolTip(), longText);
        // Grabbing makes the label paint itself, so its own drawing runs here. The sizes agree at
        // a device pixel ratio of 1, because a pixmap counts device pixels.
        QCOMPARE(status->grab().size(), status->size());

        const QString shortText = QString::fromUtf8(
            "1 Übereinstimmungen, 0 Zeilen Rest in Tabelle 1, 0 Zeilen Rest in Tabelle 2");
        status->setText(shortText);
        fitStatusLabel(status);
        QCOMPARE(status->shownText(), shortText);
    }

    // Hovering a header of a table says that a click picks that column.
    void columnHeaderToolTipSaysAClickPicks_data() {
        // column counts from 0, the text in the tooltip from 1. In brackets stands the first row's
        // cell of that column.
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("tip");
        QTest::newRow("table 1, first column")
            << "StringGrid1" << 0 << QString::fromUtf8("Klicken wählt Spalte 1 (12)");
        QTest::newRow("table 1, second column")
            << "StringGrid1" << 1 << QString::fromUtf8("Klicken wählt Spalte 2 (Apfel)");
        QTest::newRow("table 2") << "StringGrid2" << 1
                                 << QString::fromUtf8("Klicken wählt Spalte 2 (x)");
    }
    void columnHeaderToolTipSaysAClickPicks() {
        QFETCH(QString, grid);
        QFETCH(int, column);
        QFETCH(QString, tip);
        fillTables();
        auto* view = control<TableGridView>(grid.toLatin1().constData());
        QHeaderView* header = view->horizontalHeader();
        const QPoint point(header->sectionViewportPosition(column) + 5, header->height() / 2);
        // Sent directly instead of waiting for the mouse to rest. The event carries the global
        // position as well, where the tooltip is to appear.
        QHelpEvent hover(QEvent::ToolTip, point, header->viewport()->mapToGlobal(point));
        QApplication::sendEvent(header->viewport(), &hover);
        QCOMPARE(QToolTip::text(), tip);
        // The tooltip is shared by the whole program, so it is hidden before the next row reads
        // it.
        QToolTip::hideText();
    }
    // With an empty first cell there is nothing to put in brackets, and they are left out along
    // with it.
    void columnHeaderToolTipWithoutAFirstCellNamesTheColumn() {
        tableModel("StringGrid2")->replace(loadedTable({{"", "b"}}));
        QCOMPARE(control<TableGridView>("StringGrid2")->pickColumnToolTip(0),
                 QString::fromUtf8("Klicken wählt Spalte 1"));
    }

    // Each step of a run counts from its own start: a count that goes back names the next step,
    // so the shown progress never falls.
    void progressOnlyMovesForward() {
        server->setSheet({{"neu"}});
        ui.openAnswers = {"/daten/neu.xls"};
        HeldCall held(server->script(), "call Workbooks.Open");
        QSignalSpy slow(task(), &BackgroundTask::slow);
        QStringList shown;
        connect(task(), &BackgroundTask::started, form.get(), [&] {
            held.waitUntilReached();
            const auto goOn = qScopeGuard([&] { held.release(); });
            // Progress is shown in the label only once the run counts as slow.
            QVERIFY(slow.count() > 0 || slow.wait());
            // 34 after 99 goes back, so step 2 begins, and 80 continues it. 500 rows is no smaller
            // number than 80, but it changes from a share to a count without a known end, which
            // also begins a step. The return to 10 of 100 begins step 4.
            const std::pair<quint32, quint32> reports[] = {
                {40, 100}, {99, 100}, {34, 100}, {80, 100}, {500, 0}, {900, 0}, {10, 100}};
            for (const auto& [done, total] : reports) {
                // Emitted from the window's own thread, so the label already has its new text on
                // the next line and no report can overtake another.
                emit task()->progressed(done, total);
                shown << label("Label1")->text();
            }
        });

        button("BitBtn1")->click();

        QCOMPARE(shown,
                 (QStringList{"Lade ... 40 %", "Lade ... 99 %", "Lade ... Schritt 2: 34 %",
                              "Lade ... Schritt 2: 80 %", "Lade ... Schritt 3: 500 Zeilen",
                              "Lade ... Schritt 3: 900 Zeilen", "Lade ... Schritt 4: 10 %"}));
        QCOMPARE(label("Label1")->text(), QString("1 Zeilen, 1 Spalten"));
    }

    // A file manager that proposes to move the file is told it was copied (or linked), never
    // moved, so it keeps the file; one that offers nothing but a move is refused.
    void droppedFileIsNeverTakenAsAMove_data() {
        // offered is the set of actions the source allows, taken the one the window has to answer
        // with. Copying is preferred to linking, and IgnoreAction stands for a refusal.
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("taken");
        QTest::newRow("move or copy")
            << int(Qt::MoveAction | Qt::CopyAction) << int(Qt::CopyAction);
        QTest::newRow("move, copy or link")
            << int(Qt::MoveAction | Qt::CopyAction | Qt::LinkAction) << int(Qt::CopyAction);
        QTest::newRow("move or link")
            << int(Qt::MoveAction | Qt::LinkAction) << int(Qt::LinkAction);
        QTest::newRow("move only") << int(Qt::MoveAction) << int(Qt::IgnoreAction);
    }
    void droppedFileIsNeverTakenAsAMove() {
        QFETCH(int, offered);
        QFETCH(int, taken);
        const Qt::DropActions actions(offered);
        const bool accepted = taken != Qt::IgnoreAction;
        QTemporaryDir dir;
        const QString fileName = dir.filePath("kunden.xls");
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        server->setSheet({{"Nr"}, {"1"}});
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(fileName)});
        QWidget* target = control<TableGridView>("StringGrid1")->viewport();
        const QPoint point = target->rect().center();
        // Shift asks for a move, as in a file manager.

        QDragEnterEvent enter(point, actions, &mime, Qt::LeftButton, Qt::ShiftModifier);
        // Makes sure the simulated drag really proposes a move. Otherwise the test would pass
        // without touching the case it is for.
        QCOMPARE(enter.proposedAction(), Qt::MoveAction);
        QApplication::sendEvent(target, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        // A real drag sends enter, move and drop in this order, and each carries its own answer.
        // Unlike drop(), this goes on after a refusal, to see that all three refuse.
        QDragMoveEvent move(point, actions, &mime, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(target, &move);
        QCOMPARE(move.isAccepted(), accepted);
        QDropEvent dropped(QPointF(point), actions, &mime, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(target, &dropped);
        QCOMPARE(dropped.isAccepted(), accepted);
        // The action of a refused event has no meaning and isn't compared.
        if (accepted) {
            QCOMPARE(int(enter.dropAction()), taken);
            QCOMPARE(int(move.dropAction()), taken);
            QCOMPARE(int(dropped.dropAction()), taken);
        }
        // Runs the load that an accepted drop has queued to the window; after a refused one there
        // is nothing to run.
        QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);

        QVERIFY(ui.errors.empty());
        QCOMPARE(label("Label1")->text(),
                 accepted ? QString("2 Zeilen, 1 Spalten") : QString("0 Zeilen, 0 Spalten"));
        QVERIFY(QFile::exists(fileName));
    }

    // Closing asks while the result holds rows not saved since its run; "Nein" keeps the window.
    void closingAsksOnlyForAnUnsavedResult_data() {
        // before describes what happens before closing, and the test picks its steps from the
        // words in it. A new row has to use the same words.
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closes");
        QTest::newRow("no result") << "nothing" << false << false << true;
        QTest::newRow("unsaved, Nein") << "run" << false << true << false;
        QTest::newRow("unsaved, Ja") << "run" << true << true << true;
        QTest::newRow("saved") << "run and save" << false << false << true;
        // A new run makes the result unsaved again, although the one before was saved.
        QTest::newRow("run after the save") << "run, save, run" << false << true << false;
        QTest::newRow("failed save") << "run and failed save" << false << true << false;
        // A result without any rows, from tables never loaded, isn't worth a question. Neither is
        // the one after a refused run, which leaves only the title.
        QTest::newRow("empty result") << "empty run" << false << false << true;
        QTest::newRow("refused run") << "run, refused run" << false << false << true;
    }
    void closingAsksOnlyForAnUnsavedResult() {
        QFETCH(QString, before);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closes);
        if (before == "empty run") {
            edit("Edit1")->setText("1");
            edit("Edit2")->setText("1");
            button("BitBtn3")->click();
        } else if (before != "nothing") {
            runStarten();
        }
        // Applies to all rows with a save, also to "run, save, run", whose second run follows
        // further down.
        if (before.contains("save")) {
            ui.saveAnswers = {"/tmp/ergebnis/Abgleich.xls"};
            // The failing save reports its error as usual, but the result still counts as unsaved.
            if (before.contains("failed"))
                server->script().failOn = "call Workbook.SaveAs";
            button("BitBtn4")->click();
        }
        if (before == "run, save, run")
            button("BitBtn3")->click();
        if (before == "run, refused run") {
            // Table 2 has two columns here, so 9 is refused and the result grid is emptied.
            edit("Edit2")->setText("9");
            button("BitBtn3")->click();
        }
        QVERIFY(button("BitBtn3")->isEnabled());
        // An answer is ready in each case. Whether it was asked for shows in ui.questions,
        // compared at the end.
        ui.yesNoAnswers = {answer};

        // close() tells whether the window accepted closing, which for "Nein" has to be false.
        QCOMPARE(form->close(), closes);

        QCOMPARE(form->isVisible(), !closes);
        QCOMPARE(ui.questions,
                 asked ? std::vector<std::string>{"Das Ergebnis ist noch nicht gespeichert. "
                                                  "Trotzdem beenden?"}
                       : std::vector<std::string>{});
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc file has to be included below
// because a class with Q_OBJECT is defined in a source file here, not in a header.
QTEST_MAIN(TForm1Test)
#include "TForm1Test.moc"
