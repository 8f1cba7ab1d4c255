#pragma once

#include "automation/PieceRows.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pairsheet::automation {

// A block of pieces in the form it travels in between the program and a server:
//   u32 piece count, then each piece as u32 width (1 to columns) and that many texts, each a u32
//   byte count and the bytes; then for every row its two pieces, u32 each (kNoPiece for none).
// All numbers in native byte order. A received block keeps the frame's buffer instead of copying
// it, and remembers where each piece starts and how wide it is: 12 bytes a piece beyond the frame.
class PieceBlock final : public PieceRows {
public:
    // Reads a rows x columns block from bytes, starting at begin, and keeps the bytes. Throws
    // std::invalid_argument unless it is well formed: counts and lengths within the bytes, pieces
    // 1 to columns wide, rows naming known pieces (a second only after a first) whose widths fit
    // the columns. entriesEnd() is where it stops.
    PieceBlock(std::shared_ptr<const std::string> bytes, std::size_t begin, std::uint32_t rows,
               std::uint32_t columns);

    // Calls put(bytes) with the spelling of cells in order, in pieces of any size.
    template <typename Put> static void spell(const PieceRows& cells, Put&& put);
    // The bytes the spelling of cells takes.
    static std::uint64_t spelledBytes(const PieceRows& cells);

    std::uint32_t rows() const override { return rows_; }
    std::uint32_t columns() const override { return columns_; }
    std::uint32_t pieceCount() const override {
        return static_cast<std::uint32_t>(pieceOffsets_.size());
    }
    std::uint32_t pieceWidth(std::uint32_t piece) const override;
    // The texts of a piece read in column order cost O(1) each, elsewhere O(width). Not for
    // several threads at once: it remembers where the last text was found.
    std::string_view pieceText(std::uint32_t piece, std::uint32_t column) const override;
    RowPieces rowPieces(std::uint32_t row) const override;

    // The block as it travels.
    std::string_view entries() const {
        return std::string_view(*bytes_).substr(begin_, end_ - begin_);
    }
    std::size_t entriesEnd() const { return end_; }

private:
    std::uint32_t u32At(std::size_t offset) const;

    std::shared_ptr<const std::string> bytes_;
    std::size_t begin_;
    std::size_t rowsBegin_ = 0;
    std::size_t end_ = 0;
    std::uint32_t rows_;
    std::uint32_t columns_;
    // Where each piece's width stands, and the widths again side by side: a writer asks for
    // the widths of pieces all over the block, row after row.
    std::vector<std::size_t> pieceOffsets_;
    std::vector<std::uint32_t> pieceWidths_;
    // Where the last text looked up stands, for a writer that reads a row cell by cell.
    struct TextPosition {
        std::uint32_t piece = kNoPiece;
        std::uint32_t column = 0;
        std::size_t offset = 0;
    };
    mutable TextPosition last_;
};

template <typename Put> void PieceBlock::spell(const PieceRows& cells, Put&& put) {
    if (const auto* received = dynamic_cast<const PieceBlock*>(&cells))
        return put(received->entries());
    const auto number = [&](std::uint32_t value) {
        char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        put(std::string_view(bytes, sizeof value));
    };
    number(cells.pieceCount());
    for (std::uint32_t piece = 0; piece < cells.pieceCount(); ++piece) {
        const std::uint32_t width = cells.pieceWidth(piece);
        number(width);
        for (std::uint32_t column = 1; column <= width; ++column) {
            const std::string_view text = cells.pieceText(piece, column);
            number(static_cast<std::uint32_t>(text.size()));
            put(text);
        }
    }
    for (std::uint32_t row = 1; row <= cells.rows(); ++row) {
        const RowPieces pieces = cells.rowPieces(row);
        number(pieces.first);
        number(pieces.second);
    }
}

} // namespace pairsheet::automation
