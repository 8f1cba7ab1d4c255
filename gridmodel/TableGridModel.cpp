/*
 * Replaces the grid with a newly allocated one, so snapshots handed out before keep the old grid.
 */
#include "gridmodel/TableGridModel.h"

#include <utility>

namespace pairsheet {

TableGridModel::TableGridModel(QObject* parent)
    : GridCellsModel(parent), grid_(std::make_shared<TableGrid>()) {}

void TableGridModel::replace(TableGrid grid) {
    beginResetModel();
    grid_ = std::make_shared<TableGrid>(std::move(grid));
    endResetModel();
}

} // namespace pairsheet
