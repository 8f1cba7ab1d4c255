/*
 * Opens binary Excel workbooks from a zip package. All entry points that deliver a workbook go
 * through openPackage, which reads the workbook part, then its relationships, then the styles and
 * shared strings they point to, and hands everything to a PackageWorkbookFile together with
 * readWorksheetPart for the sheets. The entry points run this inside readWithinMemory, under the
 * name that error messages show.
 */
#include "formats/xlsb/XlsbReader.h"

#include "formats/xlsb/XlsbParts.h"
#include "formats/xlsb/XlsbWorksheet.h"
#include "formats/xlsx/PackageWorkbookFile.h"
#include "formats/xlsx/XlsxReader.h"
#include "formats/xlsx/XlsxRelationships.h"
#include "workbook/ReadWithinMemory.h"

#include <utility>
#include <vector>

namespace pairsheet::formats::xlsb {

using formats::package::ZipLimits;
using formats::package::ZipPackage;
using workbook::Workbook;
using xlsx::XlsxBook;
using xlsx::XlsxRelationships;

namespace {

std::unique_ptr<workbook::WorkbookFile> openPackage(ZipPackage package) {
    XlsxBook book;
    // Set before any part is read, because the handlers take the name for their error messages
    // from the book.
    book.fileName = package.displayName();
    const std::string workbookPart = xlsx::findWorkbookPart(package);
    if (!package.contains(workbookPart) || !xlsx::isBinaryWorkbookPart(workbookPart))
        throw workbook::WorkbookError("Die Datei \"" + book.fileName +
                                      "\" ist keine Excel-Arbeitsmappe.");
    const XlsbWorkbookPart workbook = readWorkbookPart(package, workbookPart, book);
    book.dateSystem =
        workbook.date1904 ? workbook::DateSystem::Days1904 : workbook::DateSystem::Days1900;

    const XlsxRelationships relationships = XlsxRelationships::read(package, workbookPart);
    // Styles and shared strings are optional: without the relationship, the book keeps its empty
    // lists.
    if (const auto* styles = relationships.firstOfType("styles"))
        readStylesPart(package, styles->target, book);
    if (const auto* strings = relationships.firstOfType("sharedStrings"))
        readSharedStringsPart(package, strings->target, book);

    return std::make_unique<xlsx::PackageWorkbookFile>(std::move(package), std::move(book),
                                                       workbook.sheets, workbook.activeTab,
                                                       relationships, readWorksheetPart);
}

} // namespace

std::unique_ptr<workbook::WorkbookFile> openXlsb(ZipPackage package) {
    // Copied first, since the lambda moves the package away. For the same reason the lambda can do
    // its work only once.
    const std::string name = package.displayName();
    return workbook::readWithinMemory(name, [&] { return openPackage(std::move(package)); });
}

Workbook readXlsb(const std::filesystem::path& file, ZipLimits limits) {
    return workbook::readWithinMemory(file.filename().string(), [&] {
        // The file is opened inside the lambda too, so that opening it is covered by
        // readWithinMemory as well as the reading.
        return openPackage(ZipPackage::openFile(file, limits))->readFirstSheet();
    });
}

Workbook readXlsbBytes(std::string_view bytes, const std::string& displayName, ZipLimits limits) {
    return workbook::readWithinMemory(displayName, [&] {
        return openPackage(ZipPackage::openBytes(bytes, displayName, limits))->readFirstSheet();
    });
}

// Applies the same two conditions as openPackage but reads no workbook records, so a package
// accepted here can still fail to open.
bool isXlsbPackage(ZipPackage& package) {
    const std::string part = xlsx::findWorkbookPart(package);
    return xlsx::isBinaryWorkbookPart(part) && package.contains(part);
}

} // namespace pairsheet::formats::xlsb
