/*
 * Answers Qt views from the owned grid, reading each count, text and header at the moment it is
 * asked for. The row count, cell texts and tooltips all shift by the number of fixed rows, so that
 * shift must stay the same in each. Replacing the grid runs inside a model reset, because indexes
 * held by views may not fit the new counts.
 */
#include "TableGridModel.h"

#include <utility>

namespace pairsheet {

namespace {

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TableGridModel::TableGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void TableGridModel::replace(TableGrid grid) {
    // Move assignment swaps the storages, so the old grid is freed with the parameter, after the
    // reset has ended.
    modify([&grid](TableGrid& own) { own = std::move(grid); });
}

int TableGridModel::rowCount(const QModelIndex& parent) const {
    // Fixed rows stay below the row count, so at least one data row remains: 5 grid rows with 1
    // fixed give 4.
    return parent.isValid() ? 0 : grid_.rowCount() - grid_.fixedRows();
}

int TableGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.columnCount();
}

QVariant TableGridModel::data(const QModelIndex& index, int role) const {
    // Without IndexIsValid, checkIndex would let an invalid index through.
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return toQString(grid_.cell(index.column(), index.row() + grid_.fixedRows()));
}

QVariant TableGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || orientation != Qt::Horizontal ||
        section < 0 || section >= grid_.columnCount())
        return {};
    if (grid_.fixedRows() == 0)
        return QString();
    const QString header = toQString(grid_.cell(section, 0));
    if (role == Qt::DisplayRole)
        return header;
    // The first data row usually holds the file's own name for the column.
    const std::string_view firstData = grid_.cell(section, grid_.fixedRows());
    if (firstData.empty())
        return header;
    return header + QStringLiteral(": ") + toQString(firstData);
}

Qt::ItemFlags TableGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace pairsheet
