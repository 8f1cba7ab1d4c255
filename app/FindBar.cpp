/*
 * Searches a grid for the typed text in slices, so that the window keeps handling events during a
 * long search. Enter and the next and previous buttons lead to start(), which sets up a GridSearch
 * and a timer; each tick runs step() until the search reports its end. A hit, a miss, a stop and a
 * grid reset all leave through endSearch(), which drops search_, and a non-null search_ is what
 * counts as searching. The marks in the cells don't depend on a running search: the delegate asks
 * searchText() whenever it paints.
 */
#include "app/FindBar.h"

#include "app/HighlightDelegate.h"
#include "app/TableGridView.h"
#include "gridmodel/GridCellsModel.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace pairsheet {

namespace {

const QColor kHitColour(255, 236, 120);

} // namespace

// The view needs its model and its delegate before the bar is built: the reset signal is connected
// to the model, and the marker added to the delegate, that the view has at this moment.
FindBar::FindBar(TableGridView* view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("findBar"));
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("findText"));
    text_->setPlaceholderText(QStringLiteral("Suchen"));
    text_->setClearButtonEnabled(true);
    matchCase_ = new QCheckBox(QStringLiteral("Groß-/Kleinschreibung beachten"), this);
    matchCase_->setObjectName(QStringLiteral("findMatchCase"));
    next_ = new QPushButton(QStringLiteral("Weiter"), this);
    next_->setObjectName(QStringLiteral("findNext"));
    previous_ = new QPushButton(QStringLiteral("Zurück"), this);
    previous_->setObjectName(QStringLiteral("findPrevious"));
    stop_ = new QPushButton(QStringLiteral("Anhalten"), this);
    stop_->setObjectName(QStringLiteral("findStop"));
    stop_->hide();
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("findStatus"));
    for (QPushButton* button : {next_, previous_, stop_})
        button->setAutoDefault(false);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(text_, 2);
    row->addWidget(matchCase_);
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addWidget(stop_);
    row->addWidget(status_, 1);

    stepper_ = new QTimer(this);
    // With an interval of 0 the timer fires whenever the event loop has no other events waiting,
    // so paints and clicks get in between two steps.
    stepper_->setInterval(0);
    connect(stepper_, &QTimer::timeout, this, &FindBar::step);
    connect(next_, &QPushButton::clicked, this, &FindBar::findNext);
    connect(previous_, &QPushButton::clicked, this, &FindBar::findPrevious);
    connect(stop_, &QPushButton::clicked, this, &FindBar::stop);
    // returnPressed carries no key event, so the Shift state has to be read from the application.
    connect(text_, &QLineEdit::returnPressed, this, [this] {
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
            findPrevious();
        else
            findNext();
    });
    // The marks in view follow the text as it is typed.
    const auto repaint = [this] { view_->viewport()->update(); };
    connect(text_, &QLineEdit::textChanged, this, repaint);
    connect(matchCase_, &QCheckBox::toggled, this, repaint);
    // A search reads the grid it started on: a new grid or a new choice of rows ends it.
    connect(view_->model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // The last hit is only a row and a column. After a reset that position may hold another
        // text, so the next search must not skip it.
        lastHit_.reset();
        if (isSearching())
            endSearch(QString());
    });

    if (auto* delegate = qobject_cast<HighlightDelegate*>(view_->itemDelegate())) {
        delegate->addMarker(kHitColour, [this](const QModelIndex&, const QString& cell) {
            return searchText().occurrencesIn(cell);
        });
    }
    // An explicit hide keeps the bar closed when its parent window is shown; searchText() and
    // start() take isHidden() to mean closed.
    hide();
}

FindBar::~FindBar() = default;

void FindBar::open() {
    show();
    text_->setFocus();
    text_->selectAll();
    view_->viewport()->update();
}

SearchText FindBar::searchText() const {
    if (isHidden())
        return {};
    return SearchText(text_->text(),
                      matchCase_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

QString FindBar::statusText() const {
    return status_->text();
}

void FindBar::findNext() {
    start(GridSearch::Direction::Forward);
}

void FindBar::findPrevious() {
    start(GridSearch::Direction::Backward);
}

// Opens a closed bar first, since searchText() is empty while it is hidden, and ends a running
// search before its replacement is made. With an empty text no search starts.
void FindBar::start(GridSearch::Direction direction) {
    if (isHidden())
        open();
    stop();
    const SearchText text = searchText();
    if (text.isEmpty())
        return;
    std::optional<DataCell> from;
    const QModelIndex current = view_->currentIndex();
    if (current.isValid())
        from = DataCell{current.row(), current.column()};
    // If the last hit was row 4, column 2 and that cell is still current, the search begins after
    // it, or it would find the same cell again. If the user has moved to row 7, that cell itself
    // is checked first.
    const GridSearch::Start start =
        from && from == lastHit_ ? GridSearch::Start::AfterFrom : GridSearch::Start::AtFrom;
    search_ =
        std::make_unique<GridSearch>(view_->gridModel()->grid(), text, from, direction, start);
    stop_->show();
    status_->setText(QStringLiteral("Suche …"));
    stepper_->start();
}

void FindBar::step() {
    if (!search_ || !search_->advance(kCellsPerStep)) {
        // Multiplying before dividing keeps the percentage from being cut to 0: 20,000 of 80,000
        // cells checked gives 25.
        if (search_)
            status_->setText(
                QStringLiteral("Suche … %1 %").arg(search_->checked() * 100 / search_->total()));
        return;
    }
    const std::optional<DataCell> hit = search_->hit();
    if (!hit) {
        endSearch(QStringLiteral("Nicht gefunden"));
        return;
    }
    lastHit_ = hit;
    const QModelIndex cell = view_->model()->index(hit->row, hit->column);
    // The row is named by its header text, as the user sees it, while the column index counts from
    // 0 and is shown from 1.
    const QString row = view_->model()->headerData(hit->row, Qt::Vertical).toString();
    // The hit was copied out above because endSearch() destroys search_. Slots of searchEnded()
    // run here, before the current cell moves to the hit.
    endSearch(QStringLiteral("Zeile %1, Spalte %2").arg(row).arg(hit->column + 1));
    view_->setCurrentIndex(cell);
    view_->scrollTo(cell);
}

void FindBar::stop() {
    // Without this check, a stop with no search running would overwrite the last result and emit
    // searchEnded() a second time.
    if (isSearching())
        endSearch(QStringLiteral("Suche angehalten"));
}

void FindBar::endSearch(const QString& status) {
    stepper_->stop();
    search_.reset();
    stop_->hide();
    status_->setText(status);
    // Emitted last, so that a slot already sees isSearching() as false and the final status text.
    emit searchEnded();
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (isSearching()) {
            stop();
        } else {
            // The first Escape stops a running search and the next one closes the bar. The repaint
            // removes the marks, as the search text is empty from now on.
            hide();
            view_->setFocus();
            view_->viewport()->update();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pairsheet
