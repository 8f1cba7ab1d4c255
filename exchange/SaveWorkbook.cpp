#include "SaveWorkbook.h"

#include "Dispatch.h"
#include "NewWorkbookSave.h"
#include "SaveFormat.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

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
    auto block = std::make_shared<automation::VariantArray>(std::make_shared<GridTexts>(grid));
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
