/*
 * Turns rows of shared pieces into plain cells, one at a time or a row at once, laying the first
 * piece from column 1 and the second right behind it.
 */
#include "automation/PieceRows.h"

namespace pairsheet::automation {

std::optional<std::string_view> PieceRows::text(std::uint32_t row, std::uint32_t column) const {
    const RowPieces pieces = rowPieces(row);
    for (const std::uint32_t piece : {pieces.first, pieces.second}) {
        if (piece == kNoPiece)
            break;
        const std::uint32_t width = pieceWidth(piece);
        if (column <= width)
            return pieceText(piece, column);
        // With widths 2 and 3, column 4 becomes column 2 of the second piece; column 6 lies beyond
        // both and gives the empty text.
        column -= width;
    }
    return std::string_view();
}

void PieceRows::rowTexts(std::uint32_t row,
                         std::span<std::optional<std::string_view>> texts) const {
    const RowPieces pieces = rowPieces(row);
    std::size_t at = 0;
    for (const std::uint32_t piece : {pieces.first, pieces.second}) {
        if (piece == kNoPiece)
            break;
        const std::uint32_t width = pieceWidth(piece);
        for (std::uint32_t column = 1; column <= width && at < texts.size(); ++column)
            texts[at++] = pieceText(piece, column);
    }
    // Overwrites whatever the caller's span held before.
    for (; at < texts.size(); ++at)
        texts[at] = std::string_view();
}

} // namespace pairsheet::automation
