#pragma once

#include "formats/package/XmlStreamParser.h"
#include "formats/package/ZipPackage.h"
#include "workbook/DateSerial.h"
#include "workbook/NumberFormatKind.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pairsheet::formats::xlsx {

// The handlers of the parts a whole workbook shares (content types, the workbook part, styles,
// shared strings), and what they leave for reading its worksheets.

// What the whole workbook shares while its sheets are read.
struct XlsxBook {
    std::string fileName;
    workbook::DateSystem dateSystem = workbook::DateSystem::Days1900;
    std::vector<workbook::NumberFormatKind> styleKinds;
    std::vector<std::string> sharedStrings;
    std::vector<bool> sharedStringTooLong;

    // Throws WorkbookError saying that the file is damaged, with the detail.
    [[noreturn]] void damaged(const std::string& detail) const;
};

// Feeds one part of the package to a handler.
void parsePart(formats::package::ZipPackage& package, const std::string& part,
               formats::package::XmlStreamHandler& handler);

// [Content_Types].xml: the workbook part its content types point to, for packages without an
// officeDocument relationship.
class ContentTypesHandler : public formats::package::XmlStreamHandler {
public:
    std::string workbookPart;

    void startElement(const formats::package::XmlName& name,
                      const formats::package::XmlAttributes& attributes) override;
    void endElement(const formats::package::XmlName&) override {}
    void characters(std::string_view) override {}
};

// One sheet as the workbook part lists it: its name and the id of the relationship to its part.
struct WorkbookSheetEntry {
    std::string name;
    std::string relationshipId;
};

// The workbook part: whether it is one, its date system, the active tab and the sheets in tab
// order with their relationship ids.
class WorkbookHandler : public formats::package::XmlStreamHandler {
public:
    bool isWorkbook = false;
    bool date1904 = false;
    std::size_t activeTab = 0;
    std::vector<WorkbookSheetEntry> sheets;

    void startElement(const formats::package::XmlName& name,
                      const formats::package::XmlAttributes& attributes) override;
    void endElement(const formats::package::XmlName&) override {}
    void characters(std::string_view) override {}

private:
    bool sawView_ = false;
};

// The styles part: the number format of each cell style, as a kind.
class StylesHandler : public formats::package::XmlStreamHandler {
public:
    void startElement(const formats::package::XmlName& name,
                      const formats::package::XmlAttributes& attributes) override;
    void endElement(const formats::package::XmlName& name) override;
    void characters(std::string_view) override {}

    // The kind of each cell style, by its index.
    std::vector<workbook::NumberFormatKind> kinds() const;

private:
    std::unordered_map<std::uint32_t, std::string> formatCodes_;
    std::vector<std::uint32_t> cellFormatIds_;
    bool inCellXfs_ = false;
};

// Collects the text of <t> elements, plain or in rich-text runs, leaving out phonetic guides.
class RichTextCollector {
public:
    void start(std::string_view local);
    void end(std::string_view local);
    void characters(std::string_view text);
    // The collected text with its escapes decoded; the collector starts again empty.
    std::string take();
    void clear();

private:
    std::string text_;
    int phoneticDepth_ = 0;
    bool inText_ = false;
};

// The shared strings part: appends every string to the book, noting those too long for a cell.
class SharedStringsHandler : public formats::package::XmlStreamHandler {
public:
    explicit SharedStringsHandler(XlsxBook& book) : book_(book) {}

    void startElement(const formats::package::XmlName& name,
                      const formats::package::XmlAttributes&) override;
    void endElement(const formats::package::XmlName& name) override;
    void characters(std::string_view text) override;

private:
    XlsxBook& book_;
    RichTextCollector collector_;
    bool inItem_ = false;
};

// Whether an element is of the spreadsheet's main namespace, transitional or strict.
inline bool isMain(const formats::package::XmlName& name) {
    return name.ns == formats::package::XmlNamespace::SpreadsheetMain;
}

} // namespace pairsheet::formats::xlsx
