#include "exchange/SaveWorkbook.h"

#include "automation/Dispatch.h"
#include "automation/PieceRows.h"
#include "exchange/NewWorkbookSave.h"
#include "workbook/SaveFormat.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace pairsheet {

using automation::AutoObject;

namespace {

// The grid as the value block: element [r+1, c+1] is the text of cell (c, r), an empty cell the
// empty text. The block lends the grid's texts instead of copying them, so a result of millions
// of cells costs no second copy on its way to the server; the grid must stay unchanged while
// the block lives.
class GridTexts : public automation::TextCells {
public:
    explicit GridTexts(const GridCells& grid) : grid_(grid) {}
    std::uint32_t rows() const override { return static_cast<std::uint32_t>(grid_.rowCount()); }
    std::uint32_t columns() const override {
        return static_cast<std::uint32_t>(grid_.columnCount());
    }
    std::optional<std::string_view> text(std::uint32_t row, std::uint32_t column) const override {
        return grid_.cell(static_cast<int>(column) - 1, static_cast<int>(row) - 1);
    }

private:
    const GridCells& grid_;
};

// A grid whose rows repeat rows of other grids, as a block of pieces: every row of each grid
// repeated is a piece (sent once however often it is repeated), and so is every row of the
// grid's own texts that is not all empty. The grid must stay unchanged while the block lives.
class GridPieces : public automation::PieceRows {
public:
    explicit GridPieces(const GridCells& grid) : grid_(grid) {
        std::uint32_t pieces = 0;
        for (int row = 0; row < grid.rowCount(); ++row) {
            const auto origins = grid.rowOrigins(row);
            if (origins[0].grid == nullptr) {
                if (!rowIsEmpty(row))
                    ownRows_.push_back(row);
                continue;
            }
            for (const RowOrigin& origin : origins)
                if (origin.grid != nullptr && baseOf(origin.grid) == kNoPiece) {
                    sources_.push_back({origin.grid, pieces});
                    pieces += static_cast<std::uint32_t>(origin.grid->rowCount());
                }
        }
        ownBase_ = pieces;
    }

    // Whether some row of the grid repeats rows of other grids.
    static bool repeatsRows(const GridCells& grid) {
        for (int row = 0; row < grid.rowCount(); ++row)
            if (grid.rowOrigins(row)[0].grid != nullptr)
                return true;
        return false;
    }

    std::uint32_t rows() const override { return static_cast<std::uint32_t>(grid_.rowCount()); }
    std::uint32_t columns() const override {
        return static_cast<std::uint32_t>(grid_.columnCount());
    }
    std::uint32_t pieceCount() const override {
        return ownBase_ + static_cast<std::uint32_t>(ownRows_.size());
    }
    std::uint32_t pieceWidth(std::uint32_t piece) const override {
        return static_cast<std::uint32_t>(originOf(piece).grid->columnCount());
    }
    std::string_view pieceText(std::uint32_t piece, std::uint32_t column) const override {
        const RowOrigin origin = originOf(piece);
        return origin.grid->cell(static_cast<int>(column) - 1, origin.row);
    }
    RowPieces rowPieces(std::uint32_t row) const override {
        const int gridRow = static_cast<int>(row) - 1;
        const auto origins = grid_.rowOrigins(gridRow);
        if (origins[0].grid == nullptr) {
            const auto own = std::lower_bound(ownRows_.begin(), ownRows_.end(), gridRow);
            if (own == ownRows_.end() || *own != gridRow)
                return {};
            return {ownBase_ + static_cast<std::uint32_t>(own - ownRows_.begin()), kNoPiece};
        }
        const auto pieceOf = [this](const RowOrigin& origin) {
            return origin.grid == nullptr
                       ? kNoPiece
                       : baseOf(origin.grid) + static_cast<std::uint32_t>(origin.row);
        };
        return {pieceOf(origins[0]), pieceOf(origins[1])};
    }

private:
    using RowOrigin = GridCells::RowOrigin;
    struct Source {
        const GridCells* grid;
        std::uint32_t firstPiece;
    };

    bool rowIsEmpty(int row) const {
        for (int column = 0; column < grid_.columnCount(); ++column)
            if (!grid_.cell(column, row).empty())
                return false;
        return true;
    }
    std::uint32_t baseOf(const GridCells* grid) const {
        for (const Source& source : sources_)
            if (source.grid == grid)
                return source.firstPiece;
        return kNoPiece;
    }
    RowOrigin originOf(std::uint32_t piece) const {
        if (piece >= ownBase_)
            return {&grid_, ownRows_[piece - ownBase_]};
        const auto source = std::prev(
            std::upper_bound(sources_.begin(), sources_.end(), piece,
                             [](std::uint32_t p, const Source& s) { return p < s.firstPiece; }));
        return {source->grid, static_cast<int>(piece - source->firstPiece)};
    }

    const GridCells& grid_;
    // Each grid repeated, with its rows' first piece, in the order of first use.
    std::vector<Source> sources_;
    std::vector<int> ownRows_;
    std::uint32_t ownBase_ = 0;
};

std::shared_ptr<const automation::TextCells> textsOf(const GridCells& grid) {
    if (GridPieces::repeatsRows(grid))
        return std::make_shared<GridPieces>(grid);
    return std::make_shared<GridTexts>(grid);
}

} // namespace

bool SaveGridToWorkbook(const GridCells& grid, const std::string& sheetName,
                        const std::string& fileName) {
    const int rows = grid.rowCount();
    const int columns = grid.columnCount();
    // The server would refuse a result too large for the chosen format only after the value block
    // (gigabytes for tens of millions of rows) has been built and sent; the same rule refuses it
    // here at once, in the server's words.
    workbook::checkResultFits(
        workbook::saveFormatFor(fileName), std::filesystem::path(fileName).filename().string(),
        static_cast<std::uint64_t>(rows), static_cast<std::uint64_t>(columns));
    auto block = std::make_shared<automation::VariantArray>(textsOf(grid));
    return saveNewWorkbook(fileName, [&](const AutoObject& app) {
        AutoObject sheet = app.getObject("Workbooks")
                               .item(std::int32_t{1})
                               .getObject("WorkSheets")
                               .item(std::int32_t{1});
        sheet.put("Name", sheetName);
        sheet.getObject("Range", {CellRef(1, 1), CellRef(rows, columns)}).put("Value", block);
        block.reset();
    });
}

} // namespace pairsheet
