/*
 * Explains a match result by tracing its rows back to the two tables. sectionsOf works out which
 * result rows hold pairs and rests, and originOf turns a result row into table rows; the tooltips,
 * the key marking and the double-click all build on it. The view may show a selection of rows, so
 * a view index goes through rows()->sourceRow before originOf sees it. When the model gets another
 * result, followResult resets the filter, the note and the hints.
 */
#include "app/ResultWindow.h"

#include "app/HighlightDelegate.h"
#include "app/TableGridView.h"
#include "gridmodel/GridRowsModel.h"
#include "gridmodel/GridValueModel.h"
#include "match/ResultSections.h"
#include "match/SubstringPairs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pairsheet {

namespace {

const QColor kKeyColour(170, 230, 160);

// Reads both tables, so callers first turn away a result whose table1() is null.
ResultSections sectionsOf(const ResultGrid& result) {
    MatchCounts counts;
    counts.matches = static_cast<std::int64_t>(result.pairs().size());
    counts.rest1 = static_cast<std::int64_t>(result.rest1().size());
    counts.rest2 = static_cast<std::int64_t>(result.rest2().size());
    return resultSectionsOf(counts, result.table1()->columnCount(), result.table2()->columnCount());
}

// The place of a row within a section, if it lies there.
std::optional<std::size_t> indexIn(const ResultSection& section, int row) {
    // The range is half open: with firstRow 5 and 3 rows, rows 5 to 7 give 0 to 2 and row 8 gives
    // nothing.
    if (row < section.firstRow || row >= section.firstRow + section.rows)
        return std::nullopt;
    return static_cast<std::size_t>(row - section.firstRow);
}

// Cell texts are UTF-8, but Qt counts in UTF-16 units: "ü" is two bytes and one unit.
qsizetype utf16Length(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).size();
}

} // namespace

ResultWindow::ResultWindow(GridValueModel<ResultGrid>* result, TableRowShower showTableRow,
                           QWidget* parent)
    : GridWindow(result, parent), source_(result), showTableRow_(std::move(showTableRow)) {
    setObjectName(QStringLiteral("resultWindow"));
    sections_ = new QComboBox(this);
    sections_->setObjectName(QStringLiteral("sectionFilter"));
    // The order must follow the Section enum, because the chosen index is cast to it.
    sections_->addItems({QStringLiteral("Alle"), QStringLiteral("Übereinstimmungen"),
                         QStringLiteral("Rest Tabelle 1"), QStringLiteral("Rest Tabelle 2")});
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("resultNote"));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(sections_);
    bar->addWidget(note_, 1);
    layout()->insertLayout(0, bar);
    hintPanel_ = new QWidget(this);
    hintPanel_->setObjectName(QStringLiteral("hintPanel"));
    layout()->insertWidget(1, hintPanel_);

    // QComboBox emits activated only when the user picks an entry, so the setCurrentIndex calls in
    // this class don't run showSection again.
    connect(sections_, &QComboBox::activated, this,
            [this](int index) { showSection(static_cast<Section>(index)); });
    connect(rows(), &GridRowsModel::sourceReplaced, this, &ResultWindow::followResult);
    connect(view(), &QAbstractItemView::doubleClicked, this, &ResultWindow::showTableRowOf);
    rows()->setRowToolTip([this](int resultRow) { return originText(resultRow); });
    if (auto* delegate = qobject_cast<HighlightDelegate*>(view()->itemDelegate()))
        delegate->addMarker(kKeyColour, [this](const QModelIndex& index, const QString&) {
            return keyPlaces(index);
        });
    // Comes last because it fills the widgets made above, for the result the model already holds.
    followResult();
}

const ResultGrid& ResultWindow::result() const {
    return source_->grid();
}

void ResultWindow::followResult() {
    sections_->setCurrentIndex(0);
    sections_->setEnabled(result().table1() != nullptr);
    note_->clear();
    hints_ = matchHints(result());
    // The panel is made anew for each result: a handful of lines at most.
    delete hintPanel_->layout();
    // Deleting a layout leaves its widgets alive as children of the panel, so they are deleted
    // separately. The old layout has to go first, since a widget takes no second one.
    qDeleteAll(hintPanel_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    auto* lines = new QVBoxLayout(hintPanel_);
    lines->setContentsMargins(4, 0, 4, 2);
    lines->setSpacing(0);
    lines->addWidget(new QLabel(QStringLiteral("<b>Hinweise</b>"), hintPanel_));
    for (std::size_t index = 0; index < hints_.size(); ++index) {
        auto* line = new QPushButton(QString::fromStdString(hints_[index].text), hintPanel_);
        line->setObjectName(QStringLiteral("hint%1").arg(index));
        line->setFlat(true);
        line->setStyleSheet(QStringLiteral("text-align: left"));
        line->setToolTip(QStringLiteral("Klicken zeigt die Zeilen"));
        // Capturing the index is enough: the buttons and hints_ are replaced together, so a
        // button's index fits the current list.
        connect(line, &QPushButton::clicked, this, [this, index] { showHintRows(index); });
        lines->addWidget(line);
    }
    hintPanel_->setVisible(!hints_.empty());
}

void ResultWindow::showHintRows(std::size_t index) {
    // A hint's rows need not be a section, so the filter shows no entry meanwhile.
    sections_->setCurrentIndex(-1);
    rows()->showRows(hints_.at(index).resultRows);
    note_->setText(QString::fromStdString(hints_[index].text));
}

QString hintLines(const std::vector<MatchHint>& hints) {
    QStringList lines;
    for (const MatchHint& hint : hints)
        lines << QString::fromStdString(hint.text);
    return lines.join('\n');
}

void ResultWindow::showSection(Section section) {
    // Keeps the filter in step when the call comes from code and not from the box.
    sections_->setCurrentIndex(static_cast<int>(section));
    note_->clear();
    if (section == Section::All || !result().table1()) {
        rows()->showAll();
        return;
    }
    const ResultSections sections = sectionsOf(result());
    const ResultSection& shown = section == Section::Pairs   ? sections.pairs
                                 : section == Section::Rest1 ? sections.rest1
                                                             : sections.rest2;
    rows()->showRange(shown.firstRow, shown.rows);
}

// Table rows count from 1, which leaves 0 free for "no row". A pair fills both numbers, a rest row
// one, and a row outside the three sections neither. The third row of the pairs section, for
// example, yields pairs()[2].
ResultWindow::Origin ResultWindow::originOf(int resultRow) const {
    const ResultGrid& grid = result();
    if (!grid.table1())
        return {};
    const ResultSections sections = sectionsOf(grid);
    if (const auto pair = indexIn(sections.pairs, resultRow))
        return {grid.pairs()[*pair].row1, grid.pairs()[*pair].row2};
    if (const auto rest = indexIn(sections.rest1, resultRow))
        return {grid.rest1()[*rest], 0};
    if (const auto rest = indexIn(sections.rest2, resultRow))
        return {0, grid.rest2()[*rest]};
    return {};
}

QString ResultWindow::originText(int resultRow) const {
    const Origin origin = originOf(resultRow);
    QStringList parts;
    if (origin.row1 > 0)
        parts << QStringLiteral("Tabelle 1, Zeile %1").arg(origin.row1);
    if (origin.row2 > 0)
        parts << QStringLiteral("Tabelle 2, Zeile %1").arg(origin.row2);
    return parts.join(QStringLiteral(" · "));
}

QString ResultWindow::noteText() const {
    return note_->text();
}

QList<std::pair<qsizetype, qsizetype>> ResultWindow::keyPlaces(const QModelIndex& index) const {
    QList<std::pair<qsizetype, qsizetype>> places;
    const ResultGrid& grid = result();
    if (!grid.table1() || grid.keys().column1 < 0)
        return places;
    // A result row holds table 1's columns, then table 2's: with 5 columns in table 1 and column2
    // = 2, the key cell is in column 7.
    const int keyColumn = grid.table1()->columnCount() + grid.keys().column2;
    if (index.column() != keyColumn)
        return places;
    const Origin origin = originOf(rows()->sourceRow(index.row()));
    // Only a pair row has both a key and a target to search.
    if (origin.row1 == 0 || origin.row2 == 0)
        return places;
    const std::string_view key = grid.table1()->cell(grid.keys().column1, origin.row1);
    const std::string_view target = grid.table2()->cell(grid.keys().column2, origin.row2);
    for (const KeyOccurrence& found : keyOccurrences(key, target, grid.keys().options)) {
        // Turns byte offsets into UTF-16 ones by measuring the text before them. "AG" in "Müller
        // AG" is found at bytes 8 to 10 and becomes position 7, length 2.
        const qsizetype begin = utf16Length(target.substr(0, found.begin));
        places.append({begin, utf16Length(target.substr(0, found.end)) - begin});
    }
    return places;
}

void ResultWindow::showTableRowOf(const QModelIndex& index) {
    if (!index.isValid())
        return;
    const Origin origin = originOf(rows()->sourceRow(index.row()));
    if (origin.row1 == 0 && origin.row2 == 0)
        return;
    // A rest row leads to its own table whichever column was clicked. In a pair row the column
    // decides: with 5 columns in table 1, columns 0 to 4 lead to table 1 and the others to table
    // 2.
    const bool inTable2 =
        origin.row1 == 0 || (origin.row2 > 0 && index.column() >= result().table1()->columnCount());
    const int table = inTable2 ? 2 : 1;
    const int row = inTable2 ? origin.row2 : origin.row1;
    const TableGrid* grid = inTable2 ? result().table2() : result().table1();
    // A missing callback counts like a refusal. Success clears the note, so an earlier message
    // doesn't linger.
    if (!showTableRow_ || !showTableRow_(table, row, grid))
        note_->setText(QStringLiteral("Tabelle %1 wurde seit dem Abgleich neu geladen; ihre "
                                      "Zeile %2 ist dort nicht mehr zu sehen.")
                           .arg(table)
                           .arg(row));
    else
        note_->clear();
}

} // namespace pairsheet
