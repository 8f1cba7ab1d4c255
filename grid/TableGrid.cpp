#include "grid/TableGrid.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pairsheet {

namespace {

// One cell in 16 bytes. Texts of up to 15 bytes live inside the cell; longer ones live in the
// grid's text arena and the cell holds their address and length. The last byte tells which:
// 0..15 is the length of an inline text, kOutOfLine marks an arena text.
struct Cell {
    static constexpr unsigned char kOutOfLine = 0xFF;
    static constexpr std::size_t kInlineCapacity = 15;

    union {
        char inlineText[16];
        struct {
            const char* data;
            std::uint32_t size;
        } outOfLine;
    };

    unsigned char tag() const { return static_cast<unsigned char>(inlineText[15]); }
    bool isOutOfLine() const { return tag() == kOutOfLine; }
    bool isEmpty() const { return tag() == 0; }

    std::string_view text() const {
        if (isOutOfLine())
            return {outOfLine.data, outOfLine.size};
        return {inlineText, tag()};
    }
};
static_assert(sizeof(Cell) == 16);

// Bump allocator for long texts. Overwritten texts stay behind as garbage until the grid compacts,
// which keeps writes O(1) while memory stays bounded by a constant factor of the live text.
class TextArena {
public:
    const char* store(std::string_view text) {
        if (text.size() > remaining_) {
            const std::size_t size = std::max(kChunkSize, text.size());
            chunks_.push_back(std::make_unique<char[]>(size));
            capacity_ += size;
            cursor_ = chunks_.back().get();
            remaining_ = size;
        }
        std::memcpy(cursor_, text.data(), text.size());
        const char* stored = cursor_;
        cursor_ += text.size();
        remaining_ -= text.size();
        used_ += text.size();
        return stored;
    }
    std::size_t used() const { return used_; }
    std::size_t capacity() const { return capacity_; }

private:
    static constexpr std::size_t kChunkSize = 1 << 20;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* cursor_ = nullptr;
    std::size_t remaining_ = 0;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
};

// The values of one row's cells loaded from values, in one allocation: the numbers of all its
// cells, then one kind byte a cell (0 for a cell of text). Null for a row without any. The row's
// width is the grid's and is passed in, so a row costs one pointer beside its bytes.
class LoadedRow {
public:
    using LoadedValue = GridCells::LoadedValue;

    LoadedRow() = default;
    explicit LoadedRow(int columns) : bytes_(std::make_unique<std::byte[]>(bytesFor(columns))) {}

    static std::size_t bytesFor(int columns) {
        return static_cast<std::size_t>(columns) * (sizeof(double) + 1);
    }
    explicit operator bool() const { return bytes_ != nullptr; }

    // The same values in a row of another width.
    LoadedRow resized(int columns, int newColumns) const {
        LoadedRow copy(newColumns);
        for (int c = 0; c < std::min(columns, newColumns); ++c)
            if (const auto value = get(c, columns))
                copy.set(c, newColumns, *value);
        return copy;
    }

    std::optional<LoadedValue> get(int column, int columns) const {
        const auto kind = static_cast<std::uint8_t>(kinds(columns)[column]);
        if (kind == 0)
            return std::nullopt;
        double number;
        std::memcpy(&number, bytes_.get() + sizeof(double) * static_cast<std::size_t>(column),
                    sizeof number);
        return LoadedValue{static_cast<LoadedValue::Kind>(kind), number};
    }
    void set(int column, int columns, LoadedValue value) {
        std::memcpy(bytes_.get() + sizeof(double) * static_cast<std::size_t>(column), &value.number,
                    sizeof(double));
        kinds(columns)[column] = static_cast<std::byte>(value.kind);
    }
    void forget(int column, int columns) { kinds(columns)[column] = std::byte{0}; }

private:
    std::byte* kinds(int columns) const {
        return bytes_.get() + sizeof(double) * static_cast<std::size_t>(columns);
    }

    std::unique_ptr<std::byte[]> bytes_;
};

} // namespace

struct TableGrid::Storage {
    // A row is an array of columnCount cells, allocated on its first write; an empty row is null,
    // so growing the row count costs one pointer per row.
    std::vector<std::unique_ptr<Cell[]>> rows{};
    int columns = 1;
    int fixedRows = 0;
    int currentRow = 0;
    TextArena arena{};
    std::size_t garbageBytes = 0;
    std::size_t allocatedRows = 0;
    // Beside rows, once a cell loaded from a value is stored: each row's values, null for a row
    // without any. Empty while the grid holds texts only, so such a grid pays nothing for them.
    std::vector<LoadedRow> loaded{};
    std::size_t loadedRows = 0;

    Storage() { rows.resize(1); }

    Storage(const Storage& other)
        : columns(other.columns), fixedRows(other.fixedRows), currentRow(other.currentRow) {
        rows.resize(other.rows.size());
        for (std::size_t r = 0; r < other.rows.size(); ++r) {
            if (!other.rows[r])
                continue;
            Cell* row = allocateRow(r);
            for (int c = 0; c < columns; ++c)
                assign(row[c], other.rows[r][c].text());
        }
        loaded.resize(other.loaded.size());
        for (std::size_t r = 0; r < other.loaded.size(); ++r)
            if (other.loaded[r]) {
                loaded[r] = other.loaded[r].resized(columns, columns);
                ++loadedRows;
            }
    }

    // A cell written with a text of its own no longer holds the value it was loaded from.
    void forgetLoaded(std::size_t row, std::int64_t column) {
        if (row < loaded.size() && loaded[row])
            loaded[row].forget(static_cast<int>(column), columns);
    }

    void setLoaded(std::size_t row, int column, GridCells::LoadedValue value) {
        if (loaded.empty())
            loaded.resize(rows.size());
        if (!loaded[row]) {
            loaded[row] = LoadedRow(columns);
            ++loadedRows;
        }
        loaded[row].set(column, columns, value);
    }

    void releaseLoaded(std::size_t row) {
        if (row < loaded.size() && loaded[row]) {
            loaded[row] = LoadedRow();
            --loadedRows;
        }
    }

    // Row and value lists change length together; a grid without values keeps its list empty.
    void resizeLoaded(std::size_t count) {
        if (loaded.empty())
            return;
        for (std::size_t r = count; r < loaded.size(); ++r)
            releaseLoaded(r);
        loaded.resize(count);
    }

    Cell* allocateRow(std::size_t row) {
        rows[row] =
            std::make_unique<Cell[]>(static_cast<std::size_t>(columns)); // zeroed: all empty
        ++allocatedRows;
        return rows[row].get();
    }

    void release(const Cell& cell) {
        if (cell.isOutOfLine())
            garbageBytes += cell.outOfLine.size;
    }

    void releaseRow(std::size_t row) {
        if (!rows[row])
            return;
        for (int c = 0; c < columns; ++c)
            release(rows[row][c]);
        rows[row].reset();
        --allocatedRows;
    }

    void assign(Cell& cell, std::string_view text) {
        release(cell);
        std::memset(static_cast<void*>(&cell), 0, sizeof(Cell));
        assignToEmpty(cell, text);
    }

    // Stores text in a cell that is all zeros.
    void assignToEmpty(Cell& cell, std::string_view text) {
        if (text.size() <= Cell::kInlineCapacity) {
            // An empty view may have no data at all, which memcpy must not be given.
            if (!text.empty())
                std::memcpy(cell.inlineText, text.data(), text.size());
            cell.inlineText[15] = static_cast<char>(text.size());
        } else {
            cell.outOfLine.data = arena.store(text);
            cell.outOfLine.size = static_cast<std::uint32_t>(text.size());
            cell.inlineText[15] = static_cast<char>(Cell::kOutOfLine);
        }
    }

    // Copies the live texts into a fresh arena once more than half of the arena is garbage.
    void compactIfWasteful() {
        if (garbageBytes < (std::size_t{4} << 20) || garbageBytes * 2 < arena.used())
            return;
        TextArena fresh;
        for (auto& row : rows) {
            if (!row)
                continue;
            for (int c = 0; c < columns; ++c) {
                Cell& cell = row[c];
                if (cell.isOutOfLine())
                    cell.outOfLine.data = fresh.store(cell.text());
            }
        }
        arena = std::move(fresh);
        garbageBytes = 0;
    }
};

TableGrid::TableGrid() : storage_(new Storage) {}
TableGrid::TableGrid(const TableGrid& other) : storage_(new Storage(*other.storage_)) {}
TableGrid::TableGrid(TableGrid&& other) noexcept
    : storage_(std::exchange(other.storage_, new Storage)) {}

TableGrid& TableGrid::operator=(const TableGrid& other) {
    if (this != &other) {
        auto* copy = new Storage(*other.storage_);
        delete storage_;
        storage_ = copy;
    }
    return *this;
}

TableGrid& TableGrid::operator=(TableGrid&& other) noexcept {
    std::swap(storage_, other.storage_);
    return *this;
}

TableGrid::~TableGrid() {
    delete storage_;
}

int TableGrid::rowCount() const {
    return static_cast<int>(storage_->rows.size());
}
int TableGrid::columnCount() const {
    return storage_->columns;
}

void TableGrid::setRowCount(int rows) {
    rows = std::max(rows, 1);
    Storage& s = *storage_;
    if (rows <= s.fixedRows)
        s.fixedRows = rows - 1;
    for (std::size_t r = static_cast<std::size_t>(rows); r < s.rows.size(); ++r)
        s.releaseRow(r);
    s.rows.resize(static_cast<std::size_t>(rows));
    s.resizeLoaded(static_cast<std::size_t>(rows));
    if (s.currentRow >= rows)
        s.currentRow = rows - 1;
    s.compactIfWasteful();
}

void TableGrid::setColumnCount(int columns) {
    columns = std::max(columns, 1);
    Storage& s = *storage_;
    if (columns == s.columns)
        return;
    const int kept = std::min(columns, s.columns);
    for (auto& row : s.rows) {
        if (!row)
            continue;
        for (int c = kept; c < s.columns; ++c)
            s.release(row[c]);
        auto resized = std::make_unique<Cell[]>(static_cast<std::size_t>(columns));
        std::memcpy(static_cast<void*>(resized.get()), row.get(),
                    sizeof(Cell) * static_cast<std::size_t>(kept));
        row = std::move(resized);
    }
    for (auto& values : s.loaded)
        if (values)
            values = values.resized(s.columns, columns);
    s.columns = columns;
    s.compactIfWasteful();
}

int TableGrid::fixedRows() const {
    return storage_->fixedRows;
}

void TableGrid::setFixedRows(int rows) {
    if (rows < 0 || rows >= rowCount())
        throw GridError("Die Anzahl fester Zeilen muss kleiner sein als die Zeilenanzahl");
    storage_->fixedRows = rows;
    storage_->currentRow = rows;
}

int TableGrid::currentRow() const {
    return storage_->currentRow;
}

void TableGrid::setCurrentRow(int row) {
    if (row >= storage_->fixedRows && row < rowCount())
        storage_->currentRow = row;
}

std::string_view TableGrid::cell(int column, int row) const {
    const Storage& s = *storage_;
    if (column < 0 || column >= s.columns || row < 0 || row >= rowCount() ||
        !s.rows[static_cast<std::size_t>(row)])
        return {};
    return s.rows[static_cast<std::size_t>(row)][column].text();
}

void TableGrid::setCell(int column, int row, std::string_view text) {
    Storage& s = *storage_;
    if (column < 0 || column >= s.columns || row < 0 || row >= rowCount())
        return;
    auto& cells = s.rows[static_cast<std::size_t>(row)];
    if (!cells) {
        if (text.empty())
            return;
        s.allocateRow(static_cast<std::size_t>(row));
    }
    s.assign(cells[column], text);
    s.forgetLoaded(static_cast<std::size_t>(row), column);
    s.compactIfWasteful();
}

void TableGrid::setCell(int column, int row, std::string_view text, LoadedValue value) {
    setCell(column, row, text);
    if (column >= 0 && column < storage_->columns && row >= 0 && row < rowCount() && !text.empty())
        storage_->setLoaded(static_cast<std::size_t>(row), column, value);
}

bool TableGrid::holdsLoadedValues() const {
    return storage_->loadedRows > 0;
}

std::optional<GridCells::LoadedValue> TableGrid::loadedValue(int column, int row) const {
    const Storage& s = *storage_;
    if (column < 0 || column >= s.columns || row < 0 ||
        static_cast<std::size_t>(row) >= s.loaded.size() ||
        !s.loaded[static_cast<std::size_t>(row)])
        return std::nullopt;
    return s.loaded[static_cast<std::size_t>(row)].get(column, s.columns);
}

void TableGrid::setRowCells(int row, std::span<const std::string_view> texts) {
    if (texts.empty())
        return;
    RowFiller filler = fillRows(row, static_cast<int>(texts.size()));
    for (const std::string_view text : texts)
        filler.text(text);
}

TableGrid::RowFiller TableGrid::fillRows(int firstRow, std::int64_t rowWidth) {
    if (rowWidth < 1)
        throw GridError("Die Zeilenbreite muss mindestens 1 sein");
    return RowFiller(*storage_, firstRow, rowWidth);
}

TableGrid::RowFiller::RowFiller(Storage& storage, int firstRow, std::int64_t rowWidth)
    : storage_(&storage), row_(firstRow), rowWidth_(rowWidth) {}

void TableGrid::RowFiller::text(std::string_view text) {
    Storage& s = *storage_;
    if (column_ < s.columns && row_ >= 0 && row_ < static_cast<std::int64_t>(s.rows.size())) {
        auto& cells = s.rows[static_cast<std::size_t>(row_)];
        if (cells)
            s.assign(cells[column_], text);
        else if (!text.empty())
            s.assignToEmpty(s.allocateRow(static_cast<std::size_t>(row_))[column_], text);
        s.forgetLoaded(static_cast<std::size_t>(row_), column_);
    }
    if (++column_ == rowWidth_)
        nextRow();
}

void TableGrid::RowFiller::emptyCells(std::uint64_t count) {
    Storage& s = *storage_;
    while (count > 0) {
        const auto inRow = static_cast<std::int64_t>(
            std::min<std::uint64_t>(count, static_cast<std::uint64_t>(rowWidth_ - column_)));
        // Only a row that holds cells has anything to empty.
        if (row_ >= 0 && row_ < static_cast<std::int64_t>(s.rows.size()))
            if (auto& cells = s.rows[static_cast<std::size_t>(row_)])
                for (std::int64_t c = column_;
                     c < std::min<std::int64_t>(column_ + inRow, s.columns); ++c) {
                    s.assign(cells[c], {});
                    s.forgetLoaded(static_cast<std::size_t>(row_), c);
                }
        column_ += inRow;
        count -= static_cast<std::uint64_t>(inRow);
        if (column_ == rowWidth_)
            nextRow();
    }
}

void TableGrid::RowFiller::nextRow() {
    column_ = 0;
    ++row_;
    storage_->compactIfWasteful();
}

void TableGrid::clearRow(int row) {
    Storage& s = *storage_;
    if (row < 0 || row >= rowCount())
        return;
    s.releaseRow(static_cast<std::size_t>(row));
    s.releaseLoaded(static_cast<std::size_t>(row));
    s.compactIfWasteful();
}

void TableGrid::insertRow(int index) {
    Storage& s = *storage_;
    index = std::clamp(index, 0, rowCount());
    s.rows.insert(s.rows.begin() + index, nullptr);
    if (!s.loaded.empty())
        s.loaded.insert(s.loaded.begin() + index, LoadedRow());
}

void TableGrid::removeRow(int index) {
    Storage& s = *storage_;
    if (index < 0 || index >= rowCount())
        return;
    clearRow(index);
    if (rowCount() == 1)
        return;
    s.rows.erase(s.rows.begin() + index);
    if (!s.loaded.empty())
        s.loaded.erase(s.loaded.begin() + index);
    if (s.fixedRows >= rowCount())
        s.fixedRows = rowCount() - 1;
    s.currentRow = std::min(s.currentRow, rowCount() - 1);
}

std::size_t TableGrid::memoryBytes() const {
    const Storage& s = *storage_;
    return sizeof(Storage) + s.rows.capacity() * sizeof(std::unique_ptr<Cell[]>) +
           s.allocatedRows * static_cast<std::size_t>(s.columns) * sizeof(Cell) +
           s.arena.capacity() + s.loaded.capacity() * sizeof(LoadedRow) +
           s.loadedRows * LoadedRow::bytesFor(s.columns);
}

void InsertGridRow(TableGrid& grid, int index) {
    grid.insertRow(index);
}

} // namespace pairsheet
