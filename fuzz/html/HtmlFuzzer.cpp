// Feeds arbitrary bytes to the HTML reader, and tells the content test about them: it must deliver
// one sheet within the column limit or throw WorkbookError, and the content test must answer for
// any head.
#include "formats/html/HtmlReader.h"
#include "workbook/SheetDump.h"
#include "workbook/WorkbookError.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    pairsheet::formats::html::isHtml(bytes);
    try {
        const auto book = pairsheet::formats::html::readHtmlBytes(bytes, "fuzz.html");
        if (book.sheets.size() != 1 ||
            book.sheets[0].lastColumn() > pairsheet::workbook::kMaxColumns)
            std::abort();
        if (size < 4096)
            pairsheet::workbook::dumpSheet(book.sheets[0]);
    } catch (const pairsheet::workbook::WorkbookError&) {
    }
    return 0;
}
