/*
 * Opens a zip package as a spreadsheet workbook and hands it on as a WorkbookFile whose worksheets
 * are read on request. The functions that open or read a workbook all end in openPackage, which
 * finds the workbook part, parses it, then follows its relationships to the styles and the shared
 * strings and gathers the results in one XlsxBook. That book and the package move into a
 * PackageWorkbookFile together with readWorksheet, the callback that turns one worksheet part into
 * a Sheet. The book has to be filled before a worksheet is read, because cells refer to styles and
 * shared strings by index.
 */
#include "formats/xlsx/XlsxReader.h"

#include "formats/xlsx/PackageWorkbookFile.h"
#include "formats/xlsx/XlsxPartHandlers.h"
#include "formats/xlsx/XlsxRelationships.h"
#include "formats/xlsx/XlsxWorksheetHandler.h"
#include "workbook/ReadWithinMemory.h"
#include "workbook/WorkbookError.h"
#include "workbook/WorkbookFile.h"

#include <cctype>
#include <memory>
#include <vector>

namespace pairsheet::formats::xlsx {

using formats::package::ZipLimits;
using formats::package::ZipPackage;
using workbook::Sheet;
using workbook::Workbook;
using workbook::WorkbookError;

// No branch here checks that the returned part exists, so callers test it with contains: a
// relationship may name a part the package lacks.
std::string findWorkbookPart(ZipPackage& package) {
    const XlsxRelationships root = XlsxRelationships::read(package, "");
    if (const auto* document = root.firstOfType("officeDocument"))
        return document->target;
    if (package.contains("[Content_Types].xml")) {
        ContentTypesHandler types;
        parsePart(package, "[Content_Types].xml", types);
        if (!types.workbookPart.empty())
            return types.workbookPart;
    }
    return "xl/workbook.xml";
}

bool isBinaryWorkbookPart(std::string_view part) {
    const std::string_view extension = ".bin";
    // Without this check the subtraction below would wrap round for a name shorter than four
    // characters.
    if (part.size() < extension.size())
        return false;
    const std::string_view end = part.substr(part.size() - extension.size());
    // Part names are case-insensitive.
    for (std::size_t i = 0; i < extension.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(end[i])) != extension[i])
            return false;
    return true;
}

namespace {

// The part a workbook relationship of the given type points to, or the part of the usual name
// beside the workbook when a writer left the relationship out.
std::string relatedPart(const ZipPackage& package, const XlsxRelationships& relationships,
                        const std::string& workbookPart, std::string_view type,
                        std::string_view usualName) {
    // A target named by a relationship comes back without a contains check; only the guessed name
    // is dropped when the package lacks it. Callers take the empty string as "no such part" and
    // skip the step.
    if (const auto* relationship = relationships.firstOfType(type))
        return relationship->target;
    const std::string guess = XlsxRelationships::resolve(workbookPart, usualName);
    return package.contains(guess) ? guess : std::string();
}

// The handler fills sheet through a reference while the part is parsed. finish must follow the
// parse, since cells that came out of order reach the sheet only there.
Sheet readWorksheet(ZipPackage& package, const std::string& part, const XlsxBook& book,
                    const std::string& name) {
    Sheet sheet;
    sheet.name = name;
    WorksheetHandler sheetHandler(book, sheet, part);
    parsePart(package, part, sheetHandler);
    sheetHandler.finish();
    return sheet;
}

std::unique_ptr<workbook::WorkbookFile> openPackage(ZipPackage package) {
    XlsxBook book;
    book.fileName = package.displayName();
    const std::string workbookPart = findWorkbookPart(package);
    // A binary workbook has its own reader.
    if (!package.contains(workbookPart) || isBinaryWorkbookPart(workbookPart))
        throw WorkbookError("Die Datei \"" + book.fileName + "\" ist keine Excel-Arbeitsmappe.");

    WorkbookHandler workbookHandler;
    parsePart(package, workbookPart, workbookHandler);
    if (!workbookHandler.isWorkbook)
        throw WorkbookError("Die Datei \"" + book.fileName + "\" ist keine Excel-Arbeitsmappe.");
    // Worksheet cells pass this on to storedValue, so it is settled before any worksheet is read.
    book.dateSystem =
        workbookHandler.date1904 ? workbook::DateSystem::Days1904 : workbook::DateSystem::Days1900;

    const XlsxRelationships relationships = XlsxRelationships::read(package, workbookPart);
    if (const std::string styles =
            relatedPart(package, relationships, workbookPart, "styles", "styles.xml");
        !styles.empty()) {
        StylesHandler stylesHandler;
        parsePart(package, styles, stylesHandler);
        book.styleKinds = stylesHandler.kinds();
    }
    if (const std::string strings =
            relatedPart(package, relationships, workbookPart, "sharedStrings", "sharedStrings.xml");
        !strings.empty()) {
        SharedStringsHandler stringsHandler(book);
        parsePart(package, strings, stringsHandler);
    }

    // package and book are given away only here, after the last parsePart that needs them.
    return std::make_unique<PackageWorkbookFile>(std::move(package), std::move(book),
                                                 workbookHandler.sheets, workbookHandler.activeTab,
                                                 relationships, readWorksheet);
}

} // namespace

// Tests the two conditions openPackage starts with but not the root element of the part, so
// openPackage can still refuse a package accepted here.
bool isXlsxPackage(ZipPackage& package) {
    const std::string part = findWorkbookPart(package);
    return !isBinaryWorkbookPart(part) && package.contains(part);
}

std::unique_ptr<workbook::WorkbookFile> openXlsx(const std::filesystem::path& file,
                                                 ZipLimits limits) {
    return workbook::readWithinMemory(
        file.filename().string(), [&] { return openPackage(ZipPackage::openFile(file, limits)); });
}

std::unique_ptr<workbook::WorkbookFile> openXlsx(ZipPackage package) {
    // The name is copied first because the lambda moves package away. For the same reason the
    // lambda can do its work only once.
    const std::string name = package.displayName();
    return workbook::readWithinMemory(name, [&] { return openPackage(std::move(package)); });
}

Workbook readXlsx(const std::filesystem::path& file, ZipLimits limits) {
    return openXlsx(file, limits)->readFirstSheet();
}

Workbook readXlsxBytes(std::string_view bytes, const std::string& displayName, ZipLimits limits) {
    return workbook::readWithinMemory(displayName, [&] {
        // The opened file is a temporary that is gone before the call returns, so bytes needs to
        // stay valid only for the length of this call.
        return openPackage(ZipPackage::openBytes(bytes, displayName, limits))->readFirstSheet();
    });
}

} // namespace pairsheet::formats::xlsx
