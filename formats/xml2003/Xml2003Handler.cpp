/*
 * Turns the stream of elements and characters of an XML spreadsheet into sheets, with the cells of
 * one chosen sheet. Each start tag is classified by childOf from its parent on stack_ and pushed,
 * so an element counts only in its expected place. Style definitions collect in styles_ and must
 * come before the cells that use them, because a cell's number format is resolved when the cell
 * closes. Rows and cells advance 1-based positions, characters gather in data_, and endCell checks
 * the limits, converts the text by its declared type and stores the result. Invalid values and
 * exceeded limits end the reading with a WorkbookError.
 */
#include "formats/xml2003/Xml2003Handler.h"

#include "workbook/CellError.h"
#include "workbook/DateSerial.h"
#include "workbook/MessageText.h"
#include "workbook/NumberText.h"
#include "workbook/Utf8.h"
#include "workbook/WorkbookError.h"

#include <algorithm>
#include <charconv>

namespace pairsheet::formats::xml2003 {

using formats::package::XmlAttributes;
using formats::package::XmlName;
using formats::package::XmlNamespace;
using workbook::CellValue;
using workbook::NumberFormatKind;
using workbook::WorkbookError;

namespace {

constexpr XmlNamespace kSs = XmlNamespace::Spreadsheet2003;
constexpr XmlNamespace kExcel = XmlNamespace::OfficeExcel;

// Inheritance deeper than this is a loop in a damaged file.
constexpr int kMaxParents = 32;

// The attribute in the spreadsheet namespace; some writers leave the prefix out.
const std::string_view* find(const XmlAttributes& attributes, std::string_view local) {
    if (const std::string_view* value = attributes.find(kSs, local))
        return value;
    return attributes.find(local);
}

// A missing attribute and an empty one both come back as an empty string, so callers that must
// tell them apart use find instead.
std::string attribute(const XmlAttributes& attributes, std::string_view local) {
    const std::string_view* value = find(attributes, local);
    return value ? std::string(*value) : std::string();
}

// The named formats of the application, which the file stores by name instead of by code.
NumberFormatKind namedFormatKind(std::string_view format) {
    struct Named {
        std::string_view name;
        NumberFormatKind kind;
    };
    static constexpr Named kNamed[] = {
        {"General", NumberFormatKind::General},        {"General Number", NumberFormatKind::Number},
        {"General Date", NumberFormatKind::DateTime},  {"Long Date", NumberFormatKind::Date},
        {"Medium Date", NumberFormatKind::Date},       {"Short Date", NumberFormatKind::Date},
        {"Long Time", NumberFormatKind::Time},         {"Medium Time", NumberFormatKind::Time},
        {"Short Time", NumberFormatKind::Time},        {"Currency", NumberFormatKind::Currency},
        {"Euro Currency", NumberFormatKind::Currency}, {"Fixed", NumberFormatKind::Number},
        {"Standard", NumberFormatKind::Number},        {"Percent", NumberFormatKind::Percent},
        {"Scientific", NumberFormatKind::Number},      {"Yes/No", NumberFormatKind::Boolean},
        {"True/False", NumberFormatKind::Boolean},     {"On/Off", NumberFormatKind::Boolean},
    };
    // The comparison is exact, including case. Any other text is taken as a format code: "Fixed"
    // is found here as Number, while "0.00" goes on to classifyFormatCode.
    for (const Named& named : kNamed)
        if (named.name == format)
            return named.kind;
    return workbook::classifyFormatCode(format);
}

// A DateTime value as the application's day serial: the file writes serial 0 as 1899-12-31 and
// serial 60 as 29 February 1900, counting the leap day that year never had, so every day before
// 1 March 1900 lies one day off the count from 1899-12-30.
std::optional<CellValue> dateTimeCell(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    // The general parser works with real calendar days, so this date is handled before it. The
    // time part is parsed behind 28 February instead, and only the fraction of the result is kept:
    // 1900-02-29T12:00:00 parses as 60.5 and yields 0.5.
    if (start != std::string_view::npos && text.substr(start, 10) == "1900-02-29") {
        const auto days =
            workbook::parseIsoDateTime("1900-02-28" + std::string(text.substr(start + 10)));
        if (!days)
            return std::nullopt;
        return CellValue::makeLeapDay1900(*days - static_cast<std::int64_t>(*days));
    }
    const auto days = workbook::parseIsoDateTime(text);
    if (!days)
        return std::nullopt;
    // Counted from 1899-12-30, 1 March 1900 is day 61, where the count and the serial agree again.
    // Below it one is subtracted: 1900-02-28 counts as 60 and becomes serial 59, and 1899-12-31
    // counts as 1 and becomes 0.
    constexpr double kFirstOfMarch1900 = 61;
    if (*days >= kFirstOfMarch1900)
        return CellValue::makeDate(*days);
    return workbook::dateCell(*days - 1, workbook::DateSystem::Days1900);
}

} // namespace

Xml2003Handler::Xml2003Handler(std::vector<workbook::Sheet>& sheets, std::string fileName,
                               std::size_t readSheet)
    : sheets_(sheets), fileName_(std::move(fileName)), readSheet_(readSheet) {}

// Other is a sink: whatever lies below an unknown element is Other too, so a familiar name nested
// in foreign markup is never mistaken for content.
Xml2003Handler::Node Xml2003Handler::childOf(Node parent, const XmlName& name) const {
    switch (parent) {
    case Node::Root:
        return name.is(kSs, "Workbook") ? Node::Workbook : Node::Other;
    case Node::Workbook:
        if (name.is(kSs, "Styles"))
            return Node::Styles;
        if (name.is(kSs, "Worksheet"))
            return Node::Worksheet;
        return name.is(kExcel, "ExcelWorkbook") ? Node::ExcelWorkbook : Node::Other;
    case Node::ExcelWorkbook:
        return name.is(kExcel, "ActiveSheet") ? Node::ActiveSheet : Node::Other;
    case Node::Styles:
        return name.is(kSs, "Style") ? Node::Style : Node::Other;
    case Node::Worksheet:
        // The table of a sheet that is not being read becomes Other, which drops its whole
        // subtree. Row, Cell and Data therefore occur only in the chosen sheet, and the others
        // contribute just their names.
        return name.is(kSs, "Table") && readingCells_ ? Node::Table : Node::Other;
    case Node::Table:
        return name.is(kSs, "Row") ? Node::Row : Node::Other;
    case Node::Row:
        return name.is(kSs, "Cell") ? Node::Cell : Node::Other;
    case Node::Cell:
        // Comments hold Data of their own that is not the cell's value.
        return name.is(kSs, "Data") ? Node::Data : Node::Other;
    case Node::Data:
        // Rich text: the formatting elements around the characters.
        return Node::Data;
    case Node::Style:
    case Node::ActiveSheet:
    case Node::Other:
        break;
    }
    return Node::Other;
}

void Xml2003Handler::startElement(const XmlName& name, const XmlAttributes& attributes) {
    // An empty stack stands for the document itself; Root is never pushed. With any root element
    // other than Workbook, sawWorkbook_ stays unset and nothing is collected.
    const Node node = childOf(stack_.empty() ? Node::Root : stack_.back(), name);
    switch (node) {
    case Node::Workbook:
        sawWorkbook_ = true;
        break;
    case Node::Style:
        styleId_ = attribute(attributes, "ID");
        styles_[styleId_].parent = attribute(attributes, "Parent");
        break;
    case Node::Worksheet:
        sheets_.emplace_back();
        sheets_.back().name = attribute(attributes, "Name");
        if (sheets_.back().name.empty())
            sheets_.back().name = "Tabelle" + std::to_string(sheets_.size());
        // The new sheet is already in the vector, so the one at zero-based index 2 is recognised
        // when the size reaches 3.
        readingCells_ = sheets_.size() == readSheet_ + 1;
        nextRow_ = 1;
        break;
    case Node::Row:
        beginRow(attributes);
        break;
    case Node::Cell:
        beginCell(attributes);
        break;
    case Node::Data:
        // Formatting elements inside Data are classified as Data as well. Only the outer one,
        // directly below the cell, may set the type; an inner one would overwrite it with its own,
        // usually missing, Type.
        if (stack_.back() == Node::Cell) {
            hasData_ = true;
            dataType_ = attribute(attributes, "Type");
        }
        break;
    case Node::Other:
        // NumberFormat has no node of its own and arrives as Other, so it is recognised by its
        // parent. The flag is set even if Format is absent, which ends the search through the
        // parents at this style.
        if (!stack_.empty() && stack_.back() == Node::Style && name.is(kSs, "NumberFormat")) {
            Style& style = styles_[styleId_];
            style.hasNumberFormat = true;
            style.numberFormat = attribute(attributes, "Format");
        }
        break;
    default:
        break;
    }
    stack_.push_back(node);
}

void Xml2003Handler::endElement(const XmlName&) {
    // Relies on every end tag matching an earlier start tag, as startElement pushes exactly one
    // node per element, including ignored ones.
    const Node node = stack_.back();
    stack_.pop_back();
    if (node == Node::Cell) {
        endCell();
    } else if (node == Node::Worksheet) {
        readingCells_ = false;
    } else if (node == Node::ActiveSheet) {
        // from_chars writes its target only on success, so text that does not parse leaves
        // activeSheet_ as it was.
        std::from_chars(activeSheetText_.data(), activeSheetText_.data() + activeSheetText_.size(),
                        activeSheet_);
    }
}

void Xml2003Handler::characters(std::string_view text) {
    if (stack_.empty())
        return;
    // The size is tested before appending, so a long run of text delivered in many pieces cannot
    // keep growing the buffer.
    if (stack_.back() == Node::ActiveSheet && activeSheetText_.size() < 32) {
        activeSheetText_.append(text);
    } else if (stack_.back() == Node::Data && !textTooLong_) {
        // Once a piece would pass the byte limit, it and all later ones are dropped and only the
        // flag remembers them. This bounds memory; cellValue reports the excess for text cells.
        if (data_.size() + text.size() > workbook::kMaxCollectedTextBytes)
            textTooLong_ = true;
        else
            data_.append(text);
    }
}

// Returns 0 for a missing attribute, which callers read as "not given". Numbers too large are
// capped at UINT32_MAX rather than refused, so that the 64-bit sums built from them do not wrap
// and endCell can report the cell as beyond the grid. The entire value must be digits: "5 " is
// corrupt.
std::uint64_t Xml2003Handler::index(const XmlAttributes& attributes, std::string_view local) const {
    const std::string_view* value = find(attributes, local);
    if (!value)
        return 0;
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
    if (error == std::errc::result_out_of_range)
        return UINT32_MAX;
    if (error != std::errc() || end != value->data() + value->size())
        corrupt("die ungültige Angabe " + std::string(local) + "=\"" +
                std::string(value->substr(0, 40)) + "\"");
    return std::min<std::uint64_t>(number, UINT32_MAX);
}

void Xml2003Handler::beginRow(const XmlAttributes& attributes) {
    const std::uint64_t at = index(attributes, "Index");
    // An explicit Index moves the position; otherwise the row follows the previous one. With Index
    // 5 and Span 2, the next row without an Index is row 8.
    row_ = at > 0 ? at : nextRow_;
    // A row with Span stands for itself and that many identical rows after it.
    nextRow_ = row_ + index(attributes, "Span") + 1;
    nextColumn_ = 1;
}

void Xml2003Handler::beginCell(const XmlAttributes& attributes) {
    const std::uint64_t at = index(attributes, "Index");
    column_ = at > 0 ? at : nextColumn_;
    mergeAcross_ = index(attributes, "MergeAcross");
    mergeDown_ = index(attributes, "MergeDown");
    // The next cell starts behind the merged area: a cell at column 3 with MergeAcross 2 covers
    // columns 3 to 5, so the next is 6.
    nextColumn_ = column_ + mergeAcross_ + 1;
    const std::string_view* style = find(attributes, "StyleID");
    cellStyle_ = style ? std::string(*style) : std::string("Default");
    // Everything gathered for the previous cell is cleared here, since a cell without Data would
    // otherwise take over its value.
    dataType_.clear();
    data_.clear();
    hasData_ = false;
    textTooLong_ = false;
}

NumberFormatKind Xml2003Handler::formatKind(const std::string& styleId) const {
    const std::string* id = &styleId;
    // Walks from the style to its parents until one has a number format of its own. A style
    // without one whose parent says "Short Date" yields Date; an unknown id or an exhausted depth
    // yields General.
    for (int depth = 0; depth < kMaxParents; ++depth) {
        const auto style = styles_.find(*id);
        if (style == styles_.end())
            return NumberFormatKind::General;
        if (style->second.hasNumberFormat)
            return namedFormatKind(style->second.numberFormat);
        id = &style->second.parent;
    }
    return NumberFormatKind::General;
}

CellValue Xml2003Handler::cellValue() const {
    if (!hasData_)
        return {};
    // The style's format matters only for Number, where it can decide what kind of value the
    // number becomes. The other types carry their kind in the Type attribute.
    if (dataType_ == "Number") {
        const auto number = workbook::parseStoredNumber(data_);
        if (!number)
            corrupt("einen ungültigen Zahlenwert \"" + data_.substr(0, 40) + "\"");
        return workbook::numberCell(*number, formatKind(cellStyle_),
                                    workbook::DateSystem::Days1900);
    }
    if (dataType_ == "DateTime") {
        const auto date = dateTimeCell(data_);
        if (!date)
            corrupt("ein ungültiges Datum \"" + data_.substr(0, 40) + "\"");
        return *date;
    }
    if (dataType_ == "Boolean") {
        const std::size_t start = data_.find_first_not_of(" \t\r\n");
        // Only a leading "1" or lower-case "true" after white space counts as true. Blank data is
        // false, and the npos test keeps it from being indexed.
        return CellValue::makeBoolean(
            start != std::string::npos &&
            (data_[start] == '1' || data_.compare(start, 4, "true") == 0));
    }
    if (dataType_ == "Error")
        return CellValue::makeError(
            workbook::errorCodeNamed(data_).value_or(workbook::CellErrorCode::Value));
    // Reached by String and by any missing or unknown type. data_ can be empty although text
    // arrived, when the first piece alone broke the byte limit, so the flag has to be checked too.
    if (data_.empty() && !textTooLong_)
        return {};
    if (textTooLong_ || workbook::utf16Length(data_) > workbook::kMaxCellTextLength)
        throw WorkbookError(workbook::textTooLongMessage(fileName_, place()));
    return CellValue::makeText(data_);
}

void Xml2003Handler::endCell() {
    const std::uint64_t lastRow = row_ + mergeDown_;
    const std::uint64_t lastColumn = column_ + mergeAcross_;
    // The far corner is tested, which also covers the cell itself and makes the narrowing casts
    // below lossless. It happens before the value is converted, so even an empty cell beyond the
    // grid is refused.
    if (lastColumn > workbook::kMaxColumns)
        throw WorkbookError(workbook::beyondColumnsMessage(fileName_, sheets_.back().name));
    if (lastRow > workbook::kMaxRows)
        throw WorkbookError(workbook::beyondRowsMessage(fileName_, sheets_.back().name));
    const CellValue value = cellValue();
    workbook::Sheet& sheet = sheets_.back();
    if (value.kind != workbook::CellKind::Empty)
        sheet.setCell(static_cast<std::uint32_t>(row_), static_cast<std::uint32_t>(column_), value);
    // Only the top left cell of a merged area holds the value; the rest merely extends the used
    // range. An unmerged cell without a value leaves the sheet untouched.
    if (lastRow > row_ || lastColumn > column_)
        sheet.markUsed(static_cast<std::uint32_t>(lastRow), static_cast<std::uint32_t>(lastColumn));
}

// Reads the last sheet, so it may be called only after a Worksheet element has started.
std::string Xml2003Handler::place() const {
    return "im Tabellenblatt \"" + sheets_.back().name + "\" in Zelle " +
           workbook::cellName(row_, column_);
}

// Must not return: cellValue dereferences its parsed number or date right after the check that
// calls this.
void Xml2003Handler::corrupt(const std::string& what) const {
    throw WorkbookError("Die Datei \"" + fileName_ + "\" ist beschädigt: Sie enthält " + place() +
                        " " + what + ".");
}

} // namespace pairsheet::formats::xml2003
