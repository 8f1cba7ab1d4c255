/*
 * Decides by content which format an input has and hands the same opening to the reader of that
 * format. Detection walks the program-wide format list, finds each format's row in a table of
 * function pointers, and asks its head test and, for package formats, its package test. A zip
 * package opened during detection stays in the caller's optional, and openAsFormat moves it into
 * the reader. This matters for a stream, whose bytes can be read only once: whoever reads it to
 * the end has to keep what came out. Detection therefore comes first and opening second, with the
 * same InputFile and the same optional.
 */
#include "server/InputFormatReaders.h"

#include "automation/CallProgress.h"
#include "formats/csv/CsvReader.h"
#include "formats/html/HtmlReader.h"
#include "formats/ods/FlatOdsReader.h"
#include "formats/ods/OdsReader.h"
#include "formats/xls/XlsReader.h"
#include "formats/xlsb/XlsbReader.h"
#include "formats/xlsx/XlsxReader.h"
#include "formats/xml2003/Xml2003Reader.h"
#include "server/InputFile.h"
#include "workbook/WorkbookError.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace pairsheet::server {

using formats::package::ZipPackage;
using workbook::InputFormat;

namespace {

using PackageTest = bool (*)(ZipPackage&);
using Opener = std::unique_ptr<workbook::WorkbookFile> (*)(InputFile&, std::optional<ZipPackage>&);

// Each format's content test and reader, beside the program-wide description in
// workbook::inputFormats(). A package format's test looks at a zip package's parts; every other
// format's at the file's first bytes.
struct InputReader {
    InputFormat format;
    bool (*claimsHead)(std::string_view head);
    // Null for a format that the first bytes alone decide; the detection then asks for no package.
    PackageTest claimsPackage;
    // The optional holds the package that detection opened, if any. Openers of formats that are no
    // package take the parameter only to fit this signature.
    Opener open;
};

// A stream of separated values tells how many lines it has brought so far; its end is unknown.
class LineProgress {
public:
    // Starts from the breaks in the head, because readToEnd passes on only the pieces that come
    // after it.
    explicit LineProgress(std::string_view head) : lines_(lineBreaks(head)) {}
    void operator()(std::string_view piece) {
        lines_ += lineBreaks(piece);
        // The count is kept in 64 bits and capped at the 32-bit maximum, so a very long stream
        // stays at the top value instead of starting again from 0.
        automation::reportProgress({static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                        lines_, std::numeric_limits<std::uint32_t>::max())),
                                    0});
    }

private:
    static std::uint64_t lineBreaks(std::string_view text) {
        return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    }
    std::uint64_t lines_;
};

// For streams read without reporting, since readToEnd wants a callback for its pieces.
void noProgress(std::string_view) {}

// The package over the input's one opening: a regular file read where the package needs, a
// stream read whole first.
ZipPackage packageOver(InputFile& input) {
    const std::string& name = input.displayName();
    // A stream cannot be read at chosen places, so the package takes over its complete bytes; a
    // regular file is only lent by its descriptor, which stays the InputFile's.
    return input.isStream() ? ZipPackage::openOwnedBytes(input.readToEnd(noProgress), name)
                            : ZipPackage::openDescriptor(input.descriptor(), name);
}

std::unique_ptr<workbook::WorkbookFile> openXls(InputFile& input, std::optional<ZipPackage>&) {
    if (input.isStream())
        return formats::xls::openXlsBytes(input.readToEnd(noProgress), input.displayName());
    return formats::xls::openXls(input.descriptor(), input.displayName());
}

std::unique_ptr<workbook::WorkbookFile> openCsv(InputFile& input, std::optional<ZipPackage>&) {
    if (input.isStream()) {
        // Must be built before readToEnd runs, which leaves head() empty; the lines of the first
        // bytes would otherwise be missing from the count.
        LineProgress progress(input.head());
        return formats::csv::openCsvBytes(
            std::make_shared<const std::string>(input.readToEnd(progress)), input.displayName());
    }
    return formats::csv::openCsv(input.descriptor(), input.displayName());
}

// The package formats read from the package the format check opened, or from one opened now.
template <std::unique_ptr<workbook::WorkbookFile> (*openPackage)(ZipPackage)>
std::unique_ptr<workbook::WorkbookFile> openPackaged(InputFile& input,
                                                     std::optional<ZipPackage>& package) {
    // Moving out of the optional uses the package up, so an opener can run only once for each
    // detection. For a stream the kept package is the only source left, as its bytes have already
    // been read.
    return openPackage(package ? std::move(*package) : packageOver(input));
}

// The formats that are one markup document are parsed from the whole of it.
template <std::unique_ptr<workbook::WorkbookFile> (*openDocument)(std::string, const std::string&)>
std::unique_ptr<workbook::WorkbookFile> openWhole(InputFile& input, std::optional<ZipPackage>&) {
    return openDocument(input.readWhole(), input.displayName());
}

// The order of these rows decides nothing, since readerOf searches by format; the order of asking
// comes from workbook::inputFormats(). The three zip formats share one head test and are told
// apart by their package tests.
const InputReader kReaders[] = {
    {InputFormat::Xls, formats::xls::looksLikeXls, nullptr, openXls},
    {InputFormat::Xlsx, formats::package::looksLikeZip, formats::xlsx::isXlsxPackage,
     openPackaged<formats::xlsx::openXlsx>},
    {InputFormat::Xlsb, formats::package::looksLikeZip, formats::xlsb::isXlsbPackage,
     openPackaged<formats::xlsb::openXlsb>},
    {InputFormat::Ods, formats::package::looksLikeZip, formats::ods::isOdsPackage,
     openPackaged<formats::ods::openOds>},
    {InputFormat::FlatOds, formats::ods::isFlatOds, nullptr,
     openWhole<formats::ods::openFlatOdsDocument>},
    {InputFormat::Xml2003, formats::xml2003::isXml2003, nullptr,
     openWhole<formats::xml2003::openXml2003Document>},
    {InputFormat::Html, formats::html::isHtml, nullptr, openWhole<formats::html::openHtmlDocument>},
    {InputFormat::Csv, formats::csv::readsAsCsv, nullptr, openCsv},
};

const InputReader& readerOf(InputFormat format) {
    for (const InputReader& reader : kReaders)
        if (reader.format == format)
            return reader;
    // Reached when a format is listed in workbook::inputFormats() but has no row in kReaders, so a
    // new format needs both entries.
    throw std::logic_error("an input format without a reader");
}

} // namespace

InputFormat detectInputFormat(std::string_view head, const std::function<ZipPackage&()>& package,
                              const std::string& displayName) {
    // Tested before the loop, so that no format's content test is asked about a file without
    // bytes.
    if (head.empty())
        throw workbook::WorkbookError("Die Datei \"" + displayName + "\" ist leer.");
    for (const workbook::InputFormatInfo& info : workbook::inputFormats()) {
        const InputReader& reader = readerOf(info.format);
        // The head test comes first, so package() runs only for a file that looks like a zip. It
        // may run again for the next package format, so the callback has to return the same
        // package each time.
        if (reader.claimsHead(head) && (!reader.claimsPackage || reader.claimsPackage(package())))
            return info.format;
    }
    throw formats::csv::notATable(displayName);
}

InputFormat detectInputFormat(InputFile& input, std::optional<ZipPackage>& package) {
    return detectInputFormat(
        input.head(),
        [&]() -> ZipPackage& {
            // Opens at the first request and reuses the package afterwards. For an .ods stream,
            // the tests of other package formats may come first; a second packageOver would then
            // find the stream already read to its end.
            if (!package)
                package = packageOver(input);
            return *package;
        },
        input.displayName());
}

std::unique_ptr<workbook::WorkbookFile> openAsFormat(InputFormat format, InputFile& input,
                                                     std::optional<ZipPackage> package) {
    // The package is this function's own by-value parameter, so the opener can move from it
    // without touching a variable of the caller.
    return readerOf(format).open(input, package);
}

} // namespace pairsheet::server
