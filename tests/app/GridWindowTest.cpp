#include "app/GridWindow.h"
#include "app/FindBar.h"
#include "app/GridWindows.h"
#include "app/HighlightDelegate.h"
#include "app/TableGridView.h"
#include "gridmodel/GridRowsModel.h"
#include "gridmodel/TableGridModel.h"
#include "tests/support/GridDump.h"
#include "tests/support/MatchFixtures.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace pairsheet;
using pairsheet::test::loadedTable;

namespace {

// A loaded table of rows rows and two columns: "Zeile r" and "r" in row r.
TableGrid numberedTable(int rows) {
    TableGrid table;
    table.setColumnCount(2);
    table.setRowCount(rows + 1);
    table.setCell(0, 0, "Spalte 1");
    table.setCell(1, 0, "Spalte 2");
    for (int r = 1; r <= rows; ++r) {
        table.setCell(0, r, "Zeile " + std::to_string(r));
        table.setCell(1, r, std::to_string(r));
    }
    table.setFixedRows(1);
    return table;
}

// What a view shows of its model: the header line when shown, then a line per row led by its
// number.
QString shown(const TableGridView* view) {
    const QAbstractItemModel* model = view->model();
    QStringList lines;
    if (view->horizontalHeader()->isVisibleTo(view->window())) {
        QStringList header;
        for (int c = 0; c < model->columnCount(); ++c)
            header << model->headerData(c, Qt::Horizontal).toString();
        lines << header.join('|');
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells{model->headerData(r, Qt::Vertical).toString() + ':'};
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        lines << cells.join('|');
    }
    return lines.join('\n');
}

// Runs the event loop until the find bar's search has ended; the search takes a step per round.
int stepsUntilEnded(FindBar* bar) {
    int rounds = 0;
    while (bar->isSearching()) {
        QCoreApplication::processEvents();
        ++rounds;
    }
    return rounds;
}

QString currentCell(const TableGridView* view) {
    const QModelIndex current = view->currentIndex();
    return QStringLiteral("%1,%2").arg(current.row()).arg(current.column());
}

} // namespace

class GridWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> owner;
    TableGridModel* table = nullptr;
    TableGridView* grid = nullptr;
    GridWindows* windows = nullptr;

    GridWindow* openWindow() {
        GridWindow* window = windows->open(grid);
        QApplication::setActiveWindow(window);
        [&] { QVERIFY(QTest::qWaitForWindowActive(window)); }();
        window->view()->setFocus();
        [&] { QCOMPARE(QApplication::focusWidget(), window->view()); }();
        return window;
    }

    // Types text into the find bar and searches forward or backward.
    void find(GridWindow* window, const QString& text, bool forward = true) {
        QTest::keyClick(window->view(), Qt::Key_F, Qt::ControlModifier);
        auto* field = window->findChild<QLineEdit*>("findText");
        QVERIFY(field->isVisible());
        field->setText(text);
        if (forward)
            window->findBar()->findNext();
        else
            window->findBar()->findPrevious();
    }

private slots:
    void init() {
        owner = std::make_unique<QWidget>();
        table = new TableGridModel(owner.get());
        grid = new TableGridView(table, owner.get());
        windows = new GridWindows(owner.get());
        windows->offer(grid, QStringLiteral("Tabelle 1"));
        owner->resize(400, 300);
        grid->setGeometry(0, 0, 400, 300);
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
    }

    void cleanup() { owner.reset(); }

    // A double-click on a cell opens a normal, resizable window on the same grid, header kept on
    // top, every row with its number in the table, the clicked row current.
    void doubleClickOpensTheGridInItsOwnWindow() {
        table->replace(loadedTable({{"12", "Apfel"}, {"7", "Birne"}, {"3", "Kirsche"}}));
        windows->setDetail(table, QStringLiteral("kunden.xlsx"));
        const QRect cell = grid->visualRect(table->index(1, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());

        QCOMPARE(windows->windows().size(), 1);
        GridWindow* window = windows->windows().front();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QAbstractItemModelTester tester(window->rows(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(window->windowTitle(), QString::fromUtf8("Tabelle 1 – kunden.xlsx"));
        QVERIFY(window->isWindow());
        QVERIFY(window->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(window->maximumSize().width() > 10000);
        QCOMPARE(shown(window->view()),
                 QString("Spalte 1|Spalte 2\n1:|12|Apfel\n2:|7|Birne\n3:|3|Kirsche"));
        QVERIFY(window->view()->verticalHeader()->isVisible());
        QCOMPARE(window->view()->currentIndex().row(), 1);
        // The window reads the table's own grid: nothing was copied.
        QCOMPARE(window->rows()->grid().cell(1, 2).data(), table->grid().cell(1, 2).data());
    }

    // The context menu's entry and its shortcut on the focused grid open a window as well; each
    // opens one more, and the titles follow what the grid holds.
    void contextMenuEntryAndShortcutOpenMoreWindows() {
        table->replace(loadedTable({{"a"}}));
        QAction* entry = grid->findChild<QAction*>("openWindowAction");
        QVERIFY(entry);
        QVERIFY(grid->actions().contains(entry));
        QCOMPARE(grid->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(entry->text(), QString("In eigenem Fenster anzeigen"));
        entry->trigger();
        grid->setFocus();
        owner->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(owner.get()));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(windows->windows().size(), 2);
        for (GridWindow* window : windows->windows())
            QCOMPARE(window->windowTitle(), QString("Tabelle 1"));
        windows->setDetail(table, QStringLiteral("b.csv"));
        for (GridWindow* window : windows->windows())
            QCOMPARE(window->windowTitle(), QString::fromUtf8("Tabelle 1 – b.csv"));
        // A new table drops the old name until the new one is given.
        table->replace(loadedTable({{"b"}}));
        QCOMPARE(windows->windows().front()->windowTitle(), QString("Tabelle 1"));
    }

    // A table loaded again is what every open window shows from then on; the old grid is gone,
    // and nothing in the window still reads it (run under ASan to see a stray read).
    void windowFollowsTheTableLoadedAgain() {
        table->replace(numberedTable(300));
        GridWindow* window = openWindow();
        QAbstractItemModelTester tester(window->rows(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        window->view()->scrollToBottom();
        window->view()->selectRow(299);
        window->view()->viewport()->grab();
        window->view()->setCurrentIndex(window->rows()->index(299, 1));

        table->replace(loadedTable({{"neu", "Tabelle"}}));
        window->view()->viewport()->grab();
        window->view()->verticalHeader()->viewport()->grab();
        QCOMPARE(shown(window->view()), QString("Spalte 1|Spalte 2\n1:|neu|Tabelle"));
        window->view()->selectAll();
        window->view()->copySelection();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("neu\tTabelle\n"));
    }

    // Columns are as wide as their texts in a sample of the first rows, so a million rows open
    // at once; the widest is held to a readable width.
    void columnsAreFittedOnASampleOfRows() {
        TableGrid big = numberedTable(1'000'000);
        big.setCell(0, 5, std::string(400, 'W'));
        big.setCell(1, 999'999, std::string(200, 'W'));
        table->replace(std::move(big));
        GridWindow* window = openWindow();
        QHeaderView* columns = window->view()->horizontalHeader();
        QCOMPARE(columns->sectionSize(0), GridWindow::kMaxColumnWidth);
        const int width = columns->sectionSize(1);
        QVERIFY2(width < 100, qPrintable(QString::number(width)));
        QVERIFY(width >= QFontMetrics(window->view()->font()).horizontalAdvance("Spalte 2"));
        QCOMPARE(window->rows()->headerData(999'999, Qt::Vertical).toInt(), 1'000'000);
    }

    // Ctrl+F opens the find bar; each search goes on from the current cell, marks the hit as
    // current and says where it is; a text found nowhere says so and leaves the current cell.
    void findGoesFromHitToHit() {
        table->replace(loadedTable(
            {{"Müller", "Berlin"}, {"Meier", "Bremen"}, {"MÜLLER-Lüdenscheidt", "Bonn"}}));
        GridWindow* window = openWindow();
        FindBar* bar = window->findBar();
        QVERIFY(bar->isHidden());
        find(window, "müller");
        stepsUntilEnded(bar);
        QCOMPARE(currentCell(window->view()), QString("0,0"));
        QCOMPARE(bar->statusText(), QString("Zeile 1, Spalte 1"));
        bar->findNext();
        stepsUntilEnded(bar);
        QCOMPARE(currentCell(window->view()), QString("2,0"));
        bar->findNext();
        stepsUntilEnded(bar);
        QCOMPARE(currentCell(window->view()), QString("0,0"));
        bar->findPrevious();
        stepsUntilEnded(bar);
        QCOMPARE(currentCell(window->view()), QString("2,0"));
        QTest::keyClick(window, Qt::Key_F3);
        stepsUntilEnded(bar);
        QCOMPARE(currentCell(window->view()), QString("0,0"));

        window->findChild<QCheckBox*>("findMatchCase")->setChecked(true);
        bar->findNext();
        stepsUntilEnded(bar);
        QCOMPARE(bar->statusText(), QString("Nicht gefunden"));
        QCOMPARE(currentCell(window->view()), QString("0,0"));

        find(window, "Hamburg");
        stepsUntilEnded(bar);
        QCOMPARE(bar->statusText(), QString("Nicht gefunden"));
    }

    // Every cell in view that holds the text shows each place of it marked; a closed bar marks
    // nothing.
    void hitsInViewAreMarked() {
        table->replace(loadedTable({{"abab", "x"}, {"b", "AB"}}));
        GridWindow* window = openWindow();
        auto* delegate = qobject_cast<HighlightDelegate*>(window->view()->itemDelegate());
        QVERIFY(delegate);
        find(window, "ab");
        stepsUntilEnded(bar(window));
        const auto places = [&](int row, int column) {
            QStringList found;
            for (const auto& [colour, parts] :
                 delegate->markedParts(window->rows()->index(row, column)))
                for (const auto& [at, length] : parts)
                    found << QStringLiteral("%1+%2").arg(at).arg(length);
            return found.join(' ');
        };
        QCOMPARE(places(0, 0), QString("0+2 2+2"));
        QCOMPARE(places(0, 1), QString());
        QCOMPARE(places(1, 1), QString("0+2"));
        window->view()->viewport()->grab();
        QTest::keyClick(window->findChild<QLineEdit*>("findText"), Qt::Key_Escape);
        QVERIFY(bar(window)->isHidden());
        QCOMPARE(places(0, 0), QString());
    }

    // A search through a long table runs in steps, between the window's events, showing how far
    // it has come; "Anhalten" stops it where it is, the current cell unchanged, and a table
    // loaded again also ends it.
    void longSearchRunsInStepsAndCanBeStopped() {
        const int rows = 100'000;
        table->replace(numberedTable(rows));
        GridWindow* window = openWindow();
        FindBar* bar = window->findBar();
        auto* stop = window->findChild<QPushButton*>("findStop");
        QSignalSpy ended(bar, &FindBar::searchEnded);

        find(window, "Zeile 100000");
        QVERIFY(bar->isSearching());
        QVERIFY(stop->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(bar->isSearching());
        QVERIFY2(bar->statusText().startsWith(QString::fromUtf8("Suche … ")),
                 qPrintable(bar->statusText()));
        const int rounds = stepsUntilEnded(bar);
        QVERIFY(rounds >= int(2 * rows / FindBar::kCellsPerStep) - 1);
        QCOMPARE(currentCell(window->view()), QString("99999,0"));
        QCOMPARE(bar->statusText(), QString("Zeile 100000, Spalte 1"));

        window->view()->setCurrentIndex(window->rows()->index(5, 1));
        find(window, "gibt es nicht");
        QCoreApplication::processEvents();
        QTest::mouseClick(stop, Qt::LeftButton);
        QVERIFY(!bar->isSearching());
        QCOMPARE(bar->statusText(), QString("Suche angehalten"));
        QCOMPARE(currentCell(window->view()), QString("5,1"));
        QVERIFY(stop->isHidden());

        find(window, "gibt es nicht");
        QCoreApplication::processEvents();
        QVERIFY(bar->isSearching());
        table->replace(numberedTable(10));
        QVERIFY(!bar->isSearching());
        QCOMPARE(ended.count(), 3);
    }

private:
    static FindBar* bar(GridWindow* window) { return window->findBar(); }
};

QTEST_MAIN(GridWindowTest)
#include "GridWindowTest.moc"
