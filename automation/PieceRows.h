#pragma once

#include "automation/TextCells.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pairsheet::automation {

// A block of texts whose rows repeat shared pieces: each row is at most two pieces side by side
// from column 1 (a piece is a row of texts of its own width), its other elements the empty text.
// A result that pairs table rows is such a block: every table row is one piece, and a result row
// names its one or two pieces, so each table row's texts travel and are spelled once however
// often the result repeats them. No element is Empty.
class PieceRows : public TextCells {
public:
    static constexpr std::uint32_t kNoPiece = 0xFFFFFFFF;
    // The pieces of a row: second is kNoPiece when first is.
    struct RowPieces {
        std::uint32_t first = kNoPiece;
        std::uint32_t second = kNoPiece;
    };

    virtual std::uint32_t pieceCount() const = 0;
    // The number of texts of a piece below pieceCount(): 1 to columns().
    virtual std::uint32_t pieceWidth(std::uint32_t piece) const = 0;
    // Text [column] of a piece, column from 1 to its width.
    virtual std::string_view pieceText(std::uint32_t piece, std::uint32_t column) const = 0;
    // The pieces of a row within the bounds; their widths together are at most columns().
    virtual RowPieces rowPieces(std::uint32_t row) const = 0;

    std::optional<std::string_view> text(std::uint32_t row, std::uint32_t column) const override;
    void rowTexts(std::uint32_t row,
                  std::span<std::optional<std::string_view>> texts) const override;
};

} // namespace pairsheet::automation
