#pragma once

#include "grid/GridCells.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pairsheet {

// A refusal of a grid operation, carrying the German message shown to the user.
class GridError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A grid of text cells addressed by (column, row) from 0: the program's data store for every
// table, the result and the marks. Texts are UTF-8. Counts are always at least 1; a cell never
// written reads as the empty text. Built for big tables: memory is about the text bytes plus a
// small fixed amount per cell, and growing the row count is amortised O(1).
class TableGrid final : public GridCells {
    struct Storage;

public:
    TableGrid();
    TableGrid(const TableGrid&);
    TableGrid(TableGrid&&) noexcept;
    TableGrid& operator=(const TableGrid&);
    TableGrid& operator=(TableGrid&&) noexcept;
    ~TableGrid() override;

    int rowCount() const override;
    int columnCount() const override;
    // A count below 1 becomes 1. Growing adds empty rows/columns at the end, shrinking drops
    // cells outside. A row count at or below the fixed rows first lowers the fixed rows to the
    // new count minus 1. The current row moves to the last row when it falls outside.
    void setRowCount(int rows);
    void setColumnCount(int columns);

    int fixedRows() const override;
    // Throws GridError("Die Anzahl fester Zeilen muss kleiner sein als die Zeilenanzahl") unless
    // 0 <= rows < rowCount(). Puts the current row on the first non-fixed row.
    void setFixedRows(int rows);

    int currentRow() const override;
    void setCurrentRow(int row);

    // The stored text, or empty outside the counts. The view is valid until the next change.
    std::string_view cell(int column, int row) const override;
    // Stores the text (the empty text empties the cell). Cells outside the counts are ignored.
    void setCell(int column, int row, std::string_view text);
    // Stores the text of a cell loaded from a value, and the value beside it. The values take
    // memory only in a grid that holds some: 8 bytes a row once the first is stored, and 9 bytes
    // a cell in each row that holds one. Any other write of the cell forgets its value.
    void setCell(int column, int row, std::string_view text, LoadedValue value);
    std::optional<LoadedValue> loadedValue(int column, int row) const override;
    bool holdsLoadedValues() const override;
    // Writes cells [0, texts.size()) of the row as setCell would, in one go; for filling large
    // tables. Texts beyond the column count and rows outside the counts are ignored.
    void setRowCells(int row, std::span<const std::string_view> texts);

    // Writes consecutive cells as setCell would, rowWidth of them to a row from column 0 of the
    // first row on; a cell outside the counts is passed over. Filling a table from a block that
    // lists its cells in row order takes one call per text or per run of empty cells instead of
    // one per cell. The grid must not be changed otherwise while a filler writes into it.
    class RowFiller {
    public:
        // The next cell holds text.
        void text(std::string_view text);
        // The next count cells hold the empty text.
        void emptyCells(std::uint64_t count);
        // The row the next cell goes into.
        std::int64_t row() const { return row_; }

    private:
        friend class TableGrid;
        RowFiller(Storage& storage, int firstRow, std::int64_t rowWidth);
        void nextRow();

        Storage* storage_;
        std::int64_t row_;
        std::int64_t column_ = 0;
        std::int64_t rowWidth_;
    };
    // Throws GridError("Die Zeilenbreite muss mindestens 1 sein") unless rowWidth >= 1.
    RowFiller fillRows(int firstRow, std::int64_t rowWidth);
    void clearRow(int row);
    // Grows the row count by one and moves every row from index down one row lower; the row at
    // index is empty afterwards.
    void insertRow(int index);
    // Removes the row at index (within the counts), moving every row below it one row up; the
    // row count shrinks by one, but not below 1. The fixed rows and the current row stay.
    void removeRow(int index);
    // Grows the row count by one and writes cells [0, cells.size()) of the new last row.
    template <typename Range> void appendRow(const Range& cells) {
        setRowCount(rowCount() + 1);
        int column = 0;
        for (const auto& text : cells)
            setCell(column++, rowCount() - 1, text);
    }

    // Bytes held by the store, for the memory figures of the benchmarks.
    std::size_t memoryBytes() const;

private:
    Storage* storage_;
};

// Inserts an empty row at index (see TableGrid::insertRow).
void InsertGridRow(TableGrid& grid, int index);

} // namespace pairsheet
