/*
 * Packs a worksheet's cells into fixed-size records and its texts into shared buffers, and decodes
 * them again on reading. A write goes through setCell, which checks the address, turns the value
 * into a flag and a 64-bit payload (keepText chooses where a text goes) and hands both to store,
 * which finds or makes the record's place in its row. Reads through row, cell and rowTexts find
 * records by column and decode them with valueOf and textOf. Records and texts are referred to by
 * number and offset, not by pointer, so the lists of blocks and buffers can grow.
 */
#include "workbook/Sheet.h"

#include "workbook/WorkbookError.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pairsheet::workbook {

namespace {

// Records per block of cells (768 KiB) and bytes per text buffer: large enough that allocating
// them costs nothing per cell, small enough that the unused end of the last one does not matter.
constexpr std::size_t kCellBlockCells = std::size_t{1} << 16;
constexpr unsigned kTextBufferBits = 20;
// A power of two, so that textOf can split an offset into buffer number and position with a shift
// and a mask.
constexpr std::size_t kTextBufferBytes = std::size_t{1} << kTextBufferBits;
// A text this long is kept on its own: in a shared buffer it could leave much of one unused.
constexpr std::size_t kLongTextBytes = kTextBufferBytes / 16;
// A text's place in the shared buffers: its offset from the first buffer's start in the low 40
// bits, its length (below kLongTextBytes) in the next 23; the top bit marks an offset into the
// held text instead.
constexpr unsigned kTextLengthShift = 40;
constexpr std::uint64_t kTextOffsetMask = (std::uint64_t{1} << kTextLengthShift) - 1;
// Example: 5 bytes at offset 3 of the held text are stored as kHeldTextBit | 5 << 40 | 3.
constexpr std::uint64_t kHeldTextBit = std::uint64_t{1} << 63;

// Rows and columns count from 1; beyond that a sheet takes any extent memory allows, and each
// reader keeps to its own format's limits.
void checkAddress(const Sheet& sheet, std::uint32_t row, std::uint32_t column) {
    if (row < 1 || column < 1)
        throw WorkbookError("Das Tabellenblatt \"" + sheet.name +
                            "\" enthält eine Zelle ohne gültige Adresse (Zeile " +
                            std::to_string(row) + ", Spalte " + std::to_string(column) + ").");
}

} // namespace

// Decodes the record anew on each call. index is not checked and must be below size().
Sheet::Cell Sheet::RowView::operator[](std::size_t index) const {
    return {cells_[index].column, sheet_->valueOf(cells_[index])};
}

void Sheet::setCell(std::uint32_t row, std::uint32_t column, const CellValue& value) {
    setCell(row, column, value.view());
}

void Sheet::setCell(std::uint32_t row, std::uint32_t column, const CellValueView& value) {
    // Both address checks come before keepText, so a refused cell leaves no text behind in the
    // buffers.
    checkAddress(*this, row, column);
    // The column has to fit the record's 27-bit field, which would silently drop higher bits.
    if (column > kLargestColumn)
        throw WorkbookError("Das Tabellenblatt \"" + name + "\" hat einen Wert in Spalte " +
                            std::to_string(column) +
                            "; mehr als 134.217.727 Spalten kann Pairsheet nicht laden.");
    bool flag = false;
    std::uint64_t payload = 0;
    switch (value.kind) {
    case CellKind::Empty:
        break;
    case CellKind::Number:
    case CellKind::Currency:
        // The bit pattern is kept, not a converted value, so valueOf gives back exactly the same
        // double.
        payload = std::bit_cast<std::uint64_t>(value.number);
        break;
    case CellKind::Date:
        payload = std::bit_cast<std::uint64_t>(value.number);
        flag = value.leapDay1900;
        break;
    case CellKind::Text:
        payload = keepText(value.text, flag);
        break;
    case CellKind::Boolean:
        payload = value.boolean ? 1 : 0;
        break;
    case CellKind::Error:
        payload = static_cast<std::uint64_t>(value.error);
        break;
    }
    store(row, column, value.kind, flag, payload);
}

void Sheet::setText(std::uint32_t row, std::uint32_t column, std::string_view text) {
    setCell(row, column, CellValueView::makeText(text));
}

// Writes no record, so row() does not list the cell, unlike an Empty value given to setCell; rows_
// may therefore end before lastRow_.
void Sheet::markUsed(std::uint32_t row, std::uint32_t column) {
    checkAddress(*this, row, column);
    lastRow_ = std::max(lastRow_, row);
    lastColumn_ = std::max(lastColumn_, column);
}

// Call it once, before the cells are written: a stored place is only an offset into heldText_, so
// a second text would change what earlier cells read.
void Sheet::holdText(std::shared_ptr<const void> owner, std::string_view text) {
    heldTextOwner_ = std::move(owner);
    heldText_ = text;
}

// A replaced text's bytes stay in their buffer unused: replacing is rare, and reclaiming them
// would cost every other cell.
std::uint64_t Sheet::keepText(std::string_view text, bool& ownBuffer) {
    ownBuffer = text.size() >= kLongTextBytes;
    if (ownBuffer) {
        longTexts_.emplace_back(text);
        return longTexts_.size() - 1;
    }
    // Payload 0 has length 0, which textOf reads as the empty text.
    if (text.empty())
        return 0;
    // Addresses are compared as integers because text may point into unrelated memory, where the
    // order of pointers is unspecified. The size test comes first so that the subtraction of sizes
    // cannot wrap around.
    const auto at = reinterpret_cast<std::uintptr_t>(text.data());
    const auto held = reinterpret_cast<std::uintptr_t>(heldText_.data());
    if (text.size() <= heldText_.size() && at >= held &&
        at - held <= heldText_.size() - text.size())
        return kHeldTextBit | (at - held) | (std::uint64_t{text.size()} << kTextLengthShift);
    if (textBuffers_.empty() || textBuffers_.back().size() + text.size() > kTextBufferBytes) {
        textBuffers_.emplace_back();
        textBuffers_.back().reserve(kTextBufferBytes);
    }
    std::string& buffer = textBuffers_.back();
    // Example: with three buffers, the last holding 5 bytes, the offset is 2 * 1,048,576 + 5 =
    // 2,097,157; textOf gets back buffer 2, position 5.
    const std::uint64_t offset = ((textBuffers_.size() - 1) << kTextBufferBits) + buffer.size();
    buffer.append(text);
    return offset | (std::uint64_t{text.size()} << kTextLengthShift);
}

std::string_view Sheet::textOf(const StoredCell& cell) const {
    const std::uint64_t place = (std::uint64_t{cell.payloadHigh} << 32) | cell.payloadLow;
    // With the flag set the payload is a plain index into longTexts_, so this has to come before
    // any unpacking.
    if (cell.flag)
        return longTexts_[place];
    const std::size_t length = (place & ~kHeldTextBit) >> kTextLengthShift;
    if (length == 0)
        return {};
    const std::uint64_t offset = place & kTextOffsetMask;
    if ((place & kHeldTextBit) != 0)
        return heldText_.substr(offset, length);
    return {textBuffers_[offset >> kTextBufferBits].data() + (offset & (kTextBufferBytes - 1)),
            length};
}

// The inverse of the packing in setCell: flag and payload must mean the same for each kind in both
// places.
CellValueView Sheet::valueOf(const StoredCell& cell) const {
    CellValueView value;
    value.kind = static_cast<CellKind>(cell.kind);
    const std::uint64_t payload = (std::uint64_t{cell.payloadHigh} << 32) | cell.payloadLow;
    switch (value.kind) {
    case CellKind::Empty:
        break;
    case CellKind::Number:
    case CellKind::Currency:
        value.number = std::bit_cast<double>(payload);
        break;
    case CellKind::Date:
        value.number = std::bit_cast<double>(payload);
        value.leapDay1900 = cell.flag;
        break;
    case CellKind::Text:
        value.text = textOf(cell);
        break;
    case CellKind::Boolean:
        value.boolean = payload != 0;
        break;
    case CellKind::Error:
        value.error = static_cast<CellErrorCode>(payload);
        break;
    }
    return value;
}

// Only for a row that has room: a fresh StoredRow names block 0, which may not exist or may hold
// other rows. The pointer is stale once makeRoom moves the row.
Sheet::StoredCell* Sheet::cellsOf(const StoredRow& stored) {
    return cellBlocks_[stored.block].data() + stored.offset;
}

const Sheet::StoredCell* Sheet::cellsOf(const StoredRow& stored) const {
    return cellBlocks_[stored.block].data() + stored.offset;
}

// Raises capacity to at least needed, possibly by moving the row's records, so callers fetch
// cellsOf again afterwards. count is left to the caller.
void Sheet::makeRoom(StoredRow& stored, std::uint32_t needed) {
    if (needed <= stored.capacity)
        return;
    // The newest row grows where it is while its block has room.
    if (stored.capacity > 0 && stored.block + 1 == cellBlocks_.size()) {
        std::vector<StoredCell>& last = cellBlocks_.back();
        const std::size_t extra = needed - stored.capacity;
        // Only the row at the block's end can grow in place, and only within the reserved
        // capacity, so the resize never moves the block's records.
        if (stored.offset + stored.capacity == last.size() &&
            last.size() + extra <= last.capacity()) {
            last.resize(last.size() + extra);
            stored.capacity = needed;
            return;
        }
    }
    // Any other row moves behind the newest with room to spare, so a row written out of order
    // moves only a few times however many cells it takes.
    const std::uint32_t capacity = std::max(needed, 2 * stored.count);
    // A new row asks for 1 record, a full row of 100 for 200. A request larger than a normal block
    // gets a block of its own size.
    if (cellBlocks_.empty() ||
        cellBlocks_.back().size() + capacity > cellBlocks_.back().capacity()) {
        cellBlocks_.emplace_back();
        cellBlocks_.back().reserve(std::max<std::size_t>(kCellBlockCells, capacity));
    }
    std::vector<StoredCell>& block = cellBlocks_.back();
    const std::size_t offset = block.size();
    block.resize(offset + capacity);
    if (stored.count > 0)
        std::memcpy(block.data() + offset, cellsOf(stored), stored.count * sizeof(StoredCell));
    // Set only after the copy, which still reads the records from the old block and offset.
    stored.block = static_cast<std::uint32_t>(cellBlocks_.size() - 1);
    stored.offset = static_cast<std::uint32_t>(offset);
    stored.capacity = capacity;
}

void Sheet::store(std::uint32_t row, std::uint32_t column, CellKind kind, bool flag,
                  std::uint64_t payload) {
    if (rows_.size() < row)
        rows_.resize(row);
    StoredRow& stored = rows_[row - 1];
    std::uint32_t at = stored.count;
    // When the last column is at or beyond this one, lower_bound is sure to find a record, so
    // cells[at] exists.
    if (stored.count > 0 && cellsOf(stored)[stored.count - 1].column >= column) {
        const StoredCell* cells = cellsOf(stored);
        at =
            static_cast<std::uint32_t>(std::lower_bound(cells, cells + stored.count, column,
                                                        [](const StoredCell& c, std::uint32_t col) {
                                                            return c.column < col;
                                                        }) -
                                       cells);
        if (cells[at].column != column) {
            makeRoom(stored, stored.count + 1);
            // makeRoom may have moved the row, so the pointer is fetched again. Example: with
            // columns 1, 3, 5, a write to column 4 gives at = 2, and the record of 5 moves to
            // index 3.
            StoredCell* moved = cellsOf(stored);
            std::memmove(moved + at + 1, moved + at, (stored.count - at) * sizeof(StoredCell));
            ++stored.count;
        }
    } else {
        makeRoom(stored, stored.count + 1);
        ++stored.count;
    }
    StoredCell& cell = cellsOf(stored)[at];
    cell.column = column;
    cell.kind = static_cast<std::uint32_t>(kind);
    cell.flag = flag ? 1 : 0;
    cell.payloadLow = static_cast<std::uint32_t>(payload);
    cell.payloadHigh = static_cast<std::uint32_t>(payload >> 32);
    lastRow_ = std::max(lastRow_, row);
    lastColumn_ = std::max(lastColumn_, column);
    if (kind != CellKind::Empty) {
        lastValueRow_ = std::max(lastValueRow_, row);
        lastValueColumn_ = std::max(lastValueColumn_, column);
    }
}

std::optional<CellValueView> Sheet::cell(std::uint32_t row, std::uint32_t column) const {
    const RowView cells = this->row(row);
    if (cells.empty())
        return std::nullopt;
    const StoredCell* first = cells.cells_;
    // A row without gaps holds each column at its own index.
    const bool atOwnIndex =
        column >= 1 && column <= cells.size() && first[column - 1].column == column;
    // Example: with columns 1, 2, 4, column 2 is found directly at index 1; column 3 meets 4 at
    // index 2, is searched for and not found.
    const StoredCell* at = atOwnIndex
                               ? first + column - 1
                               : std::lower_bound(first, first + cells.size(), column,
                                                  [](const StoredCell& c, std::uint32_t col) {
                                                      return c.column < col;
                                                  });
    if (at == first + cells.size() || at->column != column ||
        static_cast<CellKind>(at->kind) == CellKind::Empty)
        return std::nullopt;
    return valueOf(*at);
}

std::size_t Sheet::rowTexts(std::uint32_t row, std::uint32_t firstColumn,
                            std::span<std::optional<std::string_view>> texts) const {
    std::fill(texts.begin(), texts.end(), std::nullopt);
    if (row < 1 || row > rows_.size())
        return 0;
    const StoredRow& stored = rows_[row - 1];
    const StoredCell* cells = stored.count == 0 ? nullptr : cellsOf(stored);
    std::size_t others = 0;
    for (std::uint32_t i = 0; i < stored.count; ++i) {
        const StoredCell& cell = cells[i];
        if (cell.column < firstColumn)
            continue;
        const std::size_t at = cell.column - firstColumn;
        // Records are in column order, so nothing later in the row can fall inside texts.
        if (at >= texts.size())
            break;
        const auto kind = static_cast<CellKind>(cell.kind);
        if (kind == CellKind::Text)
            texts[at] = textOf(cell);
        else if (kind != CellKind::Empty)
            ++others;
    }
    return others;
}

Sheet::RowView Sheet::row(std::uint32_t row) const {
    if (row < 1 || row > rows_.size() || rows_[row - 1].count == 0)
        return {this, nullptr, 0};
    const StoredRow& stored = rows_[row - 1];
    return {this, cellsOf(stored), stored.count};
}

} // namespace pairsheet::workbook
