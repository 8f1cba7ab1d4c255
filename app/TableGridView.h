// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include <QList>
#include <QTableView>
#include <QUrl>

namespace pairsheet {

class GridCellsModel;

// A text grid on the window: a read-only view of a table grid model. Rows are 20 px high and
// columns 64 px wide by default; the grid's fixed row is the horizontal header, shown only when
// the grid has one. Whole rows are selected, and the current row of the grid is highlighted
// after each change. The view takes the focus by mouse only, never by Tab. Ctrl+C and the
// context menu's "Kopieren" copy the selected cells.
class TableGridView : public QTableView {
    Q_OBJECT

public:
    TableGridView(GridCellsModel* model, QWidget* parent = nullptr);

    GridCellsModel* gridModel() const { return model_; }

    // From now on the grid takes every drop as a copy (as a link where the source offers no copy)
    // and hands it on as filesDropped; a source that offers only to move is refused.
    void acceptFileDrops();

    // From now on a click on a column's header emits columnPicked, and the header's tooltip says
    // so.
    void pickColumnsByHeaderClick();
    // "Klicken wählt Spalte 3 (Ort)": the column's header and its first data cell, if any.
    QString pickColumnToolTip(int column) const;

    // Puts the selected cells on the clipboard as spreadsheet programs paste them: a line per
    // row, a tab between cells, and a cell with a tab, line break or quote inside double quotes.
    // Cells between selected ones that are not selected themselves stay empty.
    void copySelection();

signals:
    // The urls of a drop on the grid, as dropped: none, several, folders or remote ones included.
    void filesDropped(const QList<QUrl>& urls);
    // The header of column (from 0) was clicked.
    void columnPicked(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void followGrid();

    GridCellsModel* model_;
};

} // namespace pairsheet
