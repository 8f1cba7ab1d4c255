#pragma once

#include "grid/TableGrid.h"
#include "gridmodel/GridCellsModel.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

namespace pairsheet {

// A model that shows a choice of the data rows of another grid model, in their order, with the
// fixed row kept as header; all rows until told otherwise. It copies no cell: every text is read
// from the source grid when asked for. Vertical sections show the source's row number from 1, so
// a table's rows keep their numbers in the sheet however they are chosen. When the source is
// replaced, the choice is dropped (its rows meant the old grid) and every row is shown.
class GridRowsModel : public GridCellsModel {
    Q_OBJECT

public:
    explicit GridRowsModel(GridCellsModel* source, QObject* parent = nullptr);

    // The source; null once it has been destroyed, and then the model shows an empty grid.
    GridCellsModel* source() const { return source_; }
    const GridCells& grid() const override { return rows_; }

    // Shows the source's data rows from first (from 0) on, count of them; clipped to the source.
    void showRange(int first, int count);
    // Shows the given data rows of the source (from 0); rows outside the source are left out.
    void showRows(std::vector<int> rows);
    void showAll();
    bool showsAll() const;
    // The source's data row (from 0) that data row row of this model shows.
    int sourceRow(int row) const;
    // The row of this model that shows the source's data row, if shown.
    std::optional<int> rowOf(int sourceRow) const;

    // The tooltip of every cell of a row and of its number, given the source's data row.
    void setRowToolTip(std::function<QString(int sourceRow)> toolTip);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // The source has been replaced, and every row of the new one is shown.
    void sourceReplaced();

private:
    // The source's grid seen through the choice of rows.
    class ChosenRows final : public GridCells {
    public:
        explicit ChosenRows(const GridRowsModel& model) : model_(model) {}
        int rowCount() const override;
        int columnCount() const override;
        int fixedRows() const override;
        int currentRow() const override;
        std::string_view cell(int column, int row) const override;

    private:
        const GridRowsModel& model_;
    };

    const GridCells& sourceGrid() const;
    int sourceDataRows() const;
    // The number of rows chosen, or -1 when all are shown.
    int chosenCount() const;
    template <typename Change> void changeRows(Change change);

    QPointer<GridCellsModel> source_;
    TableGrid empty_;
    ChosenRows rows_{*this};
    // Either a list of rows or a range [first_, first_ + count_); all rows when neither is set.
    std::optional<std::vector<int>> list_;
    std::optional<std::pair<int, int>> range_;
    std::function<QString(int)> rowToolTip_;
};

} // namespace pairsheet
