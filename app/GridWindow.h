// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace pairsheet {

class FindBar;
class GridCellsModel;
class GridRowsModel;
class TableGridView;

// A window of its own for one grid of the main window: the same grid, not a copy, with room to
// read it. The fixed row stays on top as the header, each row shows its number in the table,
// columns are as wide as a sample of their texts, and Ctrl+C copies as in the main window.
// Ctrl+F opens the find bar, F3 and Shift+F3 find the next and previous hit. When the grid is
// replaced (a table loaded again, a new match), the window shows the new one.
class GridWindow : public QWidget {
    Q_OBJECT

public:
    // Rows looked at for the column widths: the first ones, whatever the table's length.
    static constexpr int kWidthSampleRows = 200;
    static constexpr int kMaxColumnWidth = 400;

    explicit GridWindow(GridCellsModel* source, QWidget* parent = nullptr);

    GridRowsModel* rows() const { return rows_; }
    TableGridView* view() const { return view_; }
    FindBar* findBar() const { return findBar_; }

    // Makes the source's data row (from 0) the current row and scrolls it into view; false when
    // the window does not show it.
    bool showSourceRow(int row);

protected:
    // Where a subclass puts its own controls: above the grid, then the grid, the find bar.
    QVBoxLayout* layout() const { return layout_; }

private:
    void fitColumns();

    GridRowsModel* rows_;
    TableGridView* view_;
    FindBar* findBar_;
    QVBoxLayout* layout_;
};

} // namespace pairsheet
