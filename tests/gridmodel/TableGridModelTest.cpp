/*
 * Tests how a TableGrid is shown through Qt's item model. A grid goes in by replace() or is
 * changed in place by modify(), which views see as one model reset. A fixed first row is served as
 * the horizontal header, so data row r lies in grid row r + 1; without a fixed row the numbers
 * agree. Grid cells are addressed column first, model indexes row first. Where a
 * QAbstractItemModelTester is attached, inconsistent signals or answers of the model fail the
 * test.
 */
#include "gridmodel/TableGridModel.h"
#include "tests/support/GridDump.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

using pairsheet::TableGrid;
using pairsheet::TableGridModel;
using pairsheet::test::makeGrid;

namespace {

// The model as text, header line first: "Spalte 1|Spalte 2" then one line per data row.
QString dumpModel(const TableGridModel& model) {
    QStringList lines;
    QStringList header;
    // A missing header turns into empty text, so a grid without a fixed row still gives a header
    // line, "|" for two columns.
    for (int c = 0; c < model.columnCount(); ++c)
        header << model.headerData(c, Qt::Horizontal).toString();
    lines << header.join('|');
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.index(r, c).data().toString();
        lines << cells.join('|');
    }
    return lines.join('\n');
}

TableGrid loadedTable() {
    TableGrid table = makeGrid({{"Spalte 1", "Spalte 2"}, {"12", "Äpfel"}, {"7", ""}});
    table.setFixedRows(1);
    return table;
}

} // namespace

class TableGridModelTest : public QObject {
    Q_OBJECT

private slots:
    void freshModelIsOneEmptyCell() {
        TableGridModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.columnCount(), 1);
        // One empty header line and one empty data line, joined by a single line break.
        QCOMPARE(dumpModel(model), QString("\n"));
    }

    void fixedRowIsTheHeaderNotADataRow() {
        TableGridModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.replace(loadedTable());
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(dumpModel(model), QString::fromUtf8("Spalte 1|Spalte 2\n12|Äpfel\n7|"));
        // Rows have no header at their side, and column 2 is one past the last of the two columns.
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.headerData(2, Qt::Horizontal).isValid());
    }

    // The header's tooltip names the column by its first data row, which is usually the file's
    // own header; an empty first cell leaves only "Spalte n".
    void headerTooltipShowsTheFirstDataRow() {
        TableGridModel model;
        model.replace(loadedTable());
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString("Spalte 1: 12"));
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString::fromUtf8("Spalte 2: Äpfel"));
        // The first data row has a value in column 2 but none in column 1, so the first tooltip
        // must end without a colon.
        TableGrid emptyFirstCell = makeGrid({{"Spalte 1", "Spalte 2"}, {"", "x"}});
        emptyFirstCell.setFixedRows(1);
        model.replace(std::move(emptyFirstCell));
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString("Spalte 1"));
        QVERIFY(!model.headerData(0, Qt::Vertical, Qt::ToolTipRole).isValid());
    }

    void gridWithoutFixedRowShowsEveryRowAsData() {
        TableGridModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The widest row sets the two columns; shorter rows, even the one without cells, read as
        // empty in the rest.
        model.replace(makeGrid({{"Übereinstimmungen"}, {}, {"a", "b"}}));
        QCOMPARE(dumpModel(model), QString::fromUtf8("|\nÜbereinstimmungen|\n|\na|b"));
    }

    void cellsAreReadOnlyAndSelectable() {
        TableGridModel model;
        model.replace(loadedTable());
        const Qt::ItemFlags flags = model.flags(model.index(0, 1));
        QVERIFY(flags & Qt::ItemIsSelectable);
        QVERIFY(flags & Qt::ItemIsEnabled);
        QVERIFY(!(flags & Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(0, 1), "x"));
        // Model row 0, column 1 is grid column 1, row 1, just below the header; the refused write
        // must have left it alone.
        QCOMPARE(model.grid().cell(1, 1), "Äpfel");
    }

    void modifyResetsViewsOnEveryChange() {
        TableGridModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.replace(loadedTable());
        // Attached after replace(), so that the count below covers modify() alone.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.modify([](TableGrid& grid) {
            grid.setRowCount(1); // drops the fixed row with the data rows
            grid.setColumnCount(3);
            grid.setCell(2, 0, "neu");
        });
        QCOMPARE(resets.count(), 1);
        // The former header row is the one row left and now counts as data, so the model has 1 row
        // and its header is empty.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(dumpModel(model), QString("||\nSpalte 1|Spalte 2|neu"));
    }

    void modifyThatThrowsStillCompletesTheReset() {
        TableGridModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // The first call succeeds and the second throws, since 5 fixed rows do not fit into 4; the
        // exception has to come out of modify() again.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, model.modify([](TableGrid& grid) {
            grid.setRowCount(4);
            grid.setFixedRows(5);
        }));
        QCOMPARE(resets.count(), 1);
        // Nothing is rolled back: the 4 rows set before the exception stay in place of the model's
        // single first row.
        QCOMPARE(model.rowCount(), 4);
        // A second change works, which it would not inside an unfinished reset.
        model.modify([](TableGrid& grid) { grid.setRowCount(2); });
        QCOMPARE(model.rowCount(), 2);
    }

    // A result refers to a snapshot of a table; loading the table again or changing it must not
    // reach into that snapshot.
    void snapshotStaysAsItWasWhateverTheModelDoes() {
        TableGridModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.replace(loadedTable());
        const std::shared_ptr<const TableGrid> first = model.snapshot();
        // While a snapshot is held, the change must not write to the grid it refers to. cell(0, 1)
        // is column 0, row 1, the first data cell.
        model.modify([](TableGrid& grid) { grid.setCell(0, 1, "anders"); });
        QCOMPARE(first->cell(0, 1), "12");
        QCOMPARE(model.grid().cell(0, 1), "anders");

        // Taken after the change, so the two snapshots hold different states, and replace() has to
        // leave both as they are.
        const std::shared_ptr<const TableGrid> second = model.snapshot();
        model.replace(TableGrid());
        QCOMPARE(second->cell(0, 1), "anders");
        QCOMPARE(first->cell(0, 1), "12");
        QCOMPARE(model.rowCount(), 1);
    }

    void millionRowsAreServedWithoutCopying() {
        TableGrid big;
        big.setColumnCount(20);
        // One row more than the million to be served, for the header: grid row 1,000,000 is data
        // row 999,999, the last one.
        big.setRowCount(1'000'001);
        big.setCell(0, 0, "Spalte 1");
        big.setCell(19, 1'000'000, "letzte");
        big.setFixedRows(1);
        TableGridModel model;
        model.replace(std::move(big));
        QCOMPARE(model.rowCount(), 1'000'000);
        QCOMPARE(model.index(999'999, 19).data().toString(), QString("letzte"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Spalte 1"));
    }
};

QTEST_GUILESS_MAIN(TableGridModelTest)
#include "TableGridModelTest.moc"
