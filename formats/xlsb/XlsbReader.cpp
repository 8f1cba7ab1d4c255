#include "formats/xlsb/XlsbReader.h"

#include "formats/xlsb/XlsbParts.h"
#include "formats/xlsb/XlsbWorksheet.h"
#include "formats/xlsx/XlsxReader.h"
#include "formats/xlsx/XlsxRelationships.h"
#include "workbook/ReadWithinMemory.h"

#include <utility>
#include <vector>

namespace pairsheet::formats::xlsb {

using formats::package::ZipLimits;
using formats::package::ZipPackage;
using workbook::Sheet;
using workbook::Workbook;
using xlsx::XlsxBook;
using xlsx::XlsxRelationships;

namespace {

// A binary workbook held open: the workbook part, styles and shared strings are read on opening,
// each worksheet's part when its cells are asked for.
class XlsbFile : public workbook::WorkbookFile {
public:
    XlsbFile(ZipPackage package, XlsxBook book, std::vector<std::string> names,
             std::vector<std::string> parts, std::size_t activeSheet)
        : WorkbookFile(book.fileName), package_(std::move(package)), book_(std::move(book)),
          parts_(std::move(parts)) {
        setSheets(std::move(names), activeSheet);
    }

protected:
    Sheet parseSheet(std::size_t index) override {
        return readWorksheetPart(package_, parts_[index], book_, sheetNames()[index]);
    }

private:
    ZipPackage package_;
    XlsxBook book_;
    std::vector<std::string> parts_; // the part of each worksheet, in tab order
};

std::unique_ptr<workbook::WorkbookFile> openPackage(ZipPackage package) {
    XlsxBook book;
    book.fileName = package.displayName();
    const std::string workbookPart = xlsx::findWorkbookPart(package);
    if (!package.contains(workbookPart) || !xlsx::isBinaryWorkbookPart(workbookPart))
        throw workbook::WorkbookError("Die Datei \"" + book.fileName +
                                      "\" ist keine Excel-Arbeitsmappe.");
    const XlsbWorkbookPart workbook = readWorkbookPart(package, workbookPart, book);
    book.dateSystem =
        workbook.date1904 ? workbook::DateSystem::Days1904 : workbook::DateSystem::Days1900;

    const XlsxRelationships relationships = XlsxRelationships::read(package, workbookPart);
    if (const auto* styles = relationships.firstOfType("styles"))
        readStylesPart(package, styles->target, book);
    if (const auto* strings = relationships.firstOfType("sharedStrings"))
        readSharedStringsPart(package, strings->target, book);

    std::vector<std::string> names;
    std::vector<std::string> parts;
    std::size_t activeSheet = 0;
    for (std::size_t tab = 0; tab < workbook.sheets.size(); ++tab) {
        const XlsbWorkbookPart::Entry& entry = workbook.sheets[tab];
        const auto* relationship = relationships.byId(entry.relationshipId);
        if (!relationship)
            book.damaged("das Tabellenblatt \"" + entry.name + "\" fehlt");
        if (relationship->type != "worksheet")
            continue;
        if (tab == workbook.activeTab)
            activeSheet = names.size();
        names.push_back(entry.name);
        parts.push_back(relationship->target);
    }
    return std::make_unique<XlsbFile>(std::move(package), std::move(book), std::move(names),
                                      std::move(parts), activeSheet);
}

} // namespace

std::unique_ptr<workbook::WorkbookFile> openXlsb(ZipPackage package) {
    const std::string name = package.displayName();
    return workbook::readWithinMemory(name, [&] { return openPackage(std::move(package)); });
}

Workbook readXlsb(const std::filesystem::path& file, ZipLimits limits) {
    return workbook::readWithinMemory(file.filename().string(), [&] {
        return openPackage(ZipPackage::openFile(file, limits))->readFirstSheet();
    });
}

Workbook readXlsbBytes(std::string_view bytes, const std::string& displayName, ZipLimits limits) {
    return workbook::readWithinMemory(displayName, [&] {
        return openPackage(ZipPackage::openBytes(bytes, displayName, limits))->readFirstSheet();
    });
}

bool isXlsbPackage(ZipPackage& package) {
    const std::string part = xlsx::findWorkbookPart(package);
    return xlsx::isBinaryWorkbookPart(part) && package.contains(part);
}

} // namespace pairsheet::formats::xlsb
