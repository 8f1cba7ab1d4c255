#include "SaveWorkbook.h"

#include "Dispatch.h"
#include "SaveFormat.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>

namespace pairsheet {

using automation::AutoObject;
using automation::Variant;

namespace {

// xlWBATWorksheet: a new workbook with a single worksheet, passed as a 16-bit integer.
constexpr std::int16_t kNewWorksheetWorkbook = -4167;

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
    auto block = std::make_shared<automation::VariantArray>(rows, columns);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            block->at(r + 1, c + 1) = std::string(grid.cell(c, r));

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
