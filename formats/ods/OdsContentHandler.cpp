/*
 * Turns the XML events of a spreadsheet's content into sheets of typed cells. A stack holds one
 * node kind per open element, and the kind of the parent decides what a child means; whatever lies
 * below a skipped element is skipped too. Start tags reset the state of a table, row or cell, text
 * gathers in between, and end tags turn it into values and store them. Elements outside the
 * spreadsheet go to the style collector, so automatic styles must come before the tables whose
 * cells need them. Each table gets a sheet with its name, but only the requested one is filled.
 */
#include "formats/ods/OdsContentHandler.h"

#include "workbook/CellError.h"
#include "workbook/DateSerial.h"
#include "workbook/MessageText.h"
#include "workbook/NumberFormatKind.h"
#include "workbook/NumberText.h"
#include "workbook/Utf8.h"
#include "workbook/WorkbookError.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pairsheet::formats::ods {

using formats::package::XmlAttributes;
using formats::package::XmlName;
using formats::package::XmlNamespace;
using workbook::CellErrorCode;
using workbook::cellName;
using workbook::CellValue;
using workbook::utf16Length;
using workbook::WorkbookError;

namespace {

constexpr XmlNamespace kOffice = XmlNamespace::OdfOffice;
constexpr XmlNamespace kTable = XmlNamespace::OdfTable;
constexpr XmlNamespace kText = XmlNamespace::OdfText;
constexpr XmlNamespace kCalcExt = XmlNamespace::CalcExt;

// Formatted empty runs longer than this are whole formatted columns or rows, or the blank rest of a
// sheet, and stay out of the used range.
constexpr std::uint64_t kLargestStyledRun = 100;
// Repeated values are expanded into real cells; beyond this many a file is refused instead of
// taking all memory.
constexpr std::uint64_t kMaxStoredCells = 30'000'000;

std::string attribute(const XmlAttributes& attributes, XmlNamespace ns, std::string_view local) {
    const std::string_view* value = attributes.find(ns, local);
    return value ? std::string(*value) : std::string();
}

// A repeat count; absent, zero or unreadable counts once, and huge ones are capped far beyond the
// sheet so that sums cannot overflow.
std::uint64_t repeatCount(const XmlAttributes& attributes, std::string_view local) {
    const std::string_view* value = attributes.find(kTable, local);
    if (!value)
        return 1;
    std::uint64_t count = 0;
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), count);
    // A number too large for 64 bits still means a huge repeat, so it gets the cap of 2^32, while
    // text that is no number counts once.
    if (error != std::errc() || count == 0)
        return error == std::errc::result_out_of_range ? std::uint64_t{1} << 32 : 1;
    return std::min<std::uint64_t>(count, std::uint64_t{1} << 32);
}

// A duration such as "PT13H45M30S" or "-P1DT2H" as a fraction of days.
bool parseDuration(std::string_view text, double& days) {
    // Adds everything up in seconds and divides once at the end: "PT13H45M30S" is 46800 + 2700 +
    // 30 = 49530 seconds, about 0.573 days. On failure days may be left unset, so callers must
    // look at the result first.
    std::size_t pos = 0;
    const bool negative = !text.empty() && text[0] == '-';
    pos += negative;
    if (pos >= text.size() || text[pos++] != 'P')
        return false;
    double seconds = 0;
    bool inTime = false;
    bool any = false;
    while (pos < text.size()) {
        if (text[pos] == 'T' && !inTime) {
            inTime = true;
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        while (pos < text.size() &&
               ((text[pos] >= '0' && text[pos] <= '9') || text[pos] == '.' || text[pos] == ','))
            ++pos;
        // A unit without digits before it, or digits without a unit after them, makes the whole
        // text invalid. A second "T" also ends here.
        if (pos == start || pos >= text.size())
            return false;
        std::string number(text.substr(start, pos - start));
        std::replace(number.begin(), number.end(), ',', '.');
        const auto parsed = workbook::parseStoredNumber(number);
        if (!parsed)
            return false;
        const double value = *parsed;
        const char unit = text[pos++];
        // Days count only before the "T" and hours, minutes and seconds only after it. Years and
        // months are refused, having no fixed length in days; an "M" before the "T" would be
        // months.
        if (!inTime && unit == 'D')
            seconds += value * 86400;
        else if (inTime && unit == 'H')
            seconds += value * 3600;
        else if (inTime && unit == 'M')
            seconds += value * 60;
        else if (inTime && unit == 'S')
            seconds += value;
        else
            return false;
        any = true;
    }
    if (!any)
        return false;
    // For "-P1DT2H" this is -(86400 + 7200) / 86400, about -1.083. Very large numbers can add up
    // to infinity, which is refused.
    days = (negative ? -seconds : seconds) / 86400.0;
    return std::isfinite(days);
}

} // namespace

// readTable is an index counted from 0 over the entries of sheets, so it matches the document's
// tables only if sheets is empty when parsing starts.
OdsContentHandler::OdsContentHandler(std::vector<workbook::Sheet>& sheets, std::string fileName,
                                     OdsCellStyles& styles, std::size_t readTable)
    : sheets_(sheets), fileName_(std::move(fileName)), styles_(styles), readTable_(readTable) {}

// Maps an element to its node kind from the parent's kind and its own name alone. A table nested
// in a cell becomes Skip, so its rows cannot mix with those of the outer table.
OdsContentHandler::Node OdsContentHandler::childOf(Node parent, const XmlName& name) const {
    switch (parent) {
    case Node::Skip:
    case Node::Column:
        return Node::Skip;
    case Node::Cell:
        return name.is(kText, "p") || name.is(kText, "h") ? Node::Paragraph : Node::Skip;
    case Node::Paragraph:
    case Node::Span:
        // Comments and notes carry paragraphs of their own that are not the cell's text.
        return name.is(kOffice, "annotation") || name.is(kText, "note") ? Node::Skip : Node::Span;
    case Node::Row:
        return name.is(kTable, "table-cell") || name.is(kTable, "covered-table-cell") ? Node::Cell
                                                                                      : Node::Skip;
    case Node::Table:
    case Node::RowGroup:
        if (name.is(kTable, "table-row"))
            return Node::Row;
        if (name.is(kTable, "table-row-group") || name.is(kTable, "table-header-rows") ||
            name.is(kTable, "table-rows"))
            return Node::RowGroup;
        [[fallthrough]];
    case Node::ColumnGroup:
        // Only a row group gets here by falling through without having matched; columns are
        // accepted in a table or column group, not among rows.
        if (parent == Node::RowGroup)
            return Node::Skip;
        if (name.is(kTable, "table-column"))
            return Node::Column;
        if (name.is(kTable, "table-column-group") || name.is(kTable, "table-header-columns") ||
            name.is(kTable, "table-columns"))
            return Node::ColumnGroup;
        return Node::Skip;
    case Node::Spreadsheet:
        return name.is(kTable, "table") ? Node::Table : Node::Skip;
    case Node::Other:
        // Unknown wrappers stay Other, so the spreadsheet element is found at any depth below the
        // root.
        return name.is(kOffice, "spreadsheet") ? Node::Spreadsheet : Node::Other;
    }
    return Node::Skip;
}

void OdsContentHandler::startElement(const XmlName& name, const XmlAttributes& attributes) {
    const Node parent = stack_.empty() ? Node::Other : stack_.back();
    Node node = childOf(parent, name);
    if (node == Node::Span) {
        // The format's own white space: these elements stand for characters and hold nothing.
        if (name.is(kText, "s")) {
            std::uint64_t count = 1;
            if (const std::string_view* c = attributes.find(kText, "c")) {
                std::from_chars(c->data(), c->data() + c->size(), count);
                // The upper bound keeps a huge count from building a huge string. A count of 0
                // becomes 1, and an unreadable one leaves the initial 1 in place.
                count = std::clamp<std::uint64_t>(count, 1, workbook::kMaxCollectedTextBytes);
            }
            appendMarkupText(std::string(count, ' '));
            node = Node::Skip;
        } else if (name.is(kText, "tab")) {
            appendMarkupText("\t");
            node = Node::Skip;
        } else if (name.is(kText, "line-break")) {
            appendMarkupText("\n");
            node = Node::Skip;
        }
    }
    switch (node) {
    case Node::Table:
        // The sheet has been added by now even if the table is not wanted; Skip then keeps its
        // columns, rows and cells from being read.
        if (!beginTable(attributes))
            node = Node::Skip;
        break;
    case Node::Column:
        beginColumn(attributes);
        break;
    case Node::Row:
        beginRow(attributes);
        break;
    case Node::Cell:
        beginCell(attributes);
        break;
    case Node::Paragraph:
        // Counts paragraphs instead of testing for collected text, so an empty first paragraph
        // still gives a line break: an empty one followed by "B" yields "\nB".
        if (paragraphs_++ > 0)
            appendText("\n");
        ignoreSpace_ = true;
        pendingSpace_ = false;
        break;
    case Node::Other:
        styles_.startElement(name, attributes);
        break;
    default:
        break;
    }
    // Pushed after the kind may have changed to Skip, since children and the matching end tag must
    // see the final kind. Each start tag pushes exactly once, whatever its kind, to keep the stack
    // level with endElement.
    stack_.push_back(node);
}

void OdsContentHandler::endElement(const XmlName&) {
    const Node node = stack_.back();
    stack_.pop_back();
    if (node == Node::Paragraph)
        pendingSpace_ = false; // white space of the markup at a paragraph's end is no text
    else if (node == Node::Cell)
        endCell();
    else if (node == Node::Row)
        endRow();
}

// The two space flags are members because a paragraph's text can arrive in several pieces and be
// interrupted by spans. For " A  B " the first space is ignored, the two in the middle become one
// when "B" arrives, and the last stays pending until the paragraph's end drops it: "A B".
void OdsContentHandler::characters(std::string_view text) {
    if (stack_.empty() || (stack_.back() != Node::Paragraph && stack_.back() != Node::Span))
        return;
    // Inside a paragraph, spaces and line ends of the markup collapse to one space, and there is
    // none at its start or its end; meant spaces and line breaks are elements (<text:s/>,
    // <text:line-break/>). Tabs and carriage returns stay: they only ever reach the text as
    // characters the producer meant, and the application shows them.
    std::string collapsed;
    // One more than the input, for a space left pending by the previous piece.
    collapsed.reserve(text.size() + 1);
    for (char c : text) {
        if (c == ' ' || c == '\n') {
            pendingSpace_ = pendingSpace_ || !ignoreSpace_;
            ignoreSpace_ = true;
        } else {
            if (pendingSpace_)
                collapsed += ' ';
            pendingSpace_ = false;
            collapsed += c;
            ignoreSpace_ = false;
        }
    }
    appendText(collapsed);
}

void OdsContentHandler::appendMarkupText(std::string_view text) {
    // A collapsed space before the element is real text once something follows it: "A", a space
    // and a text:s element give "A" and two spaces.
    if (pendingSpace_)
        appendText(" ");
    pendingSpace_ = false;
    appendText(text);
    // A space written after <text:s/> is a space of its own.
    ignoreSpace_ = false;
}

void OdsContentHandler::appendText(std::string_view text) {
    // After the first overflow nothing more is added, so a later short piece cannot be joined to a
    // text with a gap. The flag raises no error here, because numbers, dates and truth values do
    // not use the text.
    if (textTooLong_)
        return;
    if (text_.size() + text.size() > workbook::kMaxCollectedTextBytes) {
        textTooLong_ = true;
        return;
    }
    text_.append(text);
}

// Starts a sheet and returns whether its table is the one to read. The sheet is added in either
// case so that names and indexes follow the document; an unnamed second table becomes "Tabelle2".
bool OdsContentHandler::beginTable(const XmlAttributes& attributes) {
    sheets_.emplace_back();
    sheets_.back().name = attribute(attributes, kTable, "name");
    if (sheets_.back().name.empty())
        sheets_.back().name = "Tabelle" + std::to_string(sheets_.size());
    row_ = 1;
    nextColumn_ = 1;
    columnStyles_.clear();
    return sheets_.size() == readTable_ + 1;
}

// Stores a run only where the default style changes, in ascending column order, which cellStyle's
// binary search relies on. Two columns of style "a" followed by three without one give runs
// starting at 1 and 3, the second with an empty style, and the next column is 6.
void OdsContentHandler::beginColumn(const XmlAttributes& attributes) {
    if (nextColumn_ > workbook::kMaxColumns)
        return;
    std::string style = attribute(attributes, kTable, "default-cell-style-name");
    if (!(columnStyles_.empty() ? style.empty() : columnStyles_.back().style == style))
        columnStyles_.push_back({nextColumn_, std::move(style)});
    nextColumn_ += repeatCount(attributes, "number-columns-repeated");
}

// The cell's own style comes first, then the row's default, then the column's. It reads column_,
// so it must be called before endCell moves on.
const std::string& OdsContentHandler::cellStyle() const {
    if (styled_ || !rowStyle_.empty())
        return styled_ ? cellStyle_ : rowStyle_;
    // The last run of columns that starts at or before the cell's column.
    const auto run = std::upper_bound(
        columnStyles_.begin(), columnStyles_.end(), column_,
        [](std::uint64_t column, const ColumnStyle& style) { return column < style.first; });
    // Before the first run no column has a default; rowStyle_ is known to be empty here and serves
    // as the empty name to refer to.
    return run == columnStyles_.begin() ? rowStyle_ : std::prev(run)->style;
}

void OdsContentHandler::beginRow(const XmlAttributes& attributes) {
    rowRepeat_ = repeatCount(attributes, "number-rows-repeated");
    rowStyle_ = attribute(attributes, kTable, "default-cell-style-name");
    column_ = 1;
    rowCells_.clear();
    // Columns count from 1, so 0 means that the row has no formatted empty cell yet.
    styledEnd_ = 0;
}

void OdsContentHandler::beginCell(const XmlAttributes& attributes) {
    // The cap of 2^32 would become 0 in a 32-bit number, so it is lowered to 2^31 first; that is
    // still far beyond the last column.
    cellRepeat_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        repeatCount(attributes, "number-columns-repeated"), std::uint64_t{1} << 31));
    valueType_ = attribute(attributes, kOffice, "value-type");
    calcValueType_ = attribute(attributes, kCalcExt, "value-type");
    value_ = attribute(attributes, kOffice, "value");
    dateValue_ = attribute(attributes, kOffice, "date-value");
    timeValue_ = attribute(attributes, kOffice, "time-value");
    booleanValue_ = attribute(attributes, kOffice, "boolean-value");
    const std::string_view* stringValue = attributes.find(kOffice, "string-value");
    // Presence is kept apart from the value, since an empty string-value still takes precedence
    // over the paragraphs of a string cell.
    hasStringValue_ = stringValue != nullptr;
    stringValue_ = stringValue ? std::string(*stringValue) : std::string();
    hasFormula_ = attributes.find(kTable, "formula") != nullptr;
    const std::string_view* style = attributes.find(kTable, "style-name");
    styled_ = style != nullptr;
    cellStyle_ = style ? std::string(*style) : std::string();
    text_.clear();
    paragraphs_ = 0;
    pendingSpace_ = false;
    textTooLong_ = false;
}

CellValue OdsContentHandler::cellValue() const {
    double number = 0;
    // Tested before the office type, which the cell may carry as well and which would otherwise
    // decide its value.
    if (calcValueType_ == "error") {
        // The application's own error numbers have no counterpart and show as #VALUE!.
        return CellValue::makeError(workbook::errorCodeNamed(text_).value_or(CellErrorCode::Value));
    }
    if (valueType_ == "float" || valueType_ == "percentage" || valueType_ == "currency") {
        const auto parsed = workbook::parseStoredNumber(value_, workbook::NonFinite::Keep);
        // corrupt throws, so the number is present below this check.
        if (!parsed)
            corrupt("einen ungültigen Zahlenwert \"" + value_.substr(0, 40) + "\"");
        auto kind = workbook::NumberFormatKind::Number;
        // Only a plain float is looked up in the styles; a percentage stays a number and a
        // currency keeps its own kind.
        if (valueType_ == "currency")
            kind = workbook::NumberFormatKind::Currency;
        else if (valueType_ == "float" && styles_.showsBoolean(cellStyle()))
            kind = workbook::NumberFormatKind::Boolean;
        return workbook::numberCell(*parsed, kind, workbook::DateSystem::Days1900);
    }
    if (valueType_ == "date") {
        const auto days = workbook::parseIsoDateTime(dateValue_);
        if (!days)
            corrupt("ein ungültiges Datum \"" + dateValue_.substr(0, 40) + "\"");
        return CellValue::makeDate(*days);
    }
    if (valueType_ == "time") {
        if (!parseDuration(timeValue_, number))
            corrupt("eine ungültige Uhrzeit \"" + timeValue_.substr(0, 40) + "\"");
        // A duration is kept as the serial of that many days, shown like any serial: 30 hours
        // fall on the application's day 1, 1 January 1900.
        return workbook::dateCell(number, workbook::DateSystem::Days1900);
    }
    if (valueType_ == "boolean")
        return CellValue::makeBoolean(booleanValue_ == "true" || booleanValue_ == "1");
    // An error name counts as an error only as a formula's result; the same characters typed into
    // a cell remain text.
    if (hasFormula_)
        if (const auto code = workbook::errorCodeNamed(text_))
            return CellValue::makeError(*code);
    const std::string& text = valueType_ == "string" && hasStringValue_ ? stringValue_ : text_;
    // The collected text can be empty although it was too long, when its very first piece exceeded
    // the limit, so the flag has to be checked too.
    if (text.empty() && !textTooLong_)
        return {};
    if (textTooLong_ || utf16Length(text) > workbook::kMaxCellTextLength)
        throw WorkbookError(
            "Die Datei \"" + fileName_ + "\" enthält " + place() +
            " einen Text mit mehr als 32.767 Zeichen; eine Zelle fasst höchstens 32.767 Zeichen.");
    return CellValue::makeText(text);
}

void OdsContentHandler::endCell() {
    // Evaluated before column_ advances, because style lookup and error messages use the cell's
    // first column.
    CellValue value = cellValue();
    // A cell at column 3 repeated 4 times ends at column 6, and the next one starts at 7.
    const std::uint64_t lastColumn = column_ + cellRepeat_ - 1;
    if (value.kind != workbook::CellKind::Empty) {
        // Only values are refused beyond the last column; a long empty run that fills up the row
        // passes. The check also guarantees that the column fits into 32 bits below.
        if (lastColumn > workbook::kMaxColumns)
            throw WorkbookError("Die Datei \"" + fileName_ + "\" hat im Tabellenblatt \"" +
                                sheets_.back().name +
                                "\" Werte jenseits von 16.384 Spalten; ein Tabellenblatt fasst "
                                "höchstens 16.384 Spalten.");
        // Kept once with its repeat count and expanded in endRow, after the total has been
        // checked.
        rowCells_.push_back({static_cast<std::uint32_t>(column_), cellRepeat_, std::move(value)});
    } else if ((styled_ || valueType_ == "string") && cellRepeat_ <= kLargestStyledRun &&
               lastColumn <= workbook::kMaxColumns) {
        // A formatted cell, or one holding the empty text, counts for the used range.
        styledEnd_ = lastColumn;
    }
    column_ = lastColumn + 1;
}

void OdsContentHandler::endRow() {
    workbook::Sheet& sheet = sheets_.back();
    // Row 5 repeated 3 times ends at row 7, and the next row is 8.
    const std::uint64_t lastRow = row_ + rowRepeat_ - 1;
    if (!rowCells_.empty()) {
        if (lastRow > workbook::kMaxRows)
            throw WorkbookError("Die Datei \"" + fileName_ + "\" hat im Tabellenblatt \"" +
                                sheet.name +
                                "\" Werte jenseits von 1.048.576 Zeilen; ein Tabellenblatt fasst "
                                "höchstens 1.048.576 Zeilen.");
        // Checked before storing, so a small file repeating a value over the whole sheet is
        // refused at once instead of after filling memory.
        std::uint64_t perRow = 0;
        for (const PendingCell& cell : rowCells_)
            perRow += cell.repeat;
        // Both factors have passed the sheet limits, so the product is at most 16,384 × 1,048,576
        // = 2^34. A row of 100 values repeated 400,000 times makes 40 million and is refused.
        storedCells_ += perRow * rowRepeat_;
        if (storedCells_ > kMaxStoredCells)
            throw WorkbookError(
                "Die Datei \"" + fileName_ +
                "\" ist zu groß: sie enthält mehr als 30 Millionen Zellen mit Werten.");
        for (std::uint64_t r = row_; r <= lastRow; ++r) {
            for (const PendingCell& cell : rowCells_) {
                for (std::uint32_t c = 0; c < cell.repeat; ++c)
                    sheet.setCell(static_cast<std::uint32_t>(r), cell.column + c, cell.value);
            }
        }
    }
    // Stands outside the branch for values, as a row may hold only formatted empty cells, or have
    // some to the right of its values.
    if (styledEnd_ > 0 && rowRepeat_ <= kLargestStyledRun && lastRow <= workbook::kMaxRows)
        sheet.markUsed(static_cast<std::uint32_t>(lastRow), static_cast<std::uint32_t>(styledEnd_));
    // Empty rows advance the position too, and may run past the last row without an error.
    row_ = lastRow + 1;
}

// Correct only while a cell is being evaluated; for a repeated cell it names the first of the run.
std::string OdsContentHandler::place() const {
    return "im Tabellenblatt \"" + sheets_.back().name + "\" in Zelle " + cellName(row_, column_);
}

void OdsContentHandler::corrupt(const std::string& what) const {
    throw WorkbookError("Die Datei \"" + fileName_ + "\" ist beschädigt: Sie enthält " + place() +
                        " " + what + ".");
}

} // namespace pairsheet::formats::ods
