#include "exchange/LoadSheet.h"

#include "automation/CallProgress.h"
#include "automation/Dispatch.h"
#include "automation/TextBlock.h"
#include "automation/VariantText.h"
#include "exchange/ServerLifetime.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pairsheet {

using automation::AutomationError;
using automation::AutoObject;
using automation::Variant;

namespace {

// xlCellTypeLastCell: the cell at the last used row and the last used column.
constexpr std::int32_t kLastCell = 11;

// The text of element [row, column] of the value block. A one-cell range delivers its single
// value rather than an array, as spreadsheet automation servers do; it stands for a block of one
// element, and reading outside it is an invalid argument. A block of texts lends its texts, so
// each goes into the grid without another copy; a sparse block lends its elements without a
// variant per empty cell.
std::string_view elementText(const Variant& values, std::uint32_t row, std::uint32_t column,
                             const automation::LocaleSettings& locale, std::string& converted) {
    const auto* array = values.get<std::shared_ptr<automation::VariantArray>>();
    if (array == nullptr) {
        if (row != 1 || column != 1)
            throw AutomationError(automation::kInvalidArgument, "Ungültiges Argument");
        converted = automation::variantToText(values, locale);
        return converted;
    }
    if (*array == nullptr)
        throw AutomationError(automation::kInvalidArgument, "Ungültiges Argument");
    const automation::VariantArray& block = **array;
    if (block.texts() != nullptr)
        return block.text(row, column).value_or(std::string_view());
    converted = automation::variantToText(block.element(row, column), locale);
    return converted;
}

// A block of texts that covers the rows x columns to be read, which can then go into the grid in
// one walk along its entries; nullptr for anything else.
const automation::TextBlock* textBlockCovering(const Variant& values, std::int32_t rows,
                                               std::int32_t columns) {
    const auto* array = values.get<std::shared_ptr<automation::VariantArray>>();
    if (array == nullptr || *array == nullptr || rows < 1 || columns < 1)
        return nullptr;
    const auto* block = dynamic_cast<const automation::TextBlock*>((*array)->texts());
    if (block == nullptr || block->rows() < static_cast<std::uint32_t>(rows) ||
        block->columns() < static_cast<std::uint32_t>(columns))
        return nullptr;
    return block;
}

// Rows filled between two progress reports.
constexpr std::int64_t kProgressRows = 4096;

// Leaves the grid as the copy a row at a time below does, from a block of texts in one walk: the
// copy's first row count of 3 drops any rows beyond, each of its rows is written whole, and it
// ends with two spare rows.
void fillFromTextBlock(TableGrid& grid, const automation::TextBlock& block, std::int32_t lastRow) {
    grid.setRowCount(std::min(lastRow, 3));
    grid.setRowCount(lastRow);
    TableGrid::RowFiller filler = grid.fillRows(0, block.columns());
    std::int64_t nextReport = kProgressRows;
    const auto reportRows = [&] {
        if (filler.row() < nextReport)
            return;
        automation::reportProgress(
            {static_cast<std::uint32_t>(std::min<std::int64_t>(filler.row(), lastRow)),
             static_cast<std::uint32_t>(lastRow)});
        nextReport = filler.row() + kProgressRows;
    };
    block.forEachElement(
        [&](std::string_view text) {
            filler.text(text);
            reportRows();
        },
        [&](std::uint32_t cells) {
            filler.emptyCells(cells);
            reportRows();
        });
    grid.setRowCount(lastRow + 2);
    automation::reportProgress(
        {static_cast<std::uint32_t>(lastRow), static_cast<std::uint32_t>(lastRow)});
}

// A whole number from 1 written with digits only, as a sheet's place in the tab order.
std::optional<std::int32_t> sheetNumber(std::string_view text) {
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || text.front() == '-' || error != std::errc() ||
        end != text.data() + text.size() || number < 1)
        return std::nullopt;
    return number;
}

// The worksheet the item call picks, or nothing when the server has no item of that index.
std::optional<AutoObject> itemOrNothing(const AutoObject& worksheets, const Variant& index) {
    try {
        return worksheets.item(index);
    } catch (const AutomationError& error) {
        if (error.code() != automation::kBadIndex)
            throw;
    }
    return std::nullopt;
}

// The refusal of a sheet the workbook does not have, listing the ones it has in tab order.
AutomationError noSuchSheet(const AutoObject& worksheets, const std::string& bookName,
                            const std::string& choice) {
    std::string message = "Die Datei \"" + bookName + "\" hat kein Tabellenblatt \"" + choice +
                          "\". Tabellenblätter:";
    const std::int32_t count = worksheets.get("Count").toInt32();
    for (std::int32_t number = 1; number <= count; ++number)
        message += (number > 1 ? ", " : " ") + std::to_string(number) + " \"" +
                   worksheets.item(number).get("Name").toStringValue() + "\"";
    return AutomationError(automation::kException, message);
}

// The load itself, from the worksheet `choose` picks out of the workbook's worksheets; with
// sheetName, the worksheet's name is read into it.
template <typename Choose>
bool loadWorksheet(TableGrid& grid, const std::string& fileName, Choose choose,
                   std::string* sheetName = nullptr) {
    AutoObject app(automation::createObject("Excel.Application"));
    AutoObject sheet;
    ServerLifetime server([&] {
        app.call("Quit");
        app.release();
        sheet.release();
    });
    // The work's own objects go before the server quits, on every path.
    {
        app.put("Visible", false);
        app.getObject("Workbooks").call("Open", {fileName});
        const std::string bookName = std::filesystem::path(fileName).filename().string();
        sheet = choose(app.getObject("Workbooks").item(bookName).getObject("WorkSheets"), bookName);
        if (sheetName)
            *sheetName = sheet.get("Name").toStringValue();
        AutoObject(sheet.getObject("Cells").call("SpecialCells", {kLastCell, Variant::missing()}))
            .call("Activate");
        const std::int32_t lastRow = app.getObject("ActiveCell").get("Row").toInt32();
        const std::int32_t lastColumn = app.getObject("ActiveCell").get("Column").toInt32();
        grid.setRowCount(lastRow);
        grid.setColumnCount(lastColumn);
        const AutoObject lastCell = app.getObject("Cells").item(lastRow, lastColumn);
        Variant values = app.getObject("Range", {"A1", lastCell.object()}).get("Value");

        if (const automation::TextBlock* block = textBlockCovering(values, lastRow, lastColumn)) {
            fillFromTextBlock(grid, *block, lastRow);
        } else {
            const auto locale = automation::LocaleSettings::fromEnvironment();
            std::string converted;
            std::int32_t i = 1;
            do {
                for (std::int32_t j = 1; j <= lastColumn; ++j)
                    grid.setCell(j - 1, i - 1,
                                 elementText(values, static_cast<std::uint32_t>(i),
                                             static_cast<std::uint32_t>(j), locale, converted));
                grid.setRowCount(i + 2);
                automation::reportProgress(
                    {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(lastRow)});
                ++i;
            } while (i <= lastRow);
        }
        values = Variant();
    }
    server.quit();
    return true;
}

AutoObject firstSheet(const AutoObject& worksheets, const std::string&) {
    return worksheets.item(std::int32_t{1});
}

// The worksheet a name or number picks, as LoadSheetIntoGrid with a sheet describes.
auto sheetChosenBy(const std::string& sheet) {
    return [&sheet](const AutoObject& worksheets, const std::string& bookName) {
        if (auto named = itemOrNothing(worksheets, sheet))
            return *named;
        if (const auto number = sheetNumber(sheet))
            if (auto numbered = itemOrNothing(worksheets, *number))
                return *numbered;
        throw noSuchSheet(worksheets, bookName, sheet);
    };
}

} // namespace

bool LoadSheetIntoGrid(TableGrid& grid, const std::string& fileName) {
    return loadWorksheet(grid, fileName, firstSheet);
}

bool LoadSheetIntoGrid(TableGrid& grid, const std::string& fileName, const std::string& sheet) {
    return loadWorksheet(grid, fileName, sheetChosenBy(sheet));
}

bool LoadSheetIntoGrid(TableGrid& grid, const std::string& fileName,
                       const std::optional<std::string>& sheet, std::string& sheetName) {
    return sheet ? loadWorksheet(grid, fileName, sheetChosenBy(*sheet), &sheetName)
                 : loadWorksheet(grid, fileName, firstSheet, &sheetName);
}

} // namespace pairsheet
