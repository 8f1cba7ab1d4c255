#include "gridmodel/GridRowsModel.h"
#include "gridmodel/TableGridModel.h"
#include "tests/support/GridDump.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using pairsheet::GridRowsModel;
using pairsheet::TableGrid;
using pairsheet::TableGridModel;
using pairsheet::test::dumpGrid;
using pairsheet::test::makeGrid;

namespace {

TableGrid loadedTable(std::initializer_list<std::initializer_list<const char*>> rows) {
    TableGrid grid = makeGrid(rows);
    grid.setFixedRows(1);
    return grid;
}

// The row numbers the model shows down its side, joined by spaces.
QString rowNumbers(const GridRowsModel& model) {
    QStringList numbers;
    for (int r = 0; r < model.rowCount(); ++r)
        numbers << model.headerData(r, Qt::Vertical).toString();
    return numbers.join(' ');
}

} // namespace

class GridRowsModelTest : public QObject {
    Q_OBJECT

private slots:
    // The rows chosen are read from the source, header kept, each with its number there.
    void showsTheChosenRowsOfTheSource() {
        TableGridModel source;
        source.replace(loadedTable({{"Spalte 1"}, {"a"}, {"b"}, {"c"}, {"d"}}));
        GridRowsModel rows(&source);
        QAbstractItemModelTester tester(&rows,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(dumpGrid(rows.grid()), std::string("Spalte 1\na\nb\nc\nd\n"));
        QCOMPARE(rowNumbers(rows), QString("1 2 3 4"));

        rows.showRange(1, 2);
        QCOMPARE(dumpGrid(rows.grid()), std::string("Spalte 1\nb\nc\n"));
        QCOMPARE(rowNumbers(rows), QString("2 3"));
        QCOMPARE(rows.headerData(0, Qt::Horizontal).toString(), QString("Spalte 1"));

        rows.showRows({3, 0, 9, -1});
        QCOMPARE(dumpGrid(rows.grid()), std::string("Spalte 1\nd\na\n"));
        QCOMPARE(rowNumbers(rows), QString("4 1"));
        QCOMPARE(rows.rowOf(0), std::optional<int>(1));
        QCOMPARE(rows.rowOf(1), std::nullopt);

        rows.showRows({});
        QCOMPARE(rows.rowCount(), 0);
        rows.showRange(3, 10);
        QCOMPARE(rowNumbers(rows), QString("4"));
        rows.showAll();
        QVERIFY(rows.showsAll());
        QCOMPARE(rows.rowCount(), 4);
    }

    // A result has no fixed row; choosing none of its rows leaves the one empty row of a grid.
    void emptyChoiceWithoutFixedRowIsOneEmptyRow() {
        TableGridModel source;
        source.replace(makeGrid({{"x", "y"}, {"z", "w"}}));
        GridRowsModel rows(&source);
        QAbstractItemModelTester tester(&rows,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.showRows({});
        QCOMPARE(dumpGrid(rows.grid()), std::string("|\n"));
        QVERIFY(!rows.headerData(0, Qt::Vertical).isValid());
    }

    // Rows chosen in the old grid mean nothing in a new one: all of the new one is shown.
    void replacedSourceShowsAllOfTheNewGrid() {
        TableGridModel source;
        source.replace(loadedTable({{"Spalte 1"}, {"a"}, {"b"}, {"c"}}));
        GridRowsModel rows(&source);
        QAbstractItemModelTester tester(&rows,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.showRows({2});
        QSignalSpy replaced(&rows, &GridRowsModel::sourceReplaced);
        QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
        source.replace(loadedTable({{"Spalte 1"}, {"neu"}}));
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(reset.count(), 1);
        QVERIFY(rows.showsAll());
        QCOMPARE(dumpGrid(rows.grid()), std::string("Spalte 1\nneu\n"));
    }
};

QTEST_GUILESS_MAIN(GridRowsModelTest)
#include "GridRowsModelTest.moc"
