#pragma once

#include <array>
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
