// Feeds arbitrary bytes to the .ods reader. Input starting like a zip archive is read as a whole
// package; anything else is parsed as content.xml. Either must deliver sheets within the limits or
// throw WorkbookError.
#include "formats/ods/OdsContentHandler.h"
#include "formats/ods/OdsReader.h"
#include "formats/package/XmlStreamParser.h"
#include "workbook/WorkbookError.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

void checkSheets(const std::vector<pairsheet::workbook::Sheet>& sheets) {
    for (const auto& sheet : sheets)
        if (sheet.lastRow() > pairsheet::workbook::kMaxRows ||
            sheet.lastColumn() > pairsheet::workbook::kMaxColumns)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        if (bytes.substr(0, 2) == "PK") {
            const auto book = pairsheet::formats::ods::readOdsBytes(bytes, "fuzz.ods");
            if (book.sheets.empty() || book.activeSheet >= book.sheets.size())
                std::abort();
            checkSheets(book.sheets);
        } else {
            std::vector<pairsheet::workbook::Sheet> sheets;
            pairsheet::formats::ods::OdsCellStyles styles;
            pairsheet::formats::ods::OdsContentHandler handler(sheets, "fuzz.ods", styles, 0);
            pairsheet::formats::package::XmlStreamParser::parse(bytes, handler, "fuzz.ods",
                                                                "content.xml");
            checkSheets(sheets);
        }
    } catch (const pairsheet::workbook::WorkbookError&) {
    }
    return 0;
}
