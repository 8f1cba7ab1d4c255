#pragma once

#include "grid/GridCells.h"

#include <QAbstractTableModel>

namespace pairsheet {

// A read-only Qt model over a grid of text cells that a subclass holds. The grid's fixed row (0
// or 1 rows) is not a data row of the model: it is served as the horizontal header, so a view
// keeps it in place while the data rows scroll. Model row r is grid row r + fixedRows(). Cells are
// served on demand from the grid, so a million rows cost nothing beyond the grid itself.
class GridCellsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit GridCellsModel(QObject* parent = nullptr);

    virtual const GridCells& grid() const = 0;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Horizontal sections show the fixed row's cells (empty when the grid has no fixed row), with
    // the first data row's cell as tooltip ("Spalte 3: Rechnungsnummer"); vertical sections have
    // no header.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

} // namespace pairsheet
