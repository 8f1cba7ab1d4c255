/*
 * Presents a chosen part of another grid model's data rows as a model of its own. The choice is
 * held in one of three states: a list of source rows, a range, or neither, which stands for all
 * rows. The base model reads cells through grid(), here the ChosenRows adapter, which translates a
 * row with sourceRow() when a cell is asked for. Both a new choice and a reset of the source
 * happen inside a model reset, so views drop what they remembered about the old rows.
 */
#include "gridmodel/GridRowsModel.h"

#include <algorithm>
#include <utility>

namespace pairsheet {

GridRowsModel::GridRowsModel(GridCellsModel* source, QObject* parent)
    : GridCellsModel(parent), source_(source) {
    // The source's reset is mirrored in two halves: this one runs before the source changes its
    // grid, the other after, so the swap falls inside this model's own reset.
    connect(source_, &QAbstractItemModel::modelAboutToBeReset, this,
            &GridRowsModel::beginResetModel);
    // The choice goes before endResetModel(), because views may ask for cells from then on and the
    // old row numbers could lie outside the new grid. The signal comes last, so a receiver can
    // choose rows again without nesting resets.
    connect(source_, &QAbstractItemModel::modelReset, this, [this] {
        list_.reset();
        range_.reset();
        endResetModel();
        emit sourceReplaced();
    });
    // A window may outlive the grid it shows by a moment while its owner is torn down.
    connect(source_, &QObject::destroyed, this, [this] {
        // QPointer is already null when destroyed is emitted, so sourceGrid() answers with empty_
        // from here on.
        beginResetModel();
        list_.reset();
        range_.reset();
        endResetModel();
    });
}

const GridCells& GridRowsModel::sourceGrid() const {
    if (source_)
        return source_->grid();
    return empty_;
}

int GridRowsModel::sourceDataRows() const {
    const GridCells& grid = sourceGrid();
    return grid.rowCount() - grid.fixedRows();
}

// Clearing both members first keeps at most one of them set; change then sets one, or none for all
// rows.
template <typename Change> void GridRowsModel::changeRows(Change change) {
    beginResetModel();
    list_.reset();
    range_.reset();
    change();
    endResetModel();
}

void GridRowsModel::showRange(int first, int count) {
    changeRows([&] {
        // With 10 data rows, showRange(8, 5) gives begin 8 and a count clamped to 2: rows 8 and 9.
        const int begin = std::clamp(first, 0, sourceDataRows());
        range_ = std::pair{begin, std::clamp(count, 0, sourceDataRows() - begin)};
    });
}

void GridRowsModel::showRows(std::vector<int> rows) {
    changeRows([&] {
        const int limit = sourceDataRows();
        // Order and duplicates are kept. If nothing is left, the list is still set, so no rows are
        // shown rather than all.
        std::erase_if(rows, [limit](int row) { return row < 0 || row >= limit; });
        list_ = std::move(rows);
    });
}

void GridRowsModel::showAll() {
    changeRows([] {});
}

bool GridRowsModel::showsAll() const {
    return !list_ && !range_;
}

// The row is not checked here; callers must pass one that is shown.
int GridRowsModel::sourceRow(int row) const {
    if (list_)
        return (*list_)[static_cast<std::size_t>(row)];
    if (range_)
        return range_->first + row;
    return row;
}

std::optional<int> GridRowsModel::rowOf(int sourceRow) const {
    if (list_) {
        // A linear search; for a row listed twice the first position is returned.
        const auto found = std::find(list_->begin(), list_->end(), sourceRow);
        if (found == list_->end())
            return std::nullopt;
        return static_cast<int>(found - list_->begin());
    }
    if (range_) {
        if (sourceRow < range_->first || sourceRow >= range_->first + range_->second)
            return std::nullopt;
        return sourceRow - range_->first;
    }
    if (sourceRow < 0 || sourceRow >= sourceDataRows())
        return std::nullopt;
    return sourceRow;
}

void GridRowsModel::setRowToolTip(std::function<QString(int sourceRow)> toolTip) {
    rowToolTip_ = std::move(toolTip);
}

QVariant GridRowsModel::data(const QModelIndex& index, int role) const {
    // An empty choice still has one blank row, which has no source row to ask a tooltip for.
    if (role == Qt::ToolTipRole && rowToolTip_ && chosenCount() != 0 &&
        checkIndex(index, CheckIndexOption::IndexIsValid))
        return rowToolTip_(sourceRow(index.row()));
    return GridCellsModel::data(index, role);
}

QVariant GridRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal)
        return GridCellsModel::headerData(section, orientation, role);
    if (section < 0 || section >= rowCount() || chosenCount() == 0)
        return {};
    if (role == Qt::ToolTipRole && rowToolTip_)
        return rowToolTip_(sourceRow(section));
    if (role != Qt::DisplayRole)
        return {};
    return sourceRow(section) + 1;
}

int GridRowsModel::chosenCount() const {
    if (list_)
        return static_cast<int>(list_->size());
    if (range_)
        return range_->second;
    return -1;
}

int GridRowsModel::ChosenRows::rowCount() const {
    const int chosen = model_.chosenCount();
    if (chosen < 0)
        return model_.sourceGrid().rowCount();
    // Without a fixed row an empty choice would give 0 rows; the floor keeps it at 1.
    return std::max(1, fixedRows() + chosen);
}

int GridRowsModel::ChosenRows::columnCount() const {
    return model_.sourceGrid().columnCount();
}

int GridRowsModel::ChosenRows::fixedRows() const {
    return model_.sourceGrid().fixedRows();
}

int GridRowsModel::ChosenRows::currentRow() const {
    return fixedRows();
}

std::string_view GridRowsModel::ChosenRows::cell(int column, int row) const {
    const int fixed = fixedRows();
    if (row < fixed)
        return model_.sourceGrid().cell(column, row);
    // A choice of no rows still has the one row every grid has, and it is empty.
    if (row >= rowCount() || model_.chosenCount() == 0)
        return {};
    // With one fixed row and a range from 8, row 3 is data row 2, source data row 10 and source
    // grid row 11.
    return model_.sourceGrid().cell(column, fixed + model_.sourceRow(row - fixed));
}

} // namespace pairsheet
