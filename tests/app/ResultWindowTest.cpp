/*
 * Runs the real match over two small tables and checks how the result window presents the outcome.
 * init builds fresh models, grids and windows for each test; run matches the tables and replaces
 * the result model, and openResult opens the window on it. Later runs reach that same open window
 * through the model. shownRows and markedTexts turn rows and marks into plain text for comparison.
 * The expected row numbers follow from the sample tables, so changing those shifts them.
 */
#include "app/ResultWindow.h"
#include "app/GridWindow.h"
#include "app/GridWindows.h"
#include "app/HighlightDelegate.h"
#include "app/TableGridView.h"
#include "gridmodel/GridRowsModel.h"
#include "gridmodel/GridValueModel.h"
#include "gridmodel/TableGridModel.h"
#include "match/MatchRun.h"
#include "tests/support/GridDump.h"
#include "tests/support/MatchFixtures.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace pairsheet;
using pairsheet::test::loadedTable;

namespace {

// The window's rows as "number: cells", one per line.
QString shownRows(const ResultWindow* window) {
    const GridRowsModel* model = window->rows();
    QStringList lines;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        // The header gives the row's number in the whole result, counted from 1, so a filtered
        // section keeps its original numbers.
        lines << model->headerData(r, Qt::Vertical).toString() + ": " + cells.join('|');
    }
    return lines.join('\n');
}

// The marked places of a cell as the text they mark, "[MÜLLER]" per place.
QString markedTexts(const ResultWindow* window, int row, int column) {
    auto* delegate = qobject_cast<HighlightDelegate*>(window->view()->itemDelegate());
    // row and column count from 0 within the rows now shown, not within the whole result.
    const QModelIndex index = window->rows()->index(row, column);
    const QString text = index.data().toString();
    QStringList marked;
    for (const auto& [colour, parts] : delegate->markedParts(index))
        for (const auto& [at, length] : parts)
            marked << '[' + text.mid(at, length) + ']';
    return marked.join(' ');
}

} // namespace

class ResultWindowTest : public QObject {
    Q_OBJECT

private:
    // Parent of the objects that init creates. The raw pointers below own nothing and are stale
    // from cleanup until the next init.
    std::unique_ptr<QWidget> owner;
    TableGridModel* model1 = nullptr;
    TableGridModel* model2 = nullptr;
    GridValueModel<ResultGrid>* model3 = nullptr;
    TableGridView* grid1 = nullptr;
    TableGridView* grid2 = nullptr;
    TableGridView* grid3 = nullptr;
    GridWindows* windows = nullptr;

    void run(const MatchOptions& options) {
        ResultGrid result;
        TableGrid marks1, marks2;
        const MatchRunResult outcome =
            runMatch(model1->snapshot(), "1", model2->snapshot(), "2", result, marks1, marks2,
                     defaultMemoryBudget(), options);
        QCOMPARE(outcome.outcome, MatchOutcome::Done);
        model3->replace(std::move(result));
    }

    ResultWindow* openResult() {
        auto* window = qobject_cast<ResultWindow*>(windows->open(grid3));
        // QVERIFY returns without a value when it fails, which would not compile in a function
        // that returns a pointer; the lambda gives it a void function to leave.
        [&] { QVERIFY(window); }();
        return window;
    }

private slots:
    void init() {
        owner = std::make_unique<QWidget>();
        model1 = new TableGridModel(owner.get());
        model2 = new TableGridModel(owner.get());
        model3 = new GridValueModel<ResultGrid>(owner.get());
        grid1 = new TableGridView(model1, owner.get());
        grid2 = new TableGridView(model2, owner.get());
        grid3 = new TableGridView(model3, owner.get());
        windows = new GridWindows(owner.get());
        windows->offer(grid1, QStringLiteral("Tabelle 1"));
        windows->offer(grid2, QStringLiteral("Tabelle 2"));
        // The result is offered together with both table grids, to which a double-click on a
        // result row leads back.
        windows->offerResult(grid3, model3, grid1, grid2);
        // Ignoring case, "müller" is found in rows 1 and 4 of table 2 and "meier" in rows 2 and 4,
        // while "x" and "Schulz" find no partner. That makes four pairs and one rest row per
        // table.
        model1->replace(loadedTable({{"müller", "A"}, {"x"}, {"meier", "B"}}));
        model2->replace(loadedTable({{"1", "Herr MÜLLER, Müller"},
                                     {"2", "Frau Meier"},
                                     {"3", "Schulz"},
                                     {"4", "MEIER-müller"}}));
    }

    void cleanup() { owner.reset(); }

    // Each choice of the filter shows its section's rows, numbered as in the result.
    void sectionFilterShowsOneSection() {
        run(MatchOptions{.ignoreCase = true});
        ResultWindow* window = openResult();
        // Lives until the end of the test and so checks the model's signals and indexes at every
        // filter change and at the second run.
        QAbstractItemModelTester tester(window->rows(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto* filter = window->findChild<QComboBox*>("sectionFilter");
        QCOMPARE(filter->count(), 4);
        QCOMPARE(filter->itemText(0), QString("Alle"));
        QCOMPARE(filter->itemText(1), QString::fromUtf8("Übereinstimmungen"));
        QCOMPARE(filter->itemText(2), QString("Rest Tabelle 1"));
        QCOMPARE(filter->itemText(3), QString("Rest Tabelle 2"));
        // Two leading rows, 4 pairs, 3 rows between, 1 rest row, 3 rows between and 1 rest row
        // make 14. The pairs thus have the numbers 3 to 6 and the rest rows 10 and 14.
        QCOMPARE(window->rows()->rowCount(), 2 + 4 + 3 + 1 + 3 + 1);

        window->showSection(ResultWindow::Section::Pairs);
        QCOMPARE(shownRows(window), QString::fromUtf8("3: müller|A|1|Herr MÜLLER, Müller\n"
                                                      "4: müller|A|4|MEIER-müller\n"
                                                      "5: meier|B|2|Frau Meier\n"
                                                      "6: meier|B|4|MEIER-müller"));
        window->showSection(ResultWindow::Section::Rest1);
        QCOMPARE(shownRows(window), QString("10: x|||"));
        window->showSection(ResultWindow::Section::Rest2);
        QCOMPARE(shownRows(window), QString("14: 3|Schulz||"));
        // The combo box has to follow a section chosen by code.
        QCOMPARE(filter->currentIndex(), 3);
        window->showSection(ResultWindow::Section::All);
        QCOMPARE(window->rows()->rowCount(), 14);

        // A new run shows all of its result again.
        window->showSection(ResultWindow::Section::Pairs);
        run({});
        QCOMPARE(filter->currentIndex(), 0);
        // With case respected only "MEIER-müller" holds a key, which leaves 1 pair and 2 and 3
        // rest rows. The total is 14 again, but the pairs alone would show 1 row.
        QCOMPARE(window->rows()->rowCount(), 2 + 1 + 3 + 2 + 3 + 3);
    }

    // The table-2 key cell of a pair row shows every place the key was found, under the run's
    // own options; other cells and rest rows show none.
    void keyPlacesFollowTheRunsOptions() {
        run(MatchOptions{.ignoreCase = true});
        ResultWindow* window = openResult();
        window->showSection(ResultWindow::Section::Pairs);
        QCOMPARE(markedTexts(window, 0, 3), QString::fromUtf8("[MÜLLER] [Müller]"));
        QCOMPARE(markedTexts(window, 1, 3), QString::fromUtf8("[müller]"));
        // The same cell as in row 1, paired here with "meier": only the key of its own pair is
        // marked.
        QCOMPARE(markedTexts(window, 3, 3), QString::fromUtf8("[MEIER]"));
        QCOMPARE(markedTexts(window, 0, 0), QString());
        QCOMPARE(markedTexts(window, 0, 2), QString());

        run(MatchOptions{.ignoreCase = true, .mode = MatchMode::Ends});
        window->showSection(ResultWindow::Section::Pairs);
        // Of the two places in "Herr MÜLLER, Müller" only the one at the end of the cell counts in
        // this mode.
        QCOMPARE(markedTexts(window, 0, 3), QString::fromUtf8("[Müller]"));

        run({});
        window->showSection(ResultWindow::Section::Pairs);
        // Row 0 is now the pair with "MEIER-müller", the only one left when case counts.
        QCOMPARE(markedTexts(window, 0, 3), QString::fromUtf8("[müller]"));
        window->showSection(ResultWindow::Section::Rest2);
        // Rest rows start at the first column, so column 1 holds the key cell of table 2 here.
        QCOMPARE(markedTexts(window, 0, 1), QString());
        // Paints the rows once so that the drawing code runs too; the picture is not compared.
        window->view()->viewport()->grab();
    }

    // Every row says which table rows it repeats, in its tooltip and its number's.
    void eachRowNamesItsOrigin() {
        run(MatchOptions{.ignoreCase = true});
        ResultWindow* window = openResult();
        const auto toolTip = [&](int row) {
            return window->rows()->index(row, 1).data(Qt::ToolTipRole).toString();
        };
        QCOMPARE(toolTip(0), QString());
        // Index 2 is row number 3, the first pair; the two rows before it repeat no table row and
        // have no tooltip.
        QCOMPARE(toolTip(2), QString::fromUtf8("Tabelle 1, Zeile 1 · Tabelle 2, Zeile 1"));
        QCOMPARE(toolTip(5), QString::fromUtf8("Tabelle 1, Zeile 3 · Tabelle 2, Zeile 4"));
        QCOMPARE(toolTip(9), QString("Tabelle 1, Zeile 2"));
        QCOMPARE(toolTip(13), QString("Tabelle 2, Zeile 3"));
        window->showSection(ResultWindow::Section::Rest2);
        QCOMPARE(window->rows()->headerData(0, Qt::Vertical, Qt::ToolTipRole).toString(),
                 QString("Tabelle 2, Zeile 3"));
    }

    // "Hinweise" lists the run's hints; a click on one shows the rows it is about, and a new
    // run lists its own.
    void hintsAreListedAndShowTheirRows() {
        model1->replace(loadedTable({{"", "A"}, {"x"}, {"meier ", "B"}}));
        run({});
        ResultWindow* window = openResult();
        auto* panel = window->findChild<QWidget*>("hintPanel");
        QVERIFY(!panel->isHidden());
        QCOMPARE(window->hints().size(), std::size_t(3));
        auto* line = window->findChild<QPushButton*>("hint0");
        QCOMPARE(line->text(), QString::fromUtf8("1 leere Schlüssel in Tabelle 1"));
        line->click();
        QCOMPARE(shownRows(window), QString("6: |A||"));
        QCOMPARE(window->noteText(), line->text());
        QCOMPARE(window->findChild<QPushButton*>("hint1")->text(),
                 QString::fromUtf8("1 Schlüsselzellen mit Leerzeichen am Anfang oder Ende"));
        window->showHintRows(2);
        // There is no pair, so the rest of table 1 has the numbers 6 to 8 and that of table 2 12
        // to 15. This hint gathers rows from both: "meier " differs from the text in rows 2 and 4
        // only by case and its trailing space.
        QCOMPARE(shownRows(window), QString("8: meier |B||\n13: 2|Frau Meier||\n"
                                            "15: 4|MEIER-müller||"));

        model1->replace(loadedTable({{"Schulz"}}));
        run({});
        QVERIFY(window->hints().empty());
        QVERIFY(panel->isHidden());
        // The buttons of old hints are removed, not just hidden with the panel.
        QVERIFY(!window->findChild<QPushButton*>("hint0"));
    }

    // A double-click on a pair row shows the row of the table whose cell was clicked, on a rest
    // row that of its table, in the table's newest window; a table loaded again since the run no
    // longer holds the row, and the window says so.
    void doubleClickShowsTheRowInItsTable() {
        run(MatchOptions{.ignoreCase = true});
        ResultWindow* window = openResult();
        window->showSection(ResultWindow::Section::Pairs);
        window->showTableRowOf(window->rows()->index(3, 3));
        // The result window itself counts, so one table window has been added.
        QCOMPARE(windows->windows().size(), 2);
        GridWindow* table2Window = windows->windows().back();
        QCOMPARE(table2Window->rows()->source(), model2);
        QCOMPARE(table2Window->view()->currentIndex().row(), 3);

        window->showTableRowOf(window->rows()->index(0, 3));
        // A second row of the same table reuses the window that is already open and only moves its
        // current row.
        QCOMPARE(windows->windows().size(), 2);
        QCOMPARE(table2Window->view()->currentIndex().row(), 0);

        window->showTableRowOf(window->rows()->index(3, 0));
        QCOMPARE(windows->windows().size(), 3);
        QCOMPARE(windows->windows().back()->rows()->source(), model1);
        QCOMPARE(windows->windows().back()->view()->currentIndex().row(), 2);

        window->showSection(ResultWindow::Section::Rest1);
        // Replaced without a new run, so the result still names row 2 of the old table.
        model1->replace(loadedTable({{"neu"}}));
        // In a pair row column 3 would lead to table 2; a rest row leads to its own table
        // whichever cell is clicked.
        window->showTableRowOf(window->rows()->index(0, 3));
        QCOMPARE(window->noteText(),
                 QString("Tabelle 1 wurde seit dem Abgleich neu geladen; ihre Zeile 2 ist dort "
                         "nicht mehr zu sehen."));
        QCOMPARE(windows->windows().size(), 3);
    }
};

QTEST_MAIN(ResultWindowTest)
#include "ResultWindowTest.moc"
