/*
 * Parses an HTML document with libxml2 and copies its first table into a sheet. The rows are
 * gathered first and then handed in order to one TableFiller, which remembers from row to row
 * which columns are still covered by a rowspan. Each cell's text is collected by walking its nodes
 * into a CellText, which settles white space and line breaks on the way.
 */
#include "formats/html/HtmlTable.h"

#include "workbook/MessageText.h"
#include "workbook/Utf8.h"
#include "workbook/WorkbookError.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace pairsheet::formats::html {

using workbook::WorkbookError;

namespace {

// The spans browsers accept; larger values are read as these.
constexpr std::uint64_t kMaxColspan = 1000;
constexpr std::uint64_t kMaxRowspan = 65534;

// Lets unique_ptr free the parsed tree on every way out, including the exceptions thrown while
// cells are read.
struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

bool isElement(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The first table in document order, walked without recursion: a damaged file nests deeply.
const xmlNode* firstTable(const xmlNode* node) {
    while (node) {
        if (isElement(node, "table"))
            return node;
        // A node is tested before its children, so of nested tables the outer one is found. When a
        // branch is used up, the climb goes to the nearest ancestor with a following sibling;
        // climbing past the root gives null and ends the search.
        if (node->children) {
            node = node->children;
            continue;
        }
        while (node && !node->next)
            node = node->parent;
        if (node)
            node = node->next;
    }
    return nullptr;
}

// Looks only at direct children of the table and of its sections, which keeps the rows of nested
// tables out. Sections stay in source order, so a tfoot written before the tbody comes first.
std::vector<const xmlNode*> rowsOf(const xmlNode* table) {
    std::vector<const xmlNode*> rows;
    for (const xmlNode* child = table->children; child; child = child->next) {
        if (isElement(child, "tr"))
            rows.push_back(child);
        else if (isElement(child, "thead") || isElement(child, "tbody") ||
                 isElement(child, "tfoot"))
            for (const xmlNode* row = child->children; row; row = row->next)
                if (isElement(row, "tr"))
                    rows.push_back(row);
    }
    return rows;
}

// A span attribute: absent, unreadable or 0 count once, as browsers read them.
std::uint64_t span(const xmlNode* cell, const char* name, std::uint64_t largest) {
    xmlChar* value = xmlGetProp(cell, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return 1;
    std::string_view text(reinterpret_cast<const char*>(value));
    // from_chars does not skip blanks itself. It stops at the first character that is not a digit,
    // so " 3px" counts as 3, while "-2" is unreadable and counts as 1.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    std::uint64_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // xmlGetProp returned a copy that belongs to the caller. The text view is dead after this;
    // count and error are values of their own.
    xmlFree(value);
    if (error == std::errc::result_out_of_range)
        return largest;
    return error != std::errc() || count == 0 ? 1 : std::min(count, largest);
}

// Collects a cell's text the way a browser lays it out.
class CellText {
public:
    void add(std::string_view text) {
        for (const char c : text) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                pendingSpace_ = !lineStart_;
                continue;
            }
            if (pendingSpace_)
                put(' ');
            put(c);
            pendingSpace_ = false;
            lineStart_ = false;
        }
    }
    void lineBreak() {
        put('\n');
        pendingSpace_ = false;
        lineStart_ = true;
    }
    const std::string& text() const { return text_; }
    bool tooLong() const { return tooLong_; }

private:
    // Stops the text from growing beyond the limit and only sets a flag; the caller has to check
    // tooLong() before using the text.
    void put(char c) {
        if (text_.size() >= workbook::kMaxCollectedTextBytes)
            tooLong_ = true;
        else
            text_ += c;
    }

    std::string text_;
    bool pendingSpace_ = false;
    bool lineStart_ = true;
    bool tooLong_ = false;
};

// Walks the nodes below the cell without recursion. Scripts, styles and templates are passed over
// with their content, while a nested table is entered and its text joins that of the cell.
void collectText(const xmlNode* cell, CellText& text) {
    const xmlNode* node = cell->children;
    while (node) {
        bool descend = false;
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            if (node->content)
                text.add(reinterpret_cast<const char*>(node->content));
        } else if (isElement(node, "br")) {
            text.lineBreak();
        } else if (node->type == XML_ELEMENT_NODE && !isElement(node, "script") &&
                   !isElement(node, "style") && !isElement(node, "template")) {
            descend = node->children != nullptr;
        }
        if (descend) {
            node = node->children;
            continue;
        }
        // The climb must stop at the cell itself, or the walk would run on into the neighbouring
        // cells.
        while (node != cell && !node->next)
            node = node->parent;
        node = node == cell ? nullptr : node->next;
    }
}

class TableFiller {
public:
    TableFiller(workbook::Sheet& sheet, const std::string& fileName)
        : sheet_(sheet), fileName_(fileName) {}

    // Rows must come in ascending order, counted from 1. If row 1 starts with a cell of rowspan 2,
    // column 1 is covered through row 2, so the first cell of row 2 lands in column 2.
    void row(const xmlNode* tr, std::uint32_t row) {
        std::uint64_t column = 1;
        for (const xmlNode* cell = tr->children; cell; cell = cell->next) {
            if (!isElement(cell, "td") && !isElement(cell, "th"))
                continue;
            while (column < coveredThrough_.size() && coveredThrough_[column] >= row)
                ++column;
            const std::uint64_t colspan = span(cell, "colspan", kMaxColspan);
            const std::uint64_t rowspan = span(cell, "rowspan", kMaxRowspan);
            const std::uint64_t last = column + colspan - 1;
            // Checked before the resize, so the vector never grows beyond the column limit.
            if (last > workbook::kMaxColumns)
                throw WorkbookError(workbook::beyondColumnsMessage(fileName_, sheet_.name));
            // New columns start at 0, which is below every row number and so means free.
            if (coveredThrough_.size() <= last)
                coveredThrough_.resize(last + 1, 0);
            // A cell with rowspan 1 covers its columns through its own row only, leaving them free
            // in the next.
            for (std::uint64_t c = column; c <= last; ++c)
                coveredThrough_[c] = row + rowspan - 1;
            store(cell, row, static_cast<std::uint32_t>(column));
            // Counts empty cells and the full colspan as used, although only the first column
            // receives text.
            sheet_.markUsed(row, static_cast<std::uint32_t>(last));
            column = last + 1;
        }
    }

private:
    void store(const xmlNode* cell, std::uint32_t row, std::uint32_t column) {
        CellText text;
        collectText(cell, text);
        if (text.tooLong() || workbook::utf16Length(text.text()) > workbook::kMaxCellTextLength)
            throw WorkbookError(workbook::textTooLongMessage(
                fileName_, "in Zelle " + workbook::cellName(row, column)));
        if (!text.text().empty())
            sheet_.setText(row, column, text.text());
    }

    workbook::Sheet& sheet_;
    const std::string& fileName_;
    // For each column (from 1), the last row a rowspan above covers it through.
    std::vector<std::uint64_t> coveredThrough_;
};

} // namespace

bool readFirstTable(std::string_view document, workbook::Sheet& sheet,
                    const std::string& fileName) {
    // htmlReadMemory takes the size as an int, so a larger document could not be passed on
    // correctly.
    if (document.size() > INT_MAX)
        throw WorkbookError(workbook::tooLargeForMemoryMessage(fileName));
    // The text is UTF-8 already, so IGNORE_ENC keeps a charset declared in the document from being
    // applied again. NOIMPLIED adds no html or body element around a fragment.
    constexpr int kOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                             HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC | HTML_PARSE_NOIMPLIED;
    const std::unique_ptr<xmlDoc, DocumentFree> parsed(htmlReadMemory(
        document.data(), static_cast<int>(document.size()), nullptr, "UTF-8", kOptions));
    if (!parsed)
        return false;
    const xmlNode* table = firstTable(parsed->children);
    if (!table)
        return false;
    TableFiller filler(sheet, fileName);
    std::uint32_t row = 0;
    for (const xmlNode* tr : rowsOf(table))
        filler.row(tr, ++row);
    return true;
}

} // namespace pairsheet::formats::html
