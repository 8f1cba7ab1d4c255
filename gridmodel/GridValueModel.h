#pragma once

#include "gridmodel/GridCellsModel.h"

#include <utility>

namespace pairsheet {

// The model of a grid held by value that is only ever replaced as a whole, such as a match
// result (see GridCellsModel).
template <typename Grid> class GridValueModel : public GridCellsModel {
public:
    using GridCellsModel::GridCellsModel;

    const Grid& grid() const override { return grid_; }
    // Puts a new grid in place of the current one; views are reset.
    void replace(Grid grid) {
        beginResetModel();
        grid_ = std::move(grid);
        endResetModel();
    }

private:
    Grid grid_;
};

} // namespace pairsheet
