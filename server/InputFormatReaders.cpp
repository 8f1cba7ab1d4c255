#include "server/InputFormatReaders.h"

#include "formats/csv/CsvReader.h"
#include "formats/html/HtmlReader.h"
#include "formats/ods/FlatOdsReader.h"
#include "formats/ods/OdsReader.h"
#include "formats/xls/XlsReader.h"
#include "formats/xlsx/XlsxReader.h"
#include "formats/xml2003/Xml2003Reader.h"
#include "workbook/WorkbookError.h"

namespace pairsheet::server {

using formats::package::ZipPackage;
using workbook::InputFormat;

namespace {

using PackageTest = bool (*)(ZipPackage&);
using Opener = std::unique_ptr<workbook::WorkbookFile> (*)(const std::filesystem::path&);

// Each format's content test and reader, beside the program-wide description in
// workbook::inputFormats(). A package format's test looks at a zip package's parts; every other
// format's at the file's first bytes.
struct InputReader {
    InputFormat format;
    bool (*claimsHead)(std::string_view head);
    PackageTest claimsPackage;
    Opener open;
};

std::unique_ptr<workbook::WorkbookFile> openXlsx(const std::filesystem::path& file) {
    return formats::xlsx::openXlsx(file);
}

const InputReader kReaders[] = {
    {InputFormat::Xls, formats::xls::looksLikeXls, nullptr, formats::xls::openXls},
    {InputFormat::Xlsx, formats::package::looksLikeZip, formats::xlsx::isXlsxPackage, openXlsx},
    {InputFormat::Ods, formats::package::looksLikeZip, formats::ods::isOdsPackage,
     formats::ods::openOds},
    {InputFormat::FlatOds, formats::ods::isFlatOds, nullptr, formats::ods::openFlatOds},
    {InputFormat::Xml2003, formats::xml2003::isXml2003, nullptr, formats::xml2003::openXml2003},
    {InputFormat::Html, formats::html::isHtml, nullptr, formats::html::openHtml},
    {InputFormat::Csv, formats::csv::readsAsCsv, nullptr, formats::csv::openCsv},
};

const InputReader& readerOf(InputFormat format) {
    for (const InputReader& reader : kReaders)
        if (reader.format == format)
            return reader;
    throw std::logic_error("an input format without a reader");
}

} // namespace

InputFormat detectInputFormat(std::string_view head, const std::function<ZipPackage&()>& package,
                              const std::string& displayName) {
    if (head.empty())
        throw workbook::WorkbookError("Die Datei \"" + displayName + "\" ist leer.");
    for (const workbook::InputFormatInfo& info : workbook::inputFormats()) {
        const InputReader& reader = readerOf(info.format);
        if (reader.claimsHead(head) && (!reader.claimsPackage || reader.claimsPackage(package())))
            return info.format;
    }
    throw formats::csv::notATable(displayName);
}

std::unique_ptr<workbook::WorkbookFile> openAsFormat(InputFormat format,
                                                     const std::filesystem::path& file) {
    return readerOf(format).open(file);
}

} // namespace pairsheet::server
