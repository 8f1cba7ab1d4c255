#include "app/TableGridView.h"

#include "gridmodel/GridCellsModel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QToolTip>

#include <algorithm>

namespace pairsheet {

namespace {
constexpr int kRowHeight = 20;
constexpr int kColumnWidth = 64;

// A cell as spreadsheet programs read it from pasted text: quoted, with its quotes doubled, when
// it holds a character that would otherwise end the cell or the row.
QString pastableCell(QString text) {
    if (!text.contains('\t') && !text.contains('\n') && !text.contains('\r') && !text.contains('"'))
        return text;
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return '"' + text + '"';
}

// Takes a drop as a copy, or as a link where the source offers no copy; false, with the drop
// refused, when the source offers only to move. A source told that its file was moved may
// delete it.
bool takeWithoutMoving(QDropEvent* event) {
    const Qt::DropActions offered = event->possibleActions();
    if (offered & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
    } else if (offered & Qt::LinkAction) {
        event->setDropAction(Qt::LinkAction);
    } else {
        event->ignore();
        return false;
    }
    event->accept();
    return true;
}

} // namespace

TableGridView::TableGridView(GridCellsModel* model, QWidget* parent)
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

    // Only the view's own key presses copy: every grid copies its own selection.
    auto* copy = new QAction(QStringLiteral("Kopieren"), this);
    copy->setObjectName(QStringLiteral("copyAction"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &TableGridView::copySelection);
    addAction(copy);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(model_, &QAbstractItemModel::modelReset, this, &TableGridView::followGrid);
    followGrid();
}

void TableGridView::followGrid() {
    const GridCells& grid = model_->grid();
    horizontalHeader()->setVisible(grid.fixedRows() > 0);
    const int row = grid.currentRow() - grid.fixedRows();
    if (row >= 0 && row < model_->rowCount())
        setCurrentIndex(model_->index(row, 0));
}

void TableGridView::acceptFileDrops() {
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
}

void TableGridView::pickColumnsByHeaderClick() {
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionClicked, this, &TableGridView::columnPicked);
}

QString TableGridView::pickColumnToolTip(int column) const {
    const GridCells& grid = model_->grid();
    const QString header = model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const std::string_view cell = grid.cell(column, grid.fixedRows());
    const QString firstData = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
    if (firstData.isEmpty())
        return QStringLiteral("Klicken wählt %1").arg(header);
    return QStringLiteral("Klicken wählt %1 (%2)").arg(header, firstData);
}

// The header's own tooltip names the column only; a header that picks says what a click does.
bool TableGridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int column = horizontalHeader()->logicalIndexAt(help->pos());
        if (column < 0 || column >= model_->columnCount())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), pickColumnToolTip(column),
                               horizontalHeader()->viewport());
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void TableGridView::copySelection() {
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty())
        return;
    int top = selection.front().top();
    int bottom = selection.front().bottom();
    int left = selection.front().left();
    int right = selection.front().right();
    for (const QItemSelectionRange& range : selection) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
        left = std::min(left, range.left());
        right = std::max(right, range.right());
    }
    QString text;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            if (column > left)
                text += '\t';
            const QModelIndex cell = model_->index(row, column);
            if (selection.contains(cell))
                text += pastableCell(cell.data().toString());
        }
        text += '\n';
    }
    QGuiApplication::clipboard()->setText(text);
}

// The item view's own Ctrl+C copies the current cell only; the whole selection is meant.
void TableGridView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Every drop the source lets us take without moving is taken, so the window can say why one it
// cannot load is refused.
void TableGridView::dragEnterEvent(QDragEnterEvent* event) {
    takeWithoutMoving(event);
}

void TableGridView::dragMoveEvent(QDragMoveEvent* event) {
    takeWithoutMoving(event);
}

void TableGridView::dropEvent(QDropEvent* event) {
    if (takeWithoutMoving(event))
        emit filesDropped(event->mimeData()->urls());
}

} // namespace pairsheet
