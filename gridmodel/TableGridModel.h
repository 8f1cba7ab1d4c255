#pragma once

#include "grid/TableGrid.h"
#include "gridmodel/GridCellsModel.h"

#include <memory>

namespace pairsheet {

// The model of a table grid it owns (see GridCellsModel). The grid can be shared as an unchanging
// snapshot, for a result that refers to its rows: a later change or replacement leaves every
// snapshot as it was.
class TableGridModel : public GridCellsModel {
public:
    explicit TableGridModel(QObject* parent = nullptr);

    const TableGrid& grid() const override { return *grid_; }
    // The grid as it is now; it stays so whatever the model does later.
    std::shared_ptr<const TableGrid> snapshot() const { return grid_; }
    // Puts a new grid in place of the current one; views are reset.
    void replace(TableGrid grid);
    // Runs change(TableGrid&) on the grid inside a model reset, so views follow whatever it did.
    // The reset is completed even when change throws, and the exception passes on.
    template <typename Change> void modify(Change&& change) {
        struct ResetScope {
            TableGridModel* model;
            explicit ResetScope(TableGridModel* m) : model(m) { model->beginResetModel(); }
            ~ResetScope() { model->endResetModel(); }
        } scope(this);
        if (grid_.use_count() > 1)
            grid_ = std::make_shared<TableGrid>(*grid_);
        change(*grid_);
    }

private:
    std::shared_ptr<TableGrid> grid_;
};

} // namespace pairsheet
