#pragma once

#include "formats/ods/OdsCellStyles.h"
#include "formats/package/XmlStreamParser.h"
#include "workbook/Sheet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pairsheet::formats::ods {

// Builds the sheets of a workbook from the events of content.xml, adding its automatic styles to
// the styles read from styles.xml: every table by name, and the cells of one table only (readTable,
// counted from 0); the markup of the others is skipped unread. Throws WorkbookError naming the file
// for values that cannot be read and for tables beyond the sheet limits.
class OdsContentHandler : public formats::package::XmlStreamHandler {
public:
    OdsContentHandler(std::vector<workbook::Sheet>& sheets, std::string fileName,
                      OdsCellStyles& styles, std::size_t readTable);

    void startElement(const formats::package::XmlName& name,
                      const formats::package::XmlAttributes& attributes) override;
    void endElement(const formats::package::XmlName& name) override;
    void characters(std::string_view text) override;

private:
    // What an open element is to the reader; everything below Skip is ignored.
    enum class Node : std::uint8_t {
        Other,
        Spreadsheet,
        Table,
        ColumnGroup,
        Column,
        RowGroup,
        Row,
        Cell,
        Paragraph,
        Span,
        Skip
    };

    // From column `first` on, until the next run, cells without a style of their own or of their
    // row have this one.
    struct ColumnStyle {
        std::uint64_t first;
        std::string style;
    };

    struct PendingCell {
        std::uint32_t column;
        std::uint32_t repeat;
        workbook::CellValue value;
    };

    Node childOf(Node parent, const formats::package::XmlName& name) const;
    // Adds the table's sheet; true for readTable, the only one whose cells are read.
    bool beginTable(const formats::package::XmlAttributes& attributes);
    void beginColumn(const formats::package::XmlAttributes& attributes);
    void beginRow(const formats::package::XmlAttributes& attributes);
    // The current cell's style: its own, else its row's default, else its column's.
    const std::string& cellStyle() const;
    void beginCell(const formats::package::XmlAttributes& attributes);
    void endCell();
    void endRow();
    workbook::CellValue cellValue() const;
    void appendText(std::string_view text);
    void appendMarkupText(std::string_view text);
    std::string place() const;
    [[noreturn]] void corrupt(const std::string& what) const;

    std::vector<workbook::Sheet>& sheets_;
    std::string fileName_;
    OdsCellStyles& styles_;
    std::size_t readTable_;
    std::vector<Node> stack_;

    std::uint64_t nextColumn_ = 1; // first column of the next table:table-column
    std::vector<ColumnStyle> columnStyles_;
    std::string rowStyle_;
    std::uint64_t row_ = 1; // first sheet row of the current table:table-row
    std::uint64_t rowRepeat_ = 1;
    std::uint64_t column_ = 1; // column of the current cell
    std::vector<PendingCell> rowCells_;
    std::uint64_t styledEnd_ = 0; // last column of a formatted empty cell in the current row
    std::uint64_t storedCells_ = 0;

    // The current cell's attributes and text.
    std::string valueType_;
    std::string calcValueType_;
    std::string value_;
    std::string dateValue_;
    std::string timeValue_;
    std::string booleanValue_;
    std::string stringValue_;
    bool hasStringValue_ = false;
    bool hasFormula_ = false;
    bool styled_ = false;
    std::string cellStyle_;
    std::uint32_t cellRepeat_ = 1;
    std::string text_;
    std::size_t paragraphs_ = 0;
    bool textTooLong_ = false;
    bool ignoreSpace_ = true;   // a space of the markup here is dropped
    bool pendingSpace_ = false; // a space of the markup, written if more text follows
};

} // namespace pairsheet::formats::ods
