#pragma once

#include "formats/package/XmlStreamParser.h"
#include "workbook/NumberFormatKind.h"
#include "workbook/Sheet.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace pairsheet::formats::xml2003 {

// Builds the worksheets of an XML spreadsheet from its events: every worksheet by name, the cells
// of one only (readSheet, counted from 0), and the worksheet that was active when it was saved.
// Cells and rows without ss:Index follow the one before (a merged cell's covered columns
// included); a merged cell's covered cells stay empty but belong to the used range. Numbers go
// through the number format of the cell's style (by name, "Short Date", "Currency", "Yes/No", or
// by code), DateTime values count as the application's day serials do. Throws WorkbookError
// naming the file for values that cannot be read, texts of more than 32,767 characters and cells
// beyond 1,048,576 rows or 16,384 columns.
class Xml2003Handler : public formats::package::XmlStreamHandler {
public:
    Xml2003Handler(std::vector<workbook::Sheet>& sheets, std::string fileName,
                   std::size_t readSheet);

    void startElement(const formats::package::XmlName& name,
                      const formats::package::XmlAttributes& attributes) override;
    void endElement(const formats::package::XmlName& name) override;
    void characters(std::string_view text) override;

    // Whether the root element was a spreadsheet's Workbook.
    bool sawWorkbook() const { return sawWorkbook_; }
    // The active worksheet's index as the file names it (from 0).
    std::size_t activeSheet() const { return activeSheet_; }

private:
    enum class Node : std::uint8_t {
        Root,
        Workbook,
        Styles,
        Style,
        Worksheet,
        Table,
        Row,
        Cell,
        Data,
        ExcelWorkbook,
        ActiveSheet,
        Other
    };

    struct Style {
        std::string parent;
        std::string numberFormat;
        bool hasNumberFormat = false;
    };

    Node childOf(Node parent, const formats::package::XmlName& name) const;
    void beginStyle(const formats::package::XmlAttributes& attributes);
    void beginRow(const formats::package::XmlAttributes& attributes);
    void beginCell(const formats::package::XmlAttributes& attributes);
    void endCell();
    workbook::CellValue cellValue() const;
    workbook::NumberFormatKind formatKind(const std::string& styleId) const;
    std::uint64_t index(const formats::package::XmlAttributes& attributes,
                        std::string_view local) const;
    std::string place() const;
    [[noreturn]] void corrupt(const std::string& what) const;

    std::vector<workbook::Sheet>& sheets_;
    std::string fileName_;
    std::size_t readSheet_;
    std::vector<Node> stack_;
    bool sawWorkbook_ = false;
    bool readingCells_ = false;
    std::size_t activeSheet_ = 0;
    std::string activeSheetText_;

    std::unordered_map<std::string, Style> styles_;
    std::string styleId_; // of the Style element being read

    std::uint64_t row_ = 0; // of the current Row
    std::uint64_t nextRow_ = 1;
    std::uint64_t column_ = 0; // of the current Cell
    std::uint64_t nextColumn_ = 1;
    std::uint64_t mergeAcross_ = 0;
    std::uint64_t mergeDown_ = 0;
    std::string cellStyle_;
    std::string dataType_;
    std::string data_;
    bool hasData_ = false;
    bool textTooLong_ = false;
};

} // namespace pairsheet::formats::xml2003
