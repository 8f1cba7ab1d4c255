#pragma once

#include "grid/GridCells.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

namespace pairsheet {

// A text to look for in cells, with or without regard to case.
class SearchText {
public:
    SearchText() = default;
    SearchText(QString text, Qt::CaseSensitivity caseSensitivity);

    bool isEmpty() const { return text_.isEmpty(); }
    const QString& text() const { return text_; }
    Qt::CaseSensitivity caseSensitivity() const { return caseSensitivity_; }
    // Whether the cell holds the text somewhere.
    bool foundIn(std::string_view cell) const;
    // Where the text stands in a cell's text: (position, length) of every occurrence, in
    // QString positions, not overlapping.
    QList<std::pair<qsizetype, qsizetype>> occurrencesIn(const QString& cell) const;

private:
    QString text_;
    QByteArray utf8_;
    Qt::CaseSensitivity caseSensitivity_ = Qt::CaseSensitive;
};

// A cell of a grid's data rows: row 0 is the first row below the fixed row.
struct DataCell {
    int row = 0;
    int column = 0;
    bool operator==(const DataCell&) const = default;
};

// The search for the next (or previous) data cell holding a text, row by row and left to right,
// made a few cells at a time so a window can run it between its events and stop it. It goes
// round the end of the grid once and stops at the first hit, or after every cell was looked at
// (the starting cell last). The grid must not change while the search runs.
class GridSearch {
public:
    enum class Direction { Forward, Backward };

    // Whether the search looks at the cell it starts from first or last.
    enum class Start { AfterFrom, AtFrom };

    // From the cell after (before) from, or from from itself; from the first (last) cell when
    // there is none.
    GridSearch(const GridCells& grid, SearchText text, std::optional<DataCell> from,
               Direction direction, Start start = Start::AfterFrom);

    // Looks at up to cellBudget more cells; true once the search has ended.
    bool advance(std::uint64_t cellBudget);
    bool finished() const { return hit_.has_value() || checked_ == total_; }
    // The cell found, once the search has ended with one.
    std::optional<DataCell> hit() const { return hit_; }
    // How many of the grid's data cells have been looked at, of how many.
    std::uint64_t checked() const { return checked_; }
    std::uint64_t total() const { return total_; }

private:
    const GridCells& grid_;
    SearchText text_;
    Direction direction_;
    std::uint64_t columns_;
    std::uint64_t total_;
    std::uint64_t next_; // the next cell to look at, counted row by row
    std::uint64_t checked_ = 0;
    std::optional<DataCell> hit_;
};

} // namespace pairsheet
