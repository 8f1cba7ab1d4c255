/*
 * Supplies one parse function to the shared helpers for single-file XML workbooks, which take it
 * as a callback along with a path, a document or bytes. Each pass runs an Xml2003Handler over the
 * bytes and returns its own list of sheets with the active index. Reading by path goes through
 * openXml2003 and then asks for the first sheet, while isXml2003 looks at the root element alone.
 */
#include "formats/xml2003/Xml2003Reader.h"

#include "formats/package/MarkupHead.h"
#include "formats/package/SingleFileXml.h"
#include "formats/xml2003/Xml2003Handler.h"
#include "workbook/WorkbookError.h"

#include <vector>

namespace pairsheet::formats::xml2003 {

namespace {

constexpr std::string_view kNamespace = "urn:schemas-microsoft-com:office:spreadsheet";

formats::package::XmlPass parse(std::string_view bytes, const std::string& fileName,
                                std::size_t readSheet) {
    formats::package::XmlPass pass;
    // The handler keeps a reference to pass.sheets and fills it during the parse, so pass must
    // outlive it.
    Xml2003Handler handler(pass.sheets, fileName, readSheet);
    formats::package::parseXmlFile(bytes, handler, fileName);
    // Known only once the parse has run: well-formed XML with another root ends here.
    if (!handler.sawWorkbook())
        throw workbook::WorkbookError("Die Datei \"" + fileName +
                                      "\" ist keine XML-Tabelle (Excel 2003).");
    pass.activeSheet = handler.activeSheet();
    return pass;
}

} // namespace

bool isXml2003(std::string_view head) {
    const auto root = formats::package::markupRoot(head);
    // The namespace is looked for in the whole start tag, so it is found whichever prefix it is
    // bound to.
    return root && root->localNameIs("Workbook") &&
           root->startTag.find(kNamespace) != std::string::npos;
}

std::unique_ptr<workbook::WorkbookFile> openXml2003(const std::filesystem::path& file) {
    return formats::package::openXmlWorkbookFile(file, parse);
}

workbook::Workbook readXml2003(const std::filesystem::path& file) {
    return openXml2003(file)->readFirstSheet();
}

std::unique_ptr<workbook::WorkbookFile> openXml2003Document(std::string document,
                                                            const std::string& displayName) {
    return formats::package::openXmlWorkbookDocument(std::move(document), displayName, parse);
}

workbook::Workbook readXml2003Bytes(std::string_view bytes, const std::string& displayName) {
    return formats::package::readXmlWorkbookBytes(bytes, displayName, parse);
}

} // namespace pairsheet::formats::xml2003
