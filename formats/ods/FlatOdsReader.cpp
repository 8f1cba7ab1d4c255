/*
 * Reads spreadsheets in the flat OpenDocument form, where content, styles and settings share one
 * XML document. A single pass sends each event to two readers, one building the sheets and one
 * finding the active table, and their results are joined at the end. The functions that open or
 * read a document pass parse to the shared helpers for single-file XML workbooks.
 */
#include "formats/ods/FlatOdsReader.h"

#include "formats/ods/OdsActiveTable.h"
#include "formats/ods/OdsContentHandler.h"
#include "formats/package/MarkupHead.h"
#include "formats/package/SingleFileXml.h"

#include <vector>

namespace pairsheet::formats::ods {

using formats::package::XmlAttributes;
using formats::package::XmlName;

namespace {

// Hands each event to the content reader, which also takes the styles it meets on its way to the
// tables, and to the settings reader.
class FlatDocumentHandler : public formats::package::XmlStreamHandler {
public:
    // Keeps references only, so both readers must outlive the handler; in parse they are declared
    // before it.
    FlatDocumentHandler(OdsContentHandler& content, OdsActiveTable& settings)
        : content_(content), settings_(settings) {}
    void startElement(const XmlName& name, const XmlAttributes& attributes) override {
        content_.startElement(name, attributes);
        settings_.startElement(name, attributes);
    }
    void endElement(const XmlName& name) override {
        content_.endElement(name);
        settings_.endElement(name);
    }
    void characters(std::string_view text) override {
        content_.characters(text);
        settings_.characters(text);
    }

private:
    OdsContentHandler& content_;
    OdsActiveTable& settings_;
};

// The content reader writes straight into pass.sheets, and readTable is handed to it unchanged.
formats::package::XmlPass parse(std::string_view bytes, const std::string& fileName,
                                std::size_t readTable) {
    formats::package::XmlPass pass;
    OdsCellStyles styles;
    OdsContentHandler content(pass.sheets, fileName, styles, readTable);
    OdsActiveTable settings;
    FlatDocumentHandler handler(content, settings);
    formats::package::parseXmlFile(bytes, handler, fileName);
    // The active table can only be looked up once the whole document is parsed, because the names
    // of the sheets are complete only then. They are listed in the order of pass.sheets, so the
    // index found fits that list.
    std::vector<std::string> names;
    for (const workbook::Sheet& sheet : pass.sheets)
        names.push_back(sheet.name);
    pass.activeSheet = settings.indexIn(names);
    return pass;
}

} // namespace

// The element name alone is too common to decide. The office namespace marks the root as
// OpenDocument, and the media type tells a spreadsheet from a flat text document or drawing; both
// must stand in the root's start tag.
bool isFlatOds(std::string_view head) {
    const auto root = formats::package::markupRoot(head);
    return root && root->localNameIs("document") &&
           root->startTag.find("urn:oasis:names:tc:opendocument:xmlns:office:1.0") !=
               std::string::npos &&
           root->startTag.find("application/vnd.oasis.opendocument.spreadsheet") !=
               std::string::npos;
}

std::unique_ptr<workbook::WorkbookFile> openFlatOds(const std::filesystem::path& file) {
    return formats::package::openXmlWorkbookFile(file, parse);
}

// The opened file is a temporary that lives until readFirstSheet has returned its workbook.
workbook::Workbook readFlatOds(const std::filesystem::path& file) {
    return openFlatOds(file)->readFirstSheet();
}

std::unique_ptr<workbook::WorkbookFile> openFlatOdsDocument(std::string document,
                                                            const std::string& displayName) {
    return formats::package::openXmlWorkbookDocument(std::move(document), displayName, parse);
}

workbook::Workbook readFlatOdsBytes(std::string_view bytes, const std::string& displayName) {
    return formats::package::readXmlWorkbookBytes(bytes, displayName, parse);
}

} // namespace pairsheet::formats::ods
