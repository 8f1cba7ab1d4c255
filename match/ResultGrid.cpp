/*
 * Maps grid positions onto the rows of two tables, so a match result can be shown without copying
 * any cell text. The constructor fixes the dimensions and moves the tables and row lists into one
 * shared, constant block. After that, cell, loadedValue and rowOrigins turn a grid row into a
 * section and an index through placeOf, then ask the table concerned. A null section block means
 * there is no run, and each reader of it tests for that first. Labels and keys are set separately
 * and belong to each copy of the grid.
 */
#include "match/ResultGrid.h"

#include <utility>

namespace pairsheet {

namespace {

// cell returns these as views, which stay valid because string literals live as long as the
// program.
constexpr std::string_view kMatchesTitle = "Übereinstimmungen";
constexpr std::string_view kRest1Title = "Rest Tabelle 1";
constexpr std::string_view kRest2Title = "Rest Tabelle 2";

// Rows of a section's head: an empty row, the title, the labels.
constexpr int kSectionHeadRows = 3;

} // namespace

ResultGrid::ResultGrid(std::shared_ptr<const TableGrid> table1,
                       std::shared_ptr<const TableGrid> table2, std::vector<Pair> pairs,
                       std::vector<std::int32_t> rest1, std::vector<std::int32_t> rest2) {
    // The sizes are read before the moves below, which leave the parameters empty.
    columnCount_ = table1->columnCount() + table2->columnCount();
    rowCount_ = static_cast<int>(rowCountFor(pairs.size(), rest1.size() + rest2.size()));
    sections_ = std::make_shared<const Sections>(Sections{std::move(table1), std::move(table2),
                                                          std::move(pairs), std::move(rest1),
                                                          std::move(rest2)});
}

std::uint64_t ResultGrid::rowCountFor(std::uint64_t pairRows, std::uint64_t restRows) {
    // With 2 pairs and 1 rest row per table: 2 + 2 + 6 + 2 = 12 rows.
    return 2 + pairRows + 2 * kSectionHeadRows + restRows;
}

std::uint64_t ResultGrid::memoryBytesFor(std::uint64_t pairRows, std::uint64_t restRows) {
    return pairRows * kBytesPerPairRow + restRows * kBytesPerRestRow;
}

// Needs a row from 2 on, since a smaller one would wrap around in the unsigned subtraction. Each
// section's length is taken off until the remainder falls inside one. With 2 pairs and 1 rest row
// in table 1, row 7 gives 5, then 3 after the pairs, then 0 after the head: the first row of
// Rest1.
ResultGrid::RowPlace ResultGrid::placeOf(int row) const {
    const Sections& s = *sections_;
    auto at = static_cast<std::size_t>(row) - 2;
    if (at < s.pairs.size())
        return {RowPlace::Pair, at};
    at -= s.pairs.size();
    if (at < kSectionHeadRows)
        return {RowPlace::Rest1Head, at};
    at -= kSectionHeadRows;
    if (at < s.rest1.size())
        return {RowPlace::Rest1, at};
    at -= s.rest1.size();
    if (at < kSectionHeadRows)
        return {RowPlace::Rest2Head, at};
    return {RowPlace::Rest2, at - kSectionHeadRows};
}

std::string_view ResultGrid::cell(int column, int row) const {
    if (column < 0 || column >= columnCount_ || row < 0 || row >= rowCount_)
        return {};
    // Answered before the test for sections, so a refused run with its two rows still shows the
    // title while a fresh grid of one row stays empty.
    if (row == 0 && column == 0)
        return rowCount_ >= 2 ? kMatchesTitle : std::string_view();
    if (!sections_)
        return {};
    const Sections& s = *sections_;
    if (row == 0) {
        const std::string_view label1 = labelCell(column, labels1_, 0);
        // Table 2's labels are aligned to the right edge: with 3 + 2 columns and 2 labels they
        // start at column 3. An empty list starts at columnCount_ and so matches no column.
        return label1.empty()
                   ? labelCell(column, labels2_, columnCount_ - static_cast<int>(labels2_.size()))
                   : label1;
    }
    if (row == 1)
        return {};
    const RowPlace place = placeOf(row);
    switch (place.section) {
    case RowPlace::Pair: {
        const Pair pair = s.pairs[place.index];
        const int columns1 = s.table1->columnCount();
        return column < columns1 ? s.table1->cell(column, pair.row1)
                                 : s.table2->cell(column - columns1, pair.row2);
    }
    case RowPlace::Rest1Head:
        return sectionHeadCell(column, place.index, kRest1Title, labels1_);
    case RowPlace::Rest1:
        return s.table1->cell(column, s.rest1[place.index]);
    case RowPlace::Rest2Head:
        return sectionHeadCell(column, place.index, kRest2Title, labels2_);
    case RowPlace::Rest2:
        break;
    }
    return s.table2->cell(column, s.rest2[place.index]);
}

bool ResultGrid::holdsLoadedValues() const {
    return sections_ &&
           (sections_->table1->holdsLoadedValues() || sections_->table2->holdsLoadedValues());
}

// Walks the row's origins from left to right, taking off each table's width. With 3 + 2 columns,
// column 4 of a pair row becomes column 1 of table 2; in a rest row of table 1 the second origin
// is null, so there is no value. rowOrigins checks the row range.
std::optional<GridCells::LoadedValue> ResultGrid::loadedValue(int column, int row) const {
    if (column < 0 || column >= columnCount_)
        return std::nullopt;
    int tableColumn = column;
    for (const RowOrigin& origin : rowOrigins(row)) {
        if (origin.grid == nullptr)
            break;
        if (tableColumn < origin.grid->columnCount())
            return origin.grid->loadedValue(tableColumn, origin.row);
        tableColumn -= origin.grid->columnCount();
    }
    return std::nullopt;
}

// The grid pointers are not owning: they stay valid only while some grid still shares these
// sections or the table is held elsewhere.
std::array<GridCells::RowOrigin, 2> ResultGrid::rowOrigins(int row) const {
    if (!sections_ || row < 2 || row >= rowCount_)
        return {};
    const Sections& s = *sections_;
    const RowPlace place = placeOf(row);
    switch (place.section) {
    case RowPlace::Pair:
        return {{{s.table1.get(), s.pairs[place.index].row1},
                 {s.table2.get(), s.pairs[place.index].row2}}};
    case RowPlace::Rest1:
        return {{{s.table1.get(), s.rest1[place.index]}, {}}};
    case RowPlace::Rest2:
        return {{{s.table2.get(), s.rest2[place.index]}, {}}};
    case RowPlace::Rest1Head:
    case RowPlace::Rest2Head:
        break;
    }
    return {};
}

std::string_view ResultGrid::sectionHeadCell(int column, std::size_t headRow,
                                             std::string_view title,
                                             const std::vector<std::string>& labels) const {
    if (headRow != 1)
        return {};
    return column == 0 ? title : labelCell(column, labels, 0);
}

std::string_view ResultGrid::labelCell(int column, const std::vector<std::string>& labels,
                                       int firstColumn) const {
    // Signed, so that a column left of firstColumn gives a negative index and an empty cell.
    const int index = column - firstColumn;
    if (index < 0 || index >= static_cast<int>(labels.size()))
        return {};
    return labels[static_cast<std::size_t>(index)];
}

void ResultGrid::keepTitleRowsOnly() {
    // Drops only this grid's share; copies made earlier keep their rows.
    sections_.reset();
    keys_ = {};
    labels1_.clear();
    labels2_.clear();
    rowCount_ = 2;
}

void ResultGrid::labelSections(std::vector<std::string> labels1, std::vector<std::string> labels2) {
    labels1_ = std::move(labels1);
    labels2_ = std::move(labels2);
}

std::span<const ResultGrid::Pair> ResultGrid::pairs() const {
    // The span points into the shared block, so it must not be used after the last grid sharing
    // that block is gone or reset.
    return sections_ ? std::span<const Pair>(sections_->pairs) : std::span<const Pair>();
}

std::span<const std::int32_t> ResultGrid::rest1() const {
    return sections_ ? std::span<const std::int32_t>(sections_->rest1)
                     : std::span<const std::int32_t>();
}

std::span<const std::int32_t> ResultGrid::rest2() const {
    return sections_ ? std::span<const std::int32_t>(sections_->rest2)
                     : std::span<const std::int32_t>();
}

std::size_t ResultGrid::memoryBytes() const {
    if (!sections_)
        return 0;
    // Counts capacity, not size, so it can exceed memoryBytesFor; tables and labels are not
    // included.
    return sections_->pairs.capacity() * sizeof(Pair) +
           (sections_->rest1.capacity() + sections_->rest2.capacity()) * sizeof(std::int32_t);
}

} // namespace pairsheet
