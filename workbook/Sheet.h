#pragma once

#include "workbook/CellValue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pairsheet::workbook {

// The largest sheet an .xlsx or .ods workbook holds; their readers refuse anything beyond it. A
// Sheet itself takes any extent, as a CSV file can be longer.
inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr std::uint32_t kMaxColumns = 16384;
// The longest text a cell can hold, in characters (UTF-16 code units, as the formats count).
inline constexpr std::size_t kMaxCellTextLength = 32767;
// A reader that collects a cell's text in UTF-8 may stop at this many bytes: more is certainly
// beyond the character limit (four bytes at most per character, and a few to spare).
inline constexpr std::size_t kMaxCollectedTextBytes = 4 * kMaxCellTextLength + 4;

// One worksheet: a sparse set of cells addressed by (row, column) from 1. The used range runs
// from A1 to (lastRow, lastColumn): the largest row and column of any cell present, counting
// cells that carry only formatting.
//
// Cells are kept as 12-byte records, each row a run of records in column order inside large
// shared blocks, and the texts one after another in large shared buffers: a cell costs its
// record and its text's bytes, with no allocation of its own. Readers write rows in order and
// each row's cells left to right, which only appends; a cell written out of that order is still
// placed right, at the cost of moving its row's records.
class Sheet {
private:
    // One cell: its column, its kind, and 8 bytes holding the number, the boolean, the error code
    // or where the text is. The flag marks a Date as the leap day 29 February 1900 and a Text as
    // one of longTexts_.
    struct StoredCell {
        std::uint32_t column : 27;
        std::uint32_t kind : 3;
        std::uint32_t flag : 1;
        std::uint32_t payloadLow;
        std::uint32_t payloadHigh;
    };

public:
    // The memory a stored row and a stored cell take, besides the cell's text; for readers that
    // bound what a file may make them hold.
    static constexpr std::size_t kRowBytes = 16;
    static constexpr std::size_t kCellBytes = 12;
    // Columns beyond this cannot be stored; a row that wide would not fit into memory anyway.
    static constexpr std::uint32_t kLargestColumn = (1u << 27) - 1;

    struct Cell {
        std::uint32_t column;
        CellValueView value;
    };

    // The cells of one row in column order, cells written without value included. Valid as long
    // as the sheet is not changed.
    class RowView {
    public:
        std::size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }
        Cell operator[](std::size_t index) const;

    private:
        friend class Sheet;
        RowView(const Sheet* sheet, const StoredCell* cells, std::size_t count)
            : sheet_(sheet), cells_(cells), count_(count) {}
        const Sheet* sheet_;
        const StoredCell* cells_;
        std::size_t count_;
    };

    std::string name;

    // Stores a value, replacing one already at that place. Row or column 0, or a column beyond
    // kLargestColumn, throws WorkbookError naming the sheet. An Empty value still counts toward
    // the used range (a cell that carries only formatting).
    void setCell(std::uint32_t row, std::uint32_t column, const CellValue& value);
    void setCell(std::uint32_t row, std::uint32_t column, const CellValueView& value);
    // The same for a Text value, without building one.
    void setText(std::uint32_t row, std::uint32_t column, std::string_view text);
    // A cell that carries only formatting: extends the used range, holds no value.
    void markUsed(std::uint32_t row, std::uint32_t column);
    // Keeps text, and the owner that keeps it alive, for as long as the sheet lives: a text
    // written afterwards that lies inside it is kept as its place there, not as a copy. A reader
    // whose texts are parts of its file's text (CSV) stores a cell in its record alone.
    void holdText(std::shared_ptr<const void> owner, std::string_view text);

    std::uint32_t lastRow() const { return lastRow_; }
    std::uint32_t lastColumn() const { return lastColumn_; }
    bool empty() const { return lastRow_ == 0; }
    // The largest row and the largest column of any cell holding a value (the empty text
    // included), without the cells that carry only formatting; 0 when there is none.
    std::uint32_t lastValueRow() const { return lastValueRow_; }
    std::uint32_t lastValueColumn() const { return lastValueColumn_; }

    // The value at (row, column), or nothing for a cell without value. Its text is valid as long
    // as the sheet is not changed.
    std::optional<CellValueView> cell(std::uint32_t row, std::uint32_t column) const;
    // The cells of one row (1-based); empty for rows without cells.
    RowView row(std::uint32_t row) const;
    // The texts of row `row` from column firstColumn on, texts.size() of them, with no value for
    // a cell that holds none or holds something else; returns how many hold something else.
    // Valid as long as the sheet is not changed.
    std::size_t rowTexts(std::uint32_t row, std::uint32_t firstColumn,
                         std::span<std::optional<std::string_view>> texts) const;

private:
    // Where a row's records are: `count` of them from `offset` in block `block`, with room for
    // `capacity` before the next row's.
    struct StoredRow {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        std::uint32_t count = 0;
        std::uint32_t capacity = 0;
    };

    void store(std::uint32_t row, std::uint32_t column, CellKind kind, bool flag,
               std::uint64_t payload);
    StoredCell* cellsOf(const StoredRow& stored);
    const StoredCell* cellsOf(const StoredRow& stored) const;
    void makeRoom(StoredRow& stored, std::uint32_t needed);
    std::uint64_t keepText(std::string_view text, bool& ownBuffer);
    std::string_view textOf(const StoredCell& cell) const;
    CellValueView valueOf(const StoredCell& cell) const;

    std::vector<StoredRow> rows_;
    std::vector<std::vector<StoredCell>> cellBlocks_;
    std::uint32_t usedInLastBlock_ = 0;
    std::vector<std::string> textBuffers_;
    // Texts too long to share a buffer without leaving much of it unused.
    std::vector<std::string> longTexts_;
    std::shared_ptr<const void> heldTextOwner_;
    std::string_view heldText_;
    std::uint32_t lastRow_ = 0;
    std::uint32_t lastColumn_ = 0;
    std::uint32_t lastValueRow_ = 0;
    std::uint32_t lastValueColumn_ = 0;

    static_assert(sizeof(StoredRow) == kRowBytes && sizeof(StoredCell) == kCellBytes);
};

// A workbook as read from a file: its worksheets in tab order (chart, dialog and macro sheets are
// no worksheets and are left out), and which one was active when saved. The readers fill only the
// first worksheet with cells; the others carry their names, for the active tab and the sheet list.
struct Workbook {
    std::vector<Sheet> sheets;
    std::size_t activeSheet = 0;
};

} // namespace pairsheet::workbook
