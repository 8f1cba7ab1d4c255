/*
 * Searches a grid's data cells for a text in slices the caller sizes. Cells are numbered row by
 * row as row * columns + column; the constructor turns the starting cell into such a number and
 * advance() steps it round the end. The search is over when hit_ is set or checked_ reaches
 * total_.
 */
#include "gridmodel/GridSearch.h"

#include <algorithm>
#include <utility>

namespace pairsheet {

SearchText::SearchText(QString text, Qt::CaseSensitivity caseSensitivity)
    : text_(std::move(text)), utf8_(text_.toUtf8()), caseSensitivity_(caseSensitivity) {}

bool SearchText::foundIn(std::string_view cell) const {
    if (text_.isEmpty())
        return false;
    // Byte for byte is exact for UTF-8 and needs no conversion of the cell.
    if (caseSensitivity_ == Qt::CaseSensitive)
        return cell.find(std::string_view(utf8_.constData(), utf8_.size())) != cell.npos;
    return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()))
        .contains(text_, Qt::CaseInsensitive);
}

QList<std::pair<qsizetype, qsizetype>> SearchText::occurrencesIn(const QString& cell) const {
    QList<std::pair<qsizetype, qsizetype>> found;
    if (text_.isEmpty())
        return found;
    // Resuming behind the last find keeps the finds apart: "aa" in "aaaa" gives (0, 2) and (2, 2).
    for (qsizetype at = cell.indexOf(text_, 0, caseSensitivity_); at >= 0;
         at = cell.indexOf(text_, at + text_.size(), caseSensitivity_))
        found.append({at, text_.size()});
    return found;
}

GridSearch::GridSearch(const GridCells& grid, SearchText text, std::optional<DataCell> from,
                       Direction direction, Start start)
    : grid_(grid), text_(std::move(text)), direction_(direction),
      columns_(static_cast<std::uint64_t>(grid.columnCount())),
      total_(static_cast<std::uint64_t>(grid.rowCount() - grid.fixedRows()) * columns_) {
    if (text_.isEmpty())
        total_ = 0;
    // A total of 0 counts as finished at once, and leaving here avoids total_ - 1 and a modulo by
    // zero below.
    if (total_ == 0) {
        next_ = 0;
        return;
    }
    if (!from) {
        next_ = direction_ == Direction::Forward ? 0 : total_ - 1;
        return;
    }
    // With 4 columns, row 2 and column 1 give 9. A start beyond the grid is pulled back to the
    // last cell.
    const std::uint64_t at =
        std::min(static_cast<std::uint64_t>(std::max(from->row, 0)) * columns_ +
                     static_cast<std::uint64_t>(std::max(from->column, 0)),
                 total_ - 1);
    // Backward adds total_ - 1 because the numbers are unsigned: with 12 cells, 0 steps to 11.
    if (start == Start::AtFrom)
        next_ = at;
    else
        next_ = direction_ == Direction::Forward ? (at + 1) % total_ : (at + total_ - 1) % total_;
}

bool GridSearch::advance(std::uint64_t cellBudget) {
    const int fixedRows = grid_.fixedRows();
    for (; cellBudget > 0 && !finished(); --cellBudget) {
        const auto row = static_cast<int>(next_ / columns_);
        const auto column = static_cast<int>(next_ % columns_);
        ++checked_;
        if (text_.foundIn(grid_.cell(column, row + fixedRows)))
            hit_ = DataCell{row, column};
        next_ =
            direction_ == Direction::Forward ? (next_ + 1) % total_ : (next_ + total_ - 1) % total_;
    }
    return finished();
}

} // namespace pairsheet
