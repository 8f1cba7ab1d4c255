// Feeds arbitrary bytes to the XML spreadsheet 2003 reader, and tells the content test about them:
// the reader must deliver worksheets within the limits, with an active one among them, or throw
// WorkbookError.
#include "formats/xml2003/Xml2003Reader.h"
#include "workbook/WorkbookError.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    pairsheet::formats::xml2003::isXml2003(bytes);
    try {
        const auto book = pairsheet::formats::xml2003::readXml2003Bytes(bytes, "fuzz.xml");
        if (book.sheets.empty() || book.activeSheet >= book.sheets.size())
            std::abort();
        for (const auto& sheet : book.sheets)
            if (sheet.lastRow() > pairsheet::workbook::kMaxRows ||
                sheet.lastColumn() > pairsheet::workbook::kMaxColumns)
                std::abort();
    } catch (const pairsheet::workbook::WorkbookError&) {
    }
    return 0;
}
