#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pairsheet {

// What a grid on the window, a save and a test read of a grid of text cells, addressed by
// (column, row) from 0: the loaded tables and the match result alike. Counts are at least 1; a
// cell outside them reads as the empty text.
class GridCells {
public:
    virtual ~GridCells() = default;

    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual int fixedRows() const = 0;
    virtual int currentRow() const = 0;
    // The cell's text. The view stays valid as long as the grid is not changed.
    virtual std::string_view cell(int column, int row) const = 0;

    // What a loaded cell held besides its text, when it was no text: a number, a date (serial
    // day number counted from 1899-12-30, fraction = time of day), a currency amount or a truth
    // value (1 or 0).
    struct LoadedValue {
        enum class Kind : std::uint8_t { Number = 1, Date, Currency, Boolean };
        Kind kind = Kind::Number;
        double number = 0.0;
        bool operator==(const LoadedValue&) const = default;
    };
    // The value of a cell loaded from one; no value for a cell of text or outside the counts.
    virtual std::optional<LoadedValue> loadedValue(int column, int row) const {
        static_cast<void>(column);
        static_cast<void>(row);
        return std::nullopt;
    }

    // Whether some cell may hold a loaded value; a grid that says no is not asked cell by cell.
    virtual bool holdsLoadedValues() const { return false; }

    // A row of another grid, repeated in this one.
    struct RowOrigin {
        const GridCells* grid = nullptr;
        int row = 0;
    };
    // Where a row's texts come from when it repeats whole rows of other grids side by side from
    // column 0, the rest of the row empty: first, then second (a null grid for none). Both null
    // for a row of texts of its own. A save sends each repeated row once, however often it
    // stands here.
    virtual std::array<RowOrigin, 2> rowOrigins(int row) const {
        static_cast<void>(row);
        return {};
    }
};

} // namespace pairsheet
