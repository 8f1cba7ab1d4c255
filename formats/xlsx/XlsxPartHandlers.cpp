/*
 * Reads the XML parts that a whole workbook shares while they are streamed. parsePart sends a part
 * chunk by chunk through the parser, which calls the handler for each start tag, end tag and piece
 * of text. As these arrive separately, the handlers remember in flags which element they are in.
 * Their results stay in public members, come from kinds(), or go straight into the XlsxBook, where
 * cells later look up styles and shared strings by position.
 */
#include "formats/xlsx/XlsxPartHandlers.h"

#include "formats/xlsx/XlsxRelationships.h"
#include "formats/xlsx/XlsxText.h"
#include "formats/xlsx/XlsxValues.h"
#include "workbook/Sheet.h"
#include "workbook/Utf8.h"
#include "workbook/WorkbookError.h"

namespace pairsheet::formats::xlsx {

using formats::package::XmlAttributes;
using formats::package::XmlName;
using formats::package::XmlNamespace;
using formats::package::XmlStreamParser;
using formats::package::ZipPackage;

// The detail is given without a full stop, which is added here.
void XlsxBook::damaged(const std::string& detail) const {
    throw workbook::WorkbookError("Die Datei \"" + fileName + "\" ist beschädigt: " + detail + ".");
}

void parsePart(ZipPackage& package, const std::string& part,
               formats::package::XmlStreamHandler& handler) {
    XmlStreamParser parser(handler, package.displayName(), part);
    package.readChunks(part, [&](std::string_view chunk) { parser.feed(chunk); });
    // Must come after the last chunk, to tell the parser that the input is over.
    parser.finish();
}

void ContentTypesHandler::startElement(const XmlName& name, const XmlAttributes& attributes) {
    // The first matching entry wins; once the part is known, the others are passed over.
    if (name.local != "Override" || !workbookPart.empty())
        return;
    const std::string_view* part = attributes.find("PartName");
    const std::string_view* type = attributes.find("ContentType");
    // The ending alone would also fit the main part of a Word document, so the type must name a
    // spreadsheet too. The ms-excel form covers workbooks with macros.
    if (part && type && type->ends_with(".main+xml") &&
        (type->find("spreadsheetml") != std::string_view::npos ||
         type->find("ms-excel") != std::string_view::npos))
        workbookPart = XlsxRelationships::resolve("", *part);
}

void WorkbookHandler::startElement(const XmlName& name, const XmlAttributes& attributes) {
    if (!isMain(name))
        return;
    if (name.local == "workbook") {
        isWorkbook = true;
    } else if (name.local == "workbookPr") {
        if (const std::string_view* value = attributes.find("date1904"))
            date1904 = isTrue(*value);
    } else if (name.local == "workbookView" && !sawView_) {
        // Only the first view counts, even if it names no active tab. A missing or unreadable
        // number leaves the first tab active.
        sawView_ = true;
        if (const std::string_view* value = attributes.find("activeTab"))
            activeTab = parseCount(*value).value_or(0);
    } else if (name.local == "sheet") {
        WorkbookSheetEntry entry;
        if (const std::string_view* value = attributes.find("name"))
            entry.name = decodeEscapes(*value);
        // r:id, whatever prefix and relationships namespace (transitional or strict).
        for (const auto& attribute : attributes.all())
            if (attribute.name.local == "id" && attribute.name.ns != XmlNamespace::None)
                entry.relationshipId = attribute.value;
        // Added even when the name or id is missing, since activeTab counts positions in this
        // list.
        sheets.push_back(std::move(entry));
    }
}

void StylesHandler::startElement(const XmlName& name, const XmlAttributes& attributes) {
    if (!isMain(name))
        return;
    if (name.local == "cellXfs") {
        // Styles parts hold xf elements in cellStyleXfs too. Cells index only those in cellXfs, so
        // taking in the others would shift every style.
        inCellXfs_ = true;
    } else if (name.local == "numFmt") {
        const std::string_view* id = attributes.find("numFmtId");
        const std::string_view* code = attributes.find("formatCode");
        if (id && code)
            if (const auto number = parseCount(*id))
                formatCodes_[static_cast<std::uint32_t>(*number)] = std::string(*code);
    } else if (name.local == "xf" && inCellXfs_) {
        const std::string_view* id = attributes.find("numFmtId");
        // An xf without a usable id still adds an entry, with format 0, to keep the later indexes
        // right.
        cellFormatIds_.push_back(static_cast<std::uint32_t>(id ? parseCount(*id).value_or(0) : 0));
    }
}

void StylesHandler::endElement(const XmlName& name) {
    if (isMain(name) && name.local == "cellXfs")
        inCellXfs_ = false;
}

// To be called after the part is parsed; the formats may then stand before or after the styles
// that use them. A code the file defines goes before the built-in meaning of the same id.
std::vector<workbook::NumberFormatKind> StylesHandler::kinds() const {
    std::vector<workbook::NumberFormatKind> result;
    result.reserve(cellFormatIds_.size());
    for (std::uint32_t id : cellFormatIds_) {
        const auto code = formatCodes_.find(id);
        result.push_back(code != formatCodes_.end() ? workbook::classifyFormatCode(code->second)
                                                    : workbook::classifyBuiltinFormat(id));
    }
    return result;
}

void RichTextCollector::start(std::string_view local) {
    // Text inside a phonetic guide is not part of the cell's text, so a <t> is ignored while a
    // guide is open.
    if (local == "rPh")
        ++phoneticDepth_;
    else if (local == "t" && phoneticDepth_ == 0)
        inText_ = true;
}

void RichTextCollector::end(std::string_view local) {
    // The depth must not fall below zero, or start() would never accept text again.
    if (local == "rPh" && phoneticDepth_ > 0)
        --phoneticDepth_;
    else if (local == "t")
        inText_ = false;
}

void RichTextCollector::characters(std::string_view text) {
    // Appends, because one text may arrive in several pieces or runs.
    if (inText_)
        text_ += text;
}

std::string RichTextCollector::take() {
    // Decoding waits for the joined text, since an escape could be split between two pieces.
    std::string result = decodeEscapes(text_);
    clear();
    return result;
}

void RichTextCollector::clear() {
    text_.clear();
    phoneticDepth_ = 0;
    inText_ = false;
}

void SharedStringsHandler::startElement(const XmlName& name, const XmlAttributes&) {
    if (!isMain(name))
        return;
    // The collector sees only what lies inside an item, so whitespace between items is dropped.
    if (name.local == "si")
        inItem_ = true;
    else if (inItem_)
        collector_.start(name.local);
}

void SharedStringsHandler::endElement(const XmlName& name) {
    if (!isMain(name) || !inItem_)
        return;
    if (name.local != "si") {
        collector_.end(name.local);
        return;
    }
    inItem_ = false;
    // An item without text is appended as an empty string, because cells refer to strings by
    // position.
    std::string text = collector_.take();
    // Measured on the decoded text and before the move below empties it. Both lists grow together,
    // so one index fits both.
    book_.sharedStringTooLong.push_back(workbook::utf16Length(text) > workbook::kMaxCellTextLength);
    book_.sharedStrings.push_back(std::move(text));
}

void SharedStringsHandler::characters(std::string_view text) {
    if (inItem_)
        collector_.characters(text);
}

} // namespace pairsheet::formats::xlsx
