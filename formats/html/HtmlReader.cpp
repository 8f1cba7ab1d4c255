/*
 * Recognises HTML by its first markup and reads its first table as a workbook of one sheet. The
 * ways in, from a path or from bytes, meet in parse, which decodes the bytes, fills the sheet and
 * throws when there is no table. Opening as a WorkbookFile parses at once, so a broken document is
 * reported then and not when its cells are asked for.
 */
#include "formats/html/HtmlReader.h"

#include "formats/html/HtmlCharset.h"
#include "formats/html/HtmlTable.h"
#include "formats/package/MarkupHead.h"
#include "formats/package/SingleFileXml.h"
#include "workbook/ReadProgress.h"
#include "workbook/ReadWithinMemory.h"
#include "workbook/WorkbookError.h"

#include <optional>

namespace pairsheet::formats::html {

namespace {

workbook::Workbook parse(std::string_view bytes, const std::string& displayName) {
    return workbook::readWithinMemory(displayName, [&] {
        workbook::Workbook book;
        workbook::Sheet& sheet = book.sheets.emplace_back();
        sheet.name = std::filesystem::path(displayName).stem().string();
        if (!readFirstTable(htmlAsUtf8(bytes), sheet, displayName))
            throw workbook::WorkbookError("Die Datei \"" + displayName +
                                          "\" enthält keine Tabelle.");
        workbook::reportBytesRead(bytes.size(), std::max<std::size_t>(bytes.size(), 1));
        return book;
    });
}

// An HTML file is one sheet, parsed on opening; asked for again, its document is parsed again.
class HtmlFile : public workbook::WorkbookFile {
public:
    // The parameter document is moved from first, so parse must use the member document_. This
    // relies on document_ being declared before sheet_, as members are initialised in the order of
    // their declaration.
    HtmlFile(std::string document, const std::string& displayName)
        : WorkbookFile(displayName), document_(std::move(document)), displayName_(displayName),
          sheet_(std::move(parse(document_, displayName).sheets.front())) {
        setSheets({sheet_->name}, 0);
    }

protected:
    // The first call hands over the sheet parsed on opening and empties sheet_, so the cells are
    // not held twice. Later calls find it empty and parse document_ again, which is why the
    // document is kept.
    workbook::Sheet parseSheet(std::size_t) override {
        if (!sheet_)
            return std::move(parse(document_, displayName_).sheets.front());
        workbook::Sheet sheet = std::move(*sheet_);
        sheet_.reset();
        return sheet;
    }

private:
    std::string document_;
    std::string displayName_;
    std::optional<workbook::Sheet> sheet_;
};

} // namespace

bool isHtml(std::string_view head) {
    const auto root = formats::package::markupRoot(head);
    if (!root)
        return false;
    if (root->htmlDoctype)
        return true;
    // Names with a prefix are refused, so an element such as x:table in some other XML format does
    // not pass for HTML.
    for (const std::string_view name :
         {"html", "head", "body", "meta", "title",  "link", "style", "script", "base", "table",
          "div",  "p",    "span", "font", "center", "b",    "h1",    "h2",     "h3",   "form"})
        if (root->name.find(':') == std::string::npos && root->localNameIs(name))
            return true;
    return false;
}

workbook::Workbook readHtml(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    return parse(formats::package::readFileBytes(file), name);
}

std::unique_ptr<workbook::WorkbookFile> openHtml(const std::filesystem::path& file) {
    return openHtmlDocument(formats::package::readFileBytes(file), file.filename().string());
}

std::unique_ptr<workbook::WorkbookFile> openHtmlDocument(std::string document,
                                                         const std::string& displayName) {
    return std::make_unique<HtmlFile>(std::move(document), displayName);
}

workbook::Workbook readHtmlBytes(std::string_view bytes, const std::string& displayName) {
    return parse(bytes, displayName);
}

} // namespace pairsheet::formats::html
