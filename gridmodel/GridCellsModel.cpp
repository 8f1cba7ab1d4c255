/*
 * Presents the cells behind grid() to Qt views as a flat table without editing. Counts, texts and
 * headers are fetched through grid() on each call, not cached here. With 1 fixed row, model row 0
 * reads grid row 1 while grid row 0 supplies the header.
 */
#include "gridmodel/GridCellsModel.h"

namespace pairsheet {

namespace {

QString toQString(std::string_view text) {
    // The length is passed because a view need not end in a NUL byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

GridCellsModel::GridCellsModel(QObject* parent) : QAbstractTableModel(parent) {}

int GridCellsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid().rowCount() - grid().fixedRows();
}

int GridCellsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid().columnCount();
}

QVariant GridCellsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return toQString(grid().cell(index.column(), index.row() + grid().fixedRows()));
}

QVariant GridCellsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const GridCells& cells = grid();
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || orientation != Qt::Horizontal ||
        section < 0 || section >= cells.columnCount())
        return {};
    // Without a fixed row, grid row 0 is already shown as data and must not double as the header.
    if (cells.fixedRows() == 0)
        return QString();
    const QString header = toQString(cells.cell(section, 0));
    if (role == Qt::DisplayRole)
        return header;
    // The first data row usually holds the file's own name for the column.
    const std::string_view firstData = cells.cell(section, cells.fixedRows());
    // An empty cell adds nothing to the tooltip, so the header stands without a trailing colon.
    if (firstData.empty())
        return header;
    return header + QStringLiteral(": ") + toQString(firstData);
}

Qt::ItemFlags GridCellsModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace pairsheet
