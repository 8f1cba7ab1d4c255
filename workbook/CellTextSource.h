#pragma once

#include "workbook/ShownFormat.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace pairsheet::workbook {

// A rectangular block of texts that a writer saves row by row, without the caller copying it into
// a Sheet first (a result of a million rows is written straight from the block it arrived in).
class CellTextSource {
public:
    virtual ~CellTextSource() = default;
    virtual std::uint32_t rowCount() const = 0;
    virtual std::uint32_t columnCount() const = 0;
    // The text of a cell, row and column from 0. Valid until the next call.
    virtual std::string_view text(std::uint32_t row, std::uint32_t column) const = 0;

    // The pieces a row repeats: its cells are the first piece's texts, then the second's, then
    // empty texts (second is kNone when first is). A piece is a row of texts shared by every row
    // that names it, so a writer may spell it once for all of them.
    struct RowPieces {
        static constexpr std::uint32_t kNone = 0xFFFFFFFF;
        std::uint32_t first = kNone;
        std::uint32_t second = kNone;
    };
    // The pieces of a row, row from 0; no value for a row the source does not hold as pieces.
    virtual std::optional<RowPieces> rowPieces(std::uint32_t row) const {
        static_cast<void>(row);
        return std::nullopt;
    }
    // The number of texts of a piece that rowPieces named.
    virtual std::uint32_t pieceWidth(std::uint32_t piece) const {
        static_cast<void>(piece);
        return 0;
    }

    // The conventions the texts of typed cells are written in, for the formats that show them.
    virtual ShownConventions shownConventions() const { return {",", "Wahr", "Falsch"}; }

    // A cell to be saved as its value rather than as its text, row and column from 0: its value
    // under its format shows exactly text(row, column). No value for a cell saved as text.
    virtual std::optional<TypedCell> typedCell(std::uint32_t row, std::uint32_t column) const {
        static_cast<void>(row);
        static_cast<void>(column);
        return std::nullopt;
    }
};

} // namespace pairsheet::workbook
