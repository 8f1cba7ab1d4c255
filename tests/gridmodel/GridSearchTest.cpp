/*
 * Tests the search for the next cell holding a text, and the finding of that text's places within
 * one cell. A GridSearch gets its grid, text, start cell and direction, then advance() is called
 * until it returns true; hit(), checked() and total() tell how it went. Cells are taken row by row
 * through the data rows, wrapping at the ends. The table used has 3 data rows of 2 cells, so a
 * search without a hit checks 6, unless its text is empty.
 */
#include "gridmodel/GridSearch.h"
#include "tests/support/GridDump.h"

#include <QTest>

#include <optional>

using pairsheet::DataCell;
using pairsheet::GridSearch;
using pairsheet::SearchText;
using pairsheet::TableGrid;
using pairsheet::test::makeGrid;

// The test's data table stores typed values, so the optional cell has to be a Qt metatype for
// addColumn and QFETCH.
Q_DECLARE_METATYPE(std::optional<DataCell>)

namespace {

// A loaded table: its header row, then three data rows.
TableGrid table() {
    TableGrid grid = makeGrid({{"Spalte 1", "Spalte 2"},
                               {"Müller", "Berlin"},
                               {"Meier", "Bremen"},
                               {"müller-Lüdenscheidt", "Bonn"}});
    // Results count data rows from 0 below this header: "Bonn" in grid row 3 is the cell "2,1".
    grid.setFixedRows(1);
    return grid;
}

QString cellText(std::optional<DataCell> cell) {
    return cell ? QStringLiteral("%1,%2").arg(cell->row).arg(cell->column) : QStringLiteral("-");
}

} // namespace

class GridSearchTest : public QObject {
    Q_OBJECT

private slots:
    void findsTheNextCell_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<std::optional<DataCell>>("from");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("hit");
        QTest::addColumn<int>("checked");

        const std::optional<DataCell> none;
        QTest::newRow("first hit from no cell") << "Br" << true << none << true << "1,1" << 4;
        // Starting after 0,0, the search wraps behind 2,1 and reaches its own start cell last, so
        // the match there takes all 6 checks.
        QTest::newRow("after the current cell")
            << "Müller" << true << std::optional{DataCell{0, 0}} << true << "0,0" << 6;
        QTest::newRow("case ignored")
            << "MÜLLER" << false << std::optional{DataCell{0, 0}} << true << "2,0" << 4;
        QTest::newRow("case kept") << "MÜLLER" << true << none << true << "-" << 6;
        QTest::newRow("backwards from the last cell") << "B" << true << none << false << "2,1" << 1;
        // Backwards from 0,1 comes 0,0, then the wrap to 2,1: 2 checks.
        QTest::newRow("backwards round the start")
            << "Bonn" << true << std::optional{DataCell{0, 1}} << false << "2,1" << 2;
        QTest::newRow("at the current cell")
            << "Müller" << true << std::optional{DataCell{0, 0}} << true << "0,0" << 1;
        QTest::newRow("header row is no data") << "Spalte" << true << none << true << "-" << 6;
        QTest::newRow("empty text finds nothing") << "" << true << none << true << "-" << 0;
    }

    void findsTheNextCell() {
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(std::optional<DataCell>, from);
        QFETCH(bool, forward);
        QFETCH(QString, hit);
        QFETCH(int, checked);
        // The start mode has no column of its own but hangs on this row's tag, so renaming that
        // row changes what is tested.
        const bool atFrom = QByteArray(QTest::currentDataTag()) == "at the current cell";
        const TableGrid grid = table();
        GridSearch search(
            grid, SearchText(text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive), from,
            forward ? GridSearch::Direction::Forward : GridSearch::Direction::Backward,
            atFrom ? GridSearch::Start::AtFrom : GridSearch::Start::AfterFrom);
        // 100 is more than the 6 cells, so one call has to finish; true means finished, with or
        // without a hit.
        QVERIFY(search.advance(100));
        QCOMPARE(cellText(search.hit()), hit);
        QCOMPARE(search.checked(), std::uint64_t(checked));
    }

    // The search goes a budget of cells at a time and says how far it has come.
    void advancesInSteps() {
        const TableGrid grid = table();
        GridSearch search(grid, SearchText("Bonn", Qt::CaseSensitive), std::nullopt,
                          GridSearch::Direction::Forward);
        QCOMPARE(search.total(), std::uint64_t(6));
        QVERIFY(!search.advance(2));
        QCOMPARE(search.checked(), std::uint64_t(2));
        QVERIFY(!search.hit());
        QVERIFY(!search.advance(3));
        // Five cells are done by now. Of this budget of 3 just one is used, for the last cell,
        // "Bonn", so checked() ends at 6.
        QVERIFY(search.advance(3));
        QCOMPARE(cellText(search.hit()), QString("2,1"));
        QCOMPARE(search.checked(), std::uint64_t(6));
    }

    void occurrencesAreEveryPlaceOfTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("places");

        QTest::newRow("each one") << "ab" << true << "abXabab"
                                  << "0+2 3+2 5+2";
        // The search goes on behind each hit: after 0+2 one letter of "aaa" is left, too short for
        // another.
        QTest::newRow("not overlapping") << "aa" << true << "aaa"
                                         << "0+2";
        // Places count QString characters, not UTF-8 bytes, so the second letter is at 1. The
        // plain "A" does not match "ä".
        QTest::newRow("case ignored") << "ä" << false << "ÄäA"
                                      << "0+1 1+1";
        QTest::newRow("none") << "x" << true << "abc"
                              << "";
    }

    void occurrencesAreEveryPlaceOfTheText() {
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(QString, cell);
        QFETCH(QString, places);
        QStringList found;
        for (const auto& [at, length] :
             SearchText(text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive)
                 .occurrencesIn(cell))
            found << QStringLiteral("%1+%2").arg(at).arg(length);
        QCOMPARE(found.join(' '), places);
    }
};

QTEST_GUILESS_MAIN(GridSearchTest)
#include "GridSearchTest.moc"
