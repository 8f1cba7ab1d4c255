/*
 * Opens grids in windows of their own and finds those windows again later. Everything is keyed by
 * the grid's GridCellsModel: offers_ holds name, detail and maker for each model, and a window
 * belongs to a grid when its rows have that model as source. A grid is offered first; after that
 * open() makes the windows, and setDetail() or a model reset changes their titles. windows_
 * doesn't keep the windows alive, its entries turn null when they close.
 */
#include "app/GridWindows.h"

#include "app/GridWindow.h"
#include "app/ResultWindow.h"
#include "app/TableGridView.h"
#include "gridmodel/GridCellsModel.h"
#include "gridmodel/GridRowsModel.h"
#include "gridmodel/GridValueModel.h"

#include <QAction>

namespace pairsheet {

GridWindows::GridWindows(QWidget* owner) : QObject(owner), owner_(owner) {}

void GridWindows::offer(TableGridView* grid, const QString& name, WindowMaker maker) {
    GridCellsModel* model = grid->gridModel();
    offers_.insert(model, Offer{name, QString(), std::move(maker)});
    // A reset clears the detail, so setDetail() for new content has to be called after the model
    // was reset, or its text is lost.
    connect(model, &QAbstractItemModel::modelReset, this, [this, model] {
        offers_[model].detail.clear();
        retitle(model);
    });
    connect(grid, &QAbstractItemView::doubleClicked, this,
            [this, grid](const QModelIndex& index) { open(grid, index.row()); });
    auto* action = new QAction(QStringLiteral("In eigenem Fenster anzeigen"), grid);
    action->setObjectName(QStringLiteral("openWindowAction"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    // Several grids carry this same shortcut; limited to the focused widget, the keys are not
    // ambiguous between them.
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this, [this, grid] {
        const QModelIndex current = grid->currentIndex();
        // -1 stands for no row: the window opens without choosing one.
        open(grid, current.isValid() ? current.row() : -1);
    });
    grid->addAction(action);
}

void GridWindows::offerResult(TableGridView* grid, GridValueModel<ResultGrid>* result,
                              TableGridView* table1, TableGridView* table2) {
    offer(grid, QStringLiteral("Ergebnis"),
          [this, result, table1, table2](GridCellsModel*, QWidget* owner) -> GridWindow* {
              const auto showTableRow = [this, table1, table2](int table, int row,
                                                               const TableGrid* shown) {
                  // The lambda has the same name as the method, so this-> is needed to reach the
                  // method.
                  return this->showTableRow(table == 1 ? table1 : table2, row, shown);
              };
              return new ResultWindow(result, showTableRow, owner);
          });
}

bool GridWindows::showTableRow(TableGridView* view, int row, const TableGrid* grid) {
    GridCellsModel* model = view->gridModel();
    // Compares addresses, not contents: a row number taken from an earlier grid means nothing in
    // the one that replaced it.
    if (&model->grid() != grid)
        return false;
    const QList<GridWindow*> open = windows();
    // Windows are appended as they open, so going backwards meets the newest first. It is made to
    // show all rows before the row is chosen, as a narrowed window might not contain it. Row 1 of
    // the table is data row 0 there.
    for (auto window = open.rbegin(); window != open.rend(); ++window) {
        if ((*window)->rows()->source() == model) {
            (*window)->rows()->showAll();
            (*window)->showSourceRow(row - 1);
            (*window)->raise();
            (*window)->activateWindow();
            return true;
        }
    }
    this->open(view, row - 1);
    return true;
}

void GridWindows::setDetail(const GridCellsModel* grid, const QString& detail) {
    offers_[grid].detail = detail;
    retitle(grid);
}

GridWindow* GridWindows::open(TableGridView* view, int row) {
    GridCellsModel* model = view->gridModel();
    const Offer& offer = offers_[model];
    GridWindow* window = offer.maker ? offer.maker(model, owner_) : new GridWindow(model, owner_);
    window->setWindowTitle(titleOf(model));
    windows_.append(window);
    window->show();
    // Done after show(), so the view is already laid out when it scrolls to the row.
    if (row >= 0)
        window->showSourceRow(row);
    window->view()->setFocus();
    return window;
}

QList<GridWindow*> GridWindows::windows() const {
    QList<GridWindow*> open;
    for (const QPointer<GridWindow>& window : windows_)
        if (window)
            open.append(window);
    return open;
}

// A model that was never offered yields an empty Offer and with it an empty title.
QString GridWindows::titleOf(const GridCellsModel* grid) const {
    const Offer offer = offers_.value(grid);
    if (offer.detail.isEmpty())
        return offer.name;
    return offer.name + QStringLiteral(" – ") + offer.detail;
}

void GridWindows::retitle(const GridCellsModel* grid) {
    // Entries of closed windows are cleared out here; until then windows() skips them.
    windows_.removeAll(nullptr);
    for (GridWindow* window : windows())
        if (window->rows()->source() == grid)
            window->setWindowTitle(titleOf(grid));
}

} // namespace pairsheet
