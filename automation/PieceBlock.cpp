/*
 * Reads a block of shared text pieces straight from the received bytes. The constructor walks the
 * whole block once, checks it and records where each piece starts; the accessors rely on that and
 * check nothing again, so their piece, column and row must be in range. Texts are views into the
 * shared buffer and last as long as it does.
 */
#include "automation/PieceBlock.h"

#include <stdexcept>

namespace pairsheet::automation {

namespace {

constexpr std::size_t kNumberBytes = 4;
constexpr std::size_t kRowBytes = 2 * kNumberBytes;

} // namespace

PieceBlock::PieceBlock(std::shared_ptr<const std::string> bytes, std::size_t begin,
                       std::uint32_t rows, std::uint32_t columns)
    : bytes_(std::move(bytes)), begin_(begin), rows_(rows), columns_(columns) {
    const std::size_t size = bytes_->size();
    // Compares by subtraction, after ruling out at > size, because at + count could wrap around.
    const auto need = [&](std::size_t at, std::uint64_t count) {
        if (at > size || size - at < count)
            throw std::invalid_argument("piece block ends early");
    };
    need(begin_, kNumberBytes);
    const std::uint32_t pieces = u32At(begin_);
    std::size_t at = begin_ + kNumberBytes;
    // Every piece takes at least its width and one length.
    need(at, std::uint64_t{pieces} * 2 * kNumberBytes);
    // The check above bounds the count by the bytes present (1000 pieces need at least 8000), so a
    // damaged count cannot ask for a huge reservation.
    pieceOffsets_.reserve(pieces);
    pieceWidths_.reserve(pieces);
    for (std::uint32_t piece = 0; piece < pieces; ++piece) {
        need(at, kNumberBytes);
        const std::uint32_t width = u32At(at);
        if (width == 0 || width > columns_)
            throw std::invalid_argument("bad piece width");
        // This is the offset of the width; the first text's length stands kNumberBytes further on.
        pieceOffsets_.push_back(at);
        pieceWidths_.push_back(width);
        at += kNumberBytes;
        for (std::uint32_t column = 0; column < width; ++column) {
            need(at, kNumberBytes);
            const std::uint32_t length = u32At(at);
            at += kNumberBytes;
            need(at, length);
            at += length;
        }
    }
    rowsBegin_ = at;
    need(at, std::uint64_t{rows_} * kRowBytes);
    // rowPieces() can be used from here on: rowsBegin_ is set and the whole row table is known to
    // lie within the bytes.
    for (std::uint32_t row = 1; row <= rows_; ++row) {
        const RowPieces named = rowPieces(row);
        // 64 bits, so that the sum of two widths cannot wrap and pass the check.
        std::uint64_t width = 0;
        for (const std::uint32_t piece : {named.first, named.second}) {
            if (piece == kNoPiece)
                continue;
            if (piece >= pieces)
                throw std::invalid_argument("row names an unknown piece");
            width += pieceWidth(piece);
        }
        if (named.first == kNoPiece && named.second != kNoPiece)
            throw std::invalid_argument("second piece without a first");
        if (width > columns_)
            throw std::invalid_argument("row pieces wider than the block");
    }
    end_ = rowsBegin_ + std::size_t{rows_} * kRowBytes;
}

std::uint64_t PieceBlock::spelledBytes(const PieceRows& cells) {
    if (const auto* received = dynamic_cast<const PieceBlock*>(&cells))
        return received->entries().size();
    // Must match what spell() writes. Two rows and one piece with "ab" and "c" take 4 + 16 for
    // count and rows, 4 + 8 for width and lengths, and 3 for the texts: 35.
    std::uint64_t bytes = kNumberBytes + std::uint64_t{cells.rows()} * kRowBytes;
    for (std::uint32_t piece = 0; piece < cells.pieceCount(); ++piece) {
        const std::uint32_t width = cells.pieceWidth(piece);
        bytes += kNumberBytes + std::uint64_t{width} * kNumberBytes;
        for (std::uint32_t column = 1; column <= width; ++column)
            bytes += cells.pieceText(piece, column).size();
    }
    return bytes;
}

std::uint32_t PieceBlock::u32At(std::size_t offset) const {
    std::uint32_t value;
    // Texts of any length come before the numbers, so these may be unaligned; memcpy reads them
    // regardless.
    std::memcpy(&value, bytes_->data() + offset, sizeof value);
    return value;
}

std::uint32_t PieceBlock::pieceWidth(std::uint32_t piece) const {
    return pieceWidths_[piece];
}

std::string_view PieceBlock::pieceText(std::uint32_t piece, std::uint32_t column) const {
    TextPosition at{piece, 1, pieceOffsets_[piece] + kNumberBytes};
    // Lengths can be followed forwards but not backwards: after column 3, column 5 skips two
    // texts, while column 2 starts again at the first.
    if (last_.piece == piece && last_.column <= column)
        at = last_;
    for (; at.column < column; ++at.column)
        at.offset += kNumberBytes + u32At(at.offset);
    last_ = at;
    return std::string_view(*bytes_).substr(at.offset + kNumberBytes, u32At(at.offset));
}

PieceRows::RowPieces PieceBlock::rowPieces(std::uint32_t row) const {
    // Rows count from 1: row 3 starts 16 bytes into the table.
    const std::size_t at = rowsBegin_ + std::size_t{row - 1} * kRowBytes;
    return {u32At(at), u32At(at + kNumberBytes)};
}

} // namespace pairsheet::automation
