#pragma once

#include "grid/GridCells.h"
#include "grid/TableGrid.h"
#include "match/MatchOptions.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pairsheet {

// The result grid of a "Starten" run: it refers to the rows of the two tables instead of copying
// them, and gives each cell's text on demand. It holds the tables as unchanging snapshots, so a
// table loaded again later leaves a result already made as it was. Copies are cheap: they share
// the row lists.
//
// Layout, C1 + C2 columns wide (C1, C2 the tables' column counts), no fixed row, current row 0:
// row 0 "Übereinstimmungen" in column 0; an empty row; one row per pair (table-1 row, then
// table-2 row); an empty row, "Rest Tabelle 1", an empty row; one row per rest row of table 1; an
// empty row, "Rest Tabelle 2", an empty row; one row per rest row of table 2. Header labels, once
// given, stand in the title rows above their columns. A grid that holds no run (fresh, or a
// refused run) is the title row and an empty row, or one empty cell when fresh.
class ResultGrid final : public GridCells {
public:
    // Rows of the two tables, data rows from 1.
    struct Pair {
        std::int32_t row1;
        std::int32_t row2;
    };

    // Bytes of memory one result row costs: a pair of row numbers.
    static constexpr std::uint64_t kBytesPerPairRow = sizeof(Pair);
    static constexpr std::uint64_t kBytesPerRestRow = sizeof(std::int32_t);

    // The row count, and the bytes its row lists take, of the result of a run with these numbers
    // of pair rows and rest rows (both tables' together), so a run can be sized before it is made.
    static std::uint64_t rowCountFor(std::uint64_t pairRows, std::uint64_t restRows);
    static std::uint64_t memoryBytesFor(std::uint64_t pairRows, std::uint64_t restRows);

    // A fresh grid: one empty cell.
    ResultGrid() = default;
    // The result of a run over the two tables. Row numbers must lie within the tables' data rows;
    // the row count 2 + pairs + 3 + rest1 + 3 + rest2 must fit an int.
    ResultGrid(std::shared_ptr<const TableGrid> table1, std::shared_ptr<const TableGrid> table2,
               std::vector<Pair> pairs, std::vector<std::int32_t> rest1,
               std::vector<std::int32_t> rest2);

    int rowCount() const override { return rowCount_; }
    int columnCount() const override { return columnCount_; }
    int fixedRows() const override { return 0; }
    int currentRow() const override { return 0; }
    std::string_view cell(int column, int row) const override;
    // A table row's cells keep the values they were loaded from.
    std::optional<LoadedValue> loadedValue(int column, int row) const override;
    bool holdsLoadedValues() const override;
    // A pair row repeats its table-1 row and its table-2 row, a rest row its table's row.
    std::array<RowOrigin, 2> rowOrigins(int row) const override;

    // A refused run: the title row and an empty row, the column count kept.
    void keepTitleRowsOnly();
    // The header labels of the tables, each in the title row of a section above its column:
    // table 1's then table 2's in the row of "Übereinstimmungen", table 1's in the row of "Rest
    // Tabelle 1", table 2's in the row of "Rest Tabelle 2". The title keeps column 0, so the label
    // of a table's first column is left out where that column is column 0 (always for table 1, in
    // "Rest Tabelle 2" for table 2). An empty list leaves its cells empty. Only for the result of
    // a run.
    void labelSections(std::vector<std::string> labels1, std::vector<std::string> labels2);

    // The sections, to be walked one by one (resultSectionsOf in ResultSections.h tells where
    // they lie in the grid). Rows refer to table1() and table2(); both are null when the grid
    // holds no run.
    std::span<const Pair> pairs() const;
    std::span<const std::int32_t> rest1() const;
    std::span<const std::int32_t> rest2() const;
    const TableGrid* table1() const { return sections_ ? sections_->table1.get() : nullptr; }
    const TableGrid* table2() const { return sections_ ? sections_->table2.get() : nullptr; }
    const std::vector<std::string>& labels1() const { return labels1_; }
    const std::vector<std::string>& labels2() const { return labels2_; }

    // How the run paired its rows: the key columns (from 0) and the options it compared with.
    // Columns are -1 when the grid holds no run.
    struct Keys {
        int column1 = -1;
        int column2 = -1;
        MatchOptions options;
    };
    const Keys& keys() const { return keys_; }
    void setKeys(Keys keys) { keys_ = keys; }

    // Bytes held by the row lists, for the memory figures of the benchmarks.
    std::size_t memoryBytes() const;

private:
    struct Sections {
        std::shared_ptr<const TableGrid> table1;
        std::shared_ptr<const TableGrid> table2;
        std::vector<Pair> pairs;
        std::vector<std::int32_t> rest1;
        std::vector<std::int32_t> rest2;
    };

    // Where a row from 2 on stands: its section, and its place within it.
    struct RowPlace {
        enum Section { Pair, Rest1Head, Rest1, Rest2Head, Rest2 } section;
        std::size_t index;
    };
    RowPlace placeOf(int row) const;
    // A cell of a rest section's three head rows: the middle one holds the title and the labels.
    std::string_view sectionHeadCell(int column, std::size_t headRow, std::string_view title,
                                     const std::vector<std::string>& labels) const;
    std::string_view labelCell(int column, const std::vector<std::string>& labels,
                               int firstColumn) const;

    std::shared_ptr<const Sections> sections_;
    std::vector<std::string> labels1_;
    std::vector<std::string> labels2_;
    Keys keys_;
    int rowCount_ = 1;
    int columnCount_ = 1;
};

} // namespace pairsheet
