// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace pairsheet {

class GridCellsModel;
class GridWindow;
class ResultGrid;
class TableGrid;
class TableGridView;
template <typename Grid> class GridValueModel;

// Opens the main window's grids in windows of their own (GridWindow), as many as the user
// likes, and keeps their titles: the grid's name, then " – " and what it holds once it holds
// something ("Tabelle 1 – kunden.xlsx", "Ergebnis – 5 Übereinstimmungen").
class GridWindows : public QObject {
    Q_OBJECT

public:
    // A window for a grid: a plain GridWindow unless the grid was offered with its own kind.
    using WindowMaker = std::function<GridWindow*(GridCellsModel* source, QWidget* owner)>;

    // The windows belong to owner and close with it.
    explicit GridWindows(QWidget* owner);

    // From now on a double-click on a cell of grid, its context menu's "In eigenem Fenster
    // anzeigen" and Ctrl+Shift+O open the grid in a window of its own; a double-click shows
    // the row clicked there. The details given for the grid are dropped whenever it is replaced.
    void offer(TableGridView* grid, const QString& name, WindowMaker maker = {});
    // Offers the result grid as offer does, in windows that explain it (ResultWindow); a row
    // asked for there is shown in a window of table1 or table2.
    void offerResult(TableGridView* grid, GridValueModel<ResultGrid>* result, TableGridView* table1,
                     TableGridView* table2);
    // Shows data row row (from 1) of the table offered as view in its newest window, opened when
    // there is none; false, with nothing opened, when the table is no longer grid.
    bool showTableRow(TableGridView* view, int row, const TableGrid* grid);
    // What the grid now holds, for the titles of its windows.
    void setDetail(const GridCellsModel* grid, const QString& detail);
    // A window on the grid offered as view, its data row (from 0) shown when given.
    GridWindow* open(TableGridView* view, int row = -1);
    // The windows open now, oldest first.
    QList<GridWindow*> windows() const;

private:
    struct Offer {
        QString name;
        QString detail;
        WindowMaker maker;
    };
    QString titleOf(const GridCellsModel* grid) const;
    void retitle(const GridCellsModel* grid);

    QWidget* owner_;
    QHash<const GridCellsModel*, Offer> offers_;
    QList<QPointer<GridWindow>> windows_;
};

} // namespace pairsheet
