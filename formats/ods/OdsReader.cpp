#include "formats/ods/OdsReader.h"

#include "formats/ods/OdsActiveTable.h"
#include "formats/ods/OdsContentHandler.h"
#include "formats/package/XmlStreamParser.h"
#include "formats/package/ZipPackage.h"
#include "workbook/MessageText.h"
#include "workbook/ReadWithinMemory.h"
#include "workbook/WorkbookError.h"

#include <memory>
#include <optional>
#include <vector>

namespace pairsheet::formats::ods {

using formats::package::XmlAttributes;
using formats::package::XmlName;
using formats::package::XmlNamespace;
using formats::package::XmlStreamParser;
using formats::package::ZipPackage;
using workbook::Workbook;
using workbook::WorkbookError;

namespace {

constexpr XmlNamespace kOffice = XmlNamespace::OdfOffice;
constexpr XmlNamespace kManifest = XmlNamespace::OdfManifest;
constexpr std::string_view kSpreadsheetType = "application/vnd.oasis.opendocument.spreadsheet";

// content.xml is parsed as it inflates and never held whole, so its size costs time, not memory: a
// full sheet of a million rows takes about 1 GiB of XML, and this leaves room for well-filled ones.
constexpr formats::package::ZipLimits kLimits{std::uint64_t{4} << 30, std::uint64_t{4} << 30};

// What META-INF/manifest.xml says of the package: the media type of the document as a whole (the
// entry for "/"), and whether any entry is encrypted.
class ManifestHandler : public formats::package::XmlStreamHandler {
public:
    void startElement(const XmlName& name, const XmlAttributes& attributes) override {
        if (name.ns != kManifest)
            return;
        if (name.local == "encryption-data") {
            encrypted = true;
        } else if (name.local == "file-entry") {
            const std::string_view* path = attributes.find(kManifest, "full-path");
            const std::string_view* type = attributes.find(kManifest, "media-type");
            if (path && type && *path == "/")
                documentType = *type;
        }
    }
    void endElement(const XmlName&) override {}
    void characters(std::string_view) override {}

    std::string documentType;
    bool encrypted = false;
};

ManifestHandler readManifest(ZipPackage& package) {
    ManifestHandler manifest;
    if (package.contains("META-INF/manifest.xml"))
        XmlStreamParser::parse(package.read("META-INF/manifest.xml"), manifest,
                               package.displayName(), "META-INF/manifest.xml");
    return manifest;
}

// The package's media type: its mimetype entry, or the manifest's when a writer left that entry
// out; empty when neither names one.
std::string documentType(ZipPackage& package, const ManifestHandler& manifest) {
    if (!package.contains("mimetype"))
        return manifest.documentType;
    std::string type = package.read("mimetype");
    while (!type.empty() && (type.back() == '\n' || type.back() == '\r' || type.back() == ' '))
        type.pop_back();
    return type;
}

// Whether content.xml is the content of an OpenDocument spreadsheet: office:document-content
// whose office:body holds office:spreadsheet. Reading stops as soon as that is known, which is
// at the document's first elements.
class SpreadsheetContentSniff : public formats::package::XmlStreamHandler {
public:
    struct Known {
        bool spreadsheet;
    };

    void startElement(const XmlName& name, const XmlAttributes&) override {
        ++depth_;
        if (depth_ == 1 && !name.is(kOffice, "document-content"))
            throw Known{false};
        if (depth_ == 3 && inBody_)
            throw Known{name.is(kOffice, "spreadsheet")};
        if (depth_ == 2)
            inBody_ = name.is(kOffice, "body");
    }
    void endElement(const XmlName&) override {
        if (depth_-- == 2 && inBody_)
            throw Known{false};
    }
    void characters(std::string_view) override {}

private:
    int depth_ = 0;
    bool inBody_ = false;
};

bool contentIsSpreadsheet(ZipPackage& package) {
    if (!package.contains("content.xml"))
        return false;
    SpreadsheetContentSniff sniff;
    try {
        XmlStreamParser parser(sniff, package.displayName(), "content.xml");
        package.readChunks("content.xml", [&](std::string_view chunk) { parser.feed(chunk); });
        parser.finish();
    } catch (const SpreadsheetContentSniff::Known& known) {
        return known.spreadsheet;
    } catch (const WorkbookError&) {
        // Damaged or no XML: not recognised as a spreadsheet.
    }
    return false;
}

// The tables of content.xml by name, with the cells of table readTable.
std::vector<workbook::Sheet> parseContent(ZipPackage& package, OdsCellStyles styles,
                                          std::size_t readTable) {
    std::vector<workbook::Sheet> sheets;
    OdsContentHandler content(sheets, package.displayName(), styles, readTable);
    XmlStreamParser parser(content, package.displayName(), "content.xml");
    package.readChunks("content.xml", [&](std::string_view chunk) { parser.feed(chunk); });
    parser.finish();
    return sheets;
}

std::vector<std::string> namesOf(const std::vector<workbook::Sheet>& sheets) {
    std::vector<std::string> names;
    names.reserve(sheets.size());
    for (const auto& sheet : sheets)
        names.push_back(sheet.name);
    return names;
}

// A file without view settings opens on its first table.
std::size_t activeTable(ZipPackage& package, const std::vector<std::string>& names) {
    if (!package.contains("settings.xml"))
        return 0;
    OdsActiveTable settings;
    XmlStreamParser::parse(package.read("settings.xml"), settings, package.displayName(),
                           "settings.xml");
    return settings.indexIn(names);
}

// An .ods file held open. All tables share content.xml, which must be read through to learn their
// names; that first pass keeps the cells of the first table, and any other table is read by a
// pass of its own when asked for.
class OdsFile : public workbook::WorkbookFile {
public:
    OdsFile(ZipPackage package, OdsCellStyles styles, std::vector<workbook::Sheet> firstPass)
        : WorkbookFile(package.displayName()), package_(std::move(package)),
          styles_(std::move(styles)) {
        std::vector<std::string> names = namesOf(firstPass);
        const std::size_t active = activeTable(package_, names);
        setSheets(std::move(names), active);
        firstTable_ = std::move(firstPass.front());
    }

protected:
    workbook::Sheet parseSheet(std::size_t index) override {
        if (index == 0 && firstTable_) {
            workbook::Sheet sheet = std::move(*firstTable_);
            firstTable_.reset();
            return sheet;
        }
        return std::move(parseContent(package_, styles_, index).at(index));
    }

private:
    ZipPackage package_;
    OdsCellStyles styles_; // from styles.xml alone; each pass adds content.xml's own
    std::optional<workbook::Sheet> firstTable_;
};

std::unique_ptr<workbook::WorkbookFile> openPackage(ZipPackage package) {
    const std::string fileName = package.displayName();
    const ManifestHandler manifest = readManifest(package);
    const std::string type = documentType(package, manifest);
    if ((!type.empty() && type != kSpreadsheetType) || !package.contains("content.xml"))
        throw WorkbookError("Die Datei \"" + fileName + "\" ist keine OpenDocument-Tabelle.");
    if (manifest.encrypted)
        throw WorkbookError(workbook::passwordProtectedMessage(fileName));

    OdsCellStyles styles;
    if (package.contains("styles.xml"))
        XmlStreamParser::parse(package.read("styles.xml"), styles, fileName, "styles.xml");
    std::vector<workbook::Sheet> firstPass = parseContent(package, styles, 0);
    return std::make_unique<OdsFile>(std::move(package), std::move(styles), std::move(firstPass));
}

} // namespace

bool isOdsPackage(ZipPackage& package) {
    // A package that names no media type at all (no mimetype entry, no manifest saying one) is
    // told by its content, as spreadsheet applications open it.
    const std::string type = documentType(package, readManifest(package));
    return type == kSpreadsheetType || (type.empty() && contentIsSpreadsheet(package));
}

std::unique_ptr<workbook::WorkbookFile> openOds(const std::filesystem::path& file) {
    return workbook::readWithinMemory(
        file.filename().string(), [&] { return openPackage(ZipPackage::openFile(file, kLimits)); });
}

std::unique_ptr<workbook::WorkbookFile> openOds(ZipPackage package) {
    const std::string name = package.displayName();
    return workbook::readWithinMemory(name, [&] { return openPackage(std::move(package)); });
}

Workbook readOds(const std::filesystem::path& file) {
    return openOds(file)->readFirstSheet();
}

Workbook readOdsBytes(std::string_view bytes, const std::string& displayName) {
    return workbook::readWithinMemory(displayName, [&] {
        return openPackage(ZipPackage::openBytes(bytes, displayName, kLimits))->readFirstSheet();
    });
}

} // namespace pairsheet::formats::ods
