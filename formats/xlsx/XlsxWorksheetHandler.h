#pragma once

#include "formats/xlsx/XlsxPartHandlers.h"
#include "workbook/Sheet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pairsheet::formats::xlsx {

// The handler of one worksheet part: the cells of its sheetData, with their values, into a sheet.
// Cells without a reference follow the one before; cells that carry only formatting (or only a
// formula without a cached result) extend the used range. Throws WorkbookError for a reference or
// value that is not valid, a cell beyond the grid, or a text longer than a cell holds.
class WorksheetHandler : public formats::package::XmlStreamHandler {
public:
    // part is the worksheet's part name; a part whose root element is not a worksheet (a
    // relationship pointing at the workbook or the shared strings) is refused as damaged.
    WorksheetHandler(const XlsxBook& book, workbook::Sheet& sheet, std::string part)
        : book_(book), sheet_(sheet), part_(std::move(part)) {}

    void startElement(const formats::package::XmlName& name,
                      const formats::package::XmlAttributes& attributes) override;
    void endElement(const formats::package::XmlName& name) override;
    void characters(std::string_view text) override;

    // Merges the cells that arrived out of order, by rebuilding the sheet row by row in order.
    // A later cell at the same place wins, as it would in the file's own application.
    void finish();

private:
    void startRow(const formats::package::XmlAttributes& attributes);
    void startCell(const formats::package::XmlAttributes& attributes);
    void parseReference(std::string_view reference);
    [[noreturn]] void invalidValue() const;
    void checkLength(const std::string& text) const;
    [[noreturn]] void refuseLongText() const;
    workbook::NumberFormatKind styleKind() const;
    void finishCell();
    void place(std::uint32_t row, std::uint32_t column, workbook::CellValue value);

    struct LateCell {
        std::uint32_t row;
        std::uint32_t column;
        workbook::CellValue value;
    };

    const XlsxBook& book_;
    workbook::Sheet& sheet_;
    std::string part_;
    bool rootSeen_ = false;
    std::uint32_t placedRow_ = 0;
    std::uint32_t placedColumn_ = 0;
    std::vector<LateCell> late_;
    bool inSheetData_ = false;
    std::uint64_t row_ = 0;
    std::uint64_t column_ = 0;

    bool inCell_ = false;
    std::uint64_t cellRow_ = 0;
    std::uint64_t cellColumn_ = 0;
    std::string type_;
    std::optional<std::uint64_t> style_;
    bool hasValue_ = false;
    bool hasFormula_ = false;
    bool hasInline_ = false;
    bool inValue_ = false;
    bool inInline_ = false;
    std::string value_;
    RichTextCollector inlineText_;
};

} // namespace pairsheet::formats::xlsx
