#pragma once

#include "TableGrid.h"

#include <QAbstractTableModel>

namespace pairsheet {

// A read-only Qt model over a table grid it owns. The grid's fixed row (0 or 1 rows) is not a data
// row of the model: it is served as the horizontal header, so a view keeps it in place while the
// data rows scroll. Model row r is grid row r + fixedRows(). Cells are served on demand from the
// grid, so a million rows cost nothing beyond the grid itself.
class TableGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TableGridModel(QObject* parent = nullptr);

    const TableGrid& grid() const { return grid_; }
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
        change(grid_);
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Horizontal sections show the fixed row's cells (empty when the grid has no fixed row), with
    // the first data row's cell as tooltip ("Spalte 3: Rechnungsnummer"); vertical sections have
    // no header.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    TableGrid grid_;
};

} // namespace pairsheet
