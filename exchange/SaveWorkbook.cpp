#include "SaveWorkbook.h"

#include "Dispatch.h"
#include "SaveFormat.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace pairsheet {

using automation::AutoObject;
using automation::Variant;

namespace {

// xlWBATWorksheet: a new workbook with a single worksheet, passed as a 16-bit integer.
constexpr std::int16_t kNewWorksheetWorkbook = -4167;

// The grid as the value block: element [r+1, c+1] is the text of cell (c, r), an empty cell the
// empty text. The block lends the grid's texts instead of copying them, so a result of millions
// of cells costs no second copy on its way to the server; the grid must stay unchanged while
// the block lives.
class GridTexts : public automation::TextCells {
public:
    explicit GridTexts(const TableGrid& grid) : grid_(grid) {}
    std::uint32_t rows() const override { return static_cast<std::uint32_t>(grid_.rowCount()); }
    std::uint32_t columns() const override {
        return static_cast<std::uint32_t>(grid_.columnCount());
    }
    std::optional<std::string_view> text(std::uint32_t row, std::uint32_t column) const override {
        return grid_.cell(static_cast<int>(column) - 1, static_cast<int>(row) - 1);
    }

private:
    const TableGrid& grid_;
};

} // namespace

bool SaveGridToWorkbook(const TableGrid& grid, const std::string& sheetName,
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

    bool result = false;
    AutoObject app(automation::createObject("Excel.Application"));
    AutoObject sheet;
    // Alerts stay on for the save itself and are switched off only to quit without questions.
    // Both calls are tried even when the first fails, so the server is told to quit on every
    // path.
    const auto quitServer = [&] {
        std::exception_ptr failure;
        try {
            app.put("DisplayAlerts", false);
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        try {
            app.call("Quit");
        } catch (const std::exception&) {
            if (!failure)
                failure = std::current_exception();
        }
        app.release();
        sheet.release();
        if (failure)
            std::rethrow_exception(failure);
    };

    std::exception_ptr saveFailure;
    try {
        app.put("Visible", false);
        app.getObject("Workbooks").call("Add", {kNewWorksheetWorkbook});
        sheet = app.getObject("Workbooks")
                    .item(std::int32_t{1})
                    .getObject("WorkSheets")
                    .item(std::int32_t{1});
        sheet.put("Name", sheetName);
        sheet.getObject("Range", {CellRef(1, 1), CellRef(rows, columns)}).put("Value", block);
        block.reset();
        // A failed save must reach the user: it is kept and raised once the server has quit,
        // so the window shows the reason instead of a success message.
        try {
            app.getObject("Workbooks").item(std::int32_t{1}).call("SaveAs", {fileName});
            result = true;
        } catch (const std::exception&) {
            saveFailure = std::current_exception();
        }
    } catch (...) {
        try {
            quitServer();
        } catch (const std::exception&) {
        }
        throw;
    }
    if (saveFailure) {
        try {
            quitServer();
        } catch (const std::exception&) {
        }
        std::rethrow_exception(saveFailure);
    }
    quitServer();
    return result;
}

} // namespace pairsheet
