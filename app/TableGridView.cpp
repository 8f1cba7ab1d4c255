#include "TableGridView.h"

#include "TableGridModel.h"

#include <QHeaderView>

namespace pairsheet {

namespace {
constexpr int kRowHeight = 20;
constexpr int kColumnWidth = 64;
} // namespace

TableGridView::TableGridView(TableGridModel* model, QWidget* parent)
    : QTableView(parent), model_(model) {
    setModel(model_);
    setFocusPolicy(Qt::ClickFocus);
    setTabKeyNavigation(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);

    // Fixed, uniform rows let the view place a million rows without measuring any of them.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(kRowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* columns = horizontalHeader();
    columns->setMinimumSectionSize(1);
    columns->setDefaultSectionSize(kColumnWidth);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setHighlightSections(false);
    columns->setSectionsClickable(false);
    columns->setFixedHeight(kRowHeight);

    connect(model_, &QAbstractItemModel::modelReset, this, &TableGridView::followGrid);
    followGrid();
}

void TableGridView::followGrid() {
    const TableGrid& grid = model_->grid();
    horizontalHeader()->setVisible(grid.fixedRows() > 0);
    const int row = grid.currentRow() - grid.fixedRows();
    if (row >= 0 && row < model_->rowCount())
        setCurrentIndex(model_->index(row, 0));
}

} // namespace pairsheet
