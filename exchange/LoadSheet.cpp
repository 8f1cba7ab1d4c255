#include "exchange/LoadSheet.h"

#include "automation/CallProgress.h"
#include "automation/Dispatch.h"
#include "automation/TextBlock.h"
#include "automation/VariantText.h"
#include "exchange/ServerLifetime.h"
#include "workbook/CellError.h"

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
// Range.Find's SearchOrder (xlByRows, xlByColumns) and SearchDirection (xlPrevious).
constexpr std::int32_t kByRows = 1;
constexpr std::int32_t kByColumns = 2;
constexpr std::int32_t kPrevious = 2;

// An element of the value block as the grid takes it: its text, and the value it stands for
// when it was no text.
struct Element {
    std::string_view text;
    std::optional<GridCells::LoadedValue> loaded;
};

// The value a cell was loaded from beside its text, for a number, a date, a currency amount or a
// truth value.
std::optional<GridCells::LoadedValue> loadedValueOf(const Variant& value) {
    using Kind = GridCells::LoadedValue::Kind;
    switch (value.type()) {
    case automation::VariantType::Int16:
    case automation::VariantType::Int32:
    case automation::VariantType::Double:
        return GridCells::LoadedValue{Kind::Number, value.toDouble()};
    case automation::VariantType::Currency:
        return GridCells::LoadedValue{
            Kind::Currency, static_cast<double>(value.get<automation::Currency>()->scaled) / 1e4};
    case automation::VariantType::Date:
        return GridCells::LoadedValue{Kind::Date, value.get<automation::Date>()->serial};
    case automation::VariantType::Boolean:
        return GridCells::LoadedValue{Kind::Boolean, *value.get<bool>() ? 1.0 : 0.0};
    default:
        break;
    }
    return std::nullopt;
}

// Element [row, column] of the value block. A one-cell range delivers its single value rather
// than an array, as spreadsheet automation servers do; it stands for a block of one element, and
// reading outside it is an invalid argument. A block of texts lends its texts, so each goes into
// the grid without another copy; a sparse block lends its elements without a variant per empty
// cell.
Element elementAt(const Variant& values, std::uint32_t row, std::uint32_t column,
                  const automation::LocaleSettings& locale, const LoadOptions& options,
                  std::string& converted) {
    const auto* array = values.get<std::shared_ptr<automation::VariantArray>>();
    const Variant* value = &values;
    if (array == nullptr) {
        if (row != 1 || column != 1)
            throw AutomationError(automation::kInvalidArgument, "Ungültiges Argument");
    } else {
        if (*array == nullptr)
            throw AutomationError(automation::kInvalidArgument, "Ungültiges Argument");
        const automation::VariantArray& block = **array;
        if (block.texts() != nullptr)
            return {block.text(row, column).value_or(std::string_view()), std::nullopt};
        value = &block.element(row, column);
    }
    converted = loadedCellText(*value, locale, options);
    return {converted, loadedValueOf(*value)};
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

// The row or the column of the last cell holding anything, searched backwards by rows or by
// columns; nothing when the sheet holds no value or the server cannot search.
std::optional<std::int32_t> lastValueLine(const AutoObject& sheet, std::int32_t order) {
    try {
        const Variant found =
            sheet.getObject("Cells").call("Find", {"*", Variant::missing(), Variant::missing(),
                                                   Variant::missing(), order, kPrevious});
        if (found.type() != automation::VariantType::Object)
            return std::nullopt;
        return AutoObject(found).get(order == kByRows ? "Row" : "Column").toInt32();
    } catch (const AutomationError&) {
        return std::nullopt;
    }
}

// The value block from A1 to the last cell. A used range the server refuses to read (too large
// for its memory) that reaches beyond the last value only through formatting is read up to the
// last row and column holding a value instead; lastRow and lastColumn then say that area, and
// notes the used range's end.
Variant readValues(const AutoObject& app, const AutoObject& sheet, std::int32_t& lastRow,
                   std::int32_t& lastColumn, LoadNotes* notes) {
    const auto valuesUpTo = [&](std::int32_t row, std::int32_t column) {
        const AutoObject lastCell = app.getObject("Cells").item(row, column);
        return app.getObject("Range", {"A1", lastCell.object()}).get("Value");
    };
    try {
        return valuesUpTo(lastRow, lastColumn);
    } catch (const AutomationError& error) {
        if (error.code() != automation::kException)
            throw;
        const auto valueRow = lastValueLine(sheet, kByRows);
        const auto valueColumn = lastValueLine(sheet, kByColumns);
        if (!valueRow || !valueColumn || (*valueRow >= lastRow && *valueColumn >= lastColumn))
            throw;
        if (notes != nullptr)
            notes->usedRangeEnd = LoadNotes::Cell{lastRow, lastColumn};
        lastRow = std::min(*valueRow, lastRow);
        lastColumn = std::min(*valueColumn, lastColumn);
    }
    return valuesUpTo(lastRow, lastColumn);
}

// The load itself, from the worksheet `choose` picks out of the workbook's worksheets.
template <typename Choose>
bool loadWorksheet(TableGrid& grid, const std::string& fileName, const LoadOptions& options,
                   LoadNotes* notes, Choose choose) {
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
        if (options.readSheetName && notes != nullptr)
            notes->sheetName = sheet.get("Name").toStringValue();
        AutoObject(sheet.getObject("Cells").call("SpecialCells", {kLastCell, Variant::missing()}))
            .call("Activate");
        std::int32_t lastRow = app.getObject("ActiveCell").get("Row").toInt32();
        std::int32_t lastColumn = app.getObject("ActiveCell").get("Column").toInt32();
        grid.setRowCount(lastRow);
        grid.setColumnCount(lastColumn);
        Variant values = readValues(app, sheet, lastRow, lastColumn, notes);
        grid.setRowCount(lastRow);
        grid.setColumnCount(lastColumn);

        if (const automation::TextBlock* block = textBlockCovering(values, lastRow, lastColumn)) {
            fillFromTextBlock(grid, *block, lastRow);
        } else {
            const auto locale = automation::LocaleSettings::fromEnvironment();
            std::string converted;
            std::int32_t i = 1;
            do {
                for (std::int32_t j = 1; j <= lastColumn; ++j) {
                    const Element element =
                        elementAt(values, static_cast<std::uint32_t>(i),
                                  static_cast<std::uint32_t>(j), locale, options, converted);
                    if (element.loaded)
                        grid.setCell(j - 1, i - 1, element.text, *element.loaded);
                    else
                        grid.setCell(j - 1, i - 1, element.text);
                }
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

std::string loadedCellText(const Variant& value, const automation::LocaleSettings& locale,
                           const LoadOptions& options) {
    if (const auto* error = value.get<automation::ErrorValue>();
        error && options.errorValuesAsText) {
        const auto code = workbook::errorCodeNumbered(error->code - workbook::kErrorValueBase)
                              .value_or(workbook::CellErrorCode::NA);
        return std::string(locale.language == "de" ? workbook::germanErrorName(code)
                                                   : workbook::errorName(code));
    }
    return automation::variantToText(value, locale);
}

bool LoadSheetIntoGrid(TableGrid& grid, const std::string& fileName) {
    return LoadSheetIntoGrid(grid, fileName, std::nullopt, LoadOptions{});
}

bool LoadSheetIntoGrid(TableGrid& grid, const std::string& fileName, const std::string& sheet) {
    return LoadSheetIntoGrid(grid, fileName, sheet, LoadOptions{});
}

bool LoadSheetIntoGrid(TableGrid& grid, const std::string& fileName,
                       const std::optional<std::string>& sheet, const LoadOptions& options,
                       LoadNotes* notes) {
    return sheet ? loadWorksheet(grid, fileName, options, notes, sheetChosenBy(*sheet))
                 : loadWorksheet(grid, fileName, options, notes, firstSheet);
}

} // namespace pairsheet
