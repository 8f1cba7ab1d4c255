/*
 * Builds a separate window around a shared grid: a GridRowsModel sits on the source model, a view
 * shows it, and a find bar works on that view. Row numbers of the source therefore have to be
 * mapped through rows_ before they are used in the view. Column widths are fitted at construction
 * and again whenever the source is replaced.
 */
#include "app/GridWindow.h"

#include "app/FindBar.h"
#include "app/HighlightDelegate.h"
#include "app/TableGridView.h"
#include "gridmodel/GridRowsModel.h"

#include <QAction>
#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>

namespace pairsheet {

GridWindow::GridWindow(GridCellsModel* source, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("gridWindow"));
    // Closing deletes the window, so whoever keeps a pointer to it needs one that notices, such as
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    rows_ = new GridRowsModel(source, this);
    view_ = new TableGridView(rows_, this);
    view_->setObjectName(QStringLiteral("gridWindowView"));
    // Must come before the find bar is made: its constructor looks for this delegate to add its
    // marker, and leaves the marks out if it finds another kind.
    view_->setItemDelegate(new HighlightDelegate(view_));
    view_->setFocusPolicy(Qt::StrongFocus);
    view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    view_->verticalHeader()->show();
    view_->horizontalHeader()->setResizeContentsPrecision(kWidthSampleRows);
    view_->verticalHeader()->setResizeContentsPrecision(kWidthSampleRows);
    findBar_ = new FindBar(view_, this);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(view_, 1);
    layout_->addWidget(findBar_);

    const auto shortcut = [this](const char* name, QKeySequence keys, auto handler) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        // The actions belong to the window, so the keys work whether the grid or the find bar has
        // the focus.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, findBar_, handler);
        addAction(action);
    };
    shortcut("findAction", QKeySequence::Find, &FindBar::open);
    shortcut("findNextAction", QKeySequence::FindNext, &FindBar::findNext);
    shortcut("findPreviousAction", QKeySequence::FindPrevious, &FindBar::findPrevious);

    connect(rows_, &GridRowsModel::sourceReplaced, this, &GridWindow::fitColumns);
    fitColumns();
    resize(900, 600);
}

// Fits first and caps afterwards: a column fitted to 650 pixels is cut to 400, one of 120 keeps
// its width. Widths the user has set by hand are lost on each call.
void GridWindow::fitColumns() {
    view_->resizeColumnsToContents();
    QHeaderView* columns = view_->horizontalHeader();
    for (int column = 0; column < columns->count(); ++column)
        columns->resizeSection(column, std::min(columns->sectionSize(column), kMaxColumnWidth));
}

bool GridWindow::showSourceRow(int row) {
    // Rows can be left out of the window, so the source row may have no counterpart here; the
    // current cell then stays as it is.
    const std::optional<int> shown = rows_->rowOf(row);
    if (!shown)
        return false;
    const QModelIndex cell = rows_->index(*shown, 0);
    view_->setCurrentIndex(cell);
    view_->scrollTo(cell, QAbstractItemView::PositionAtCenter);
    return true;
}

} // namespace pairsheet
