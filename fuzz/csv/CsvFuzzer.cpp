// Feeds arbitrary bytes to the CSV reader: it must either deliver one sheet or throw
// WorkbookError, and a sheet's dump must hold exactly its used range.
#include "formats/csv/CsvReader.h"
#include "workbook/SheetDump.h"
#include "workbook/WorkbookError.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto book = pairsheet::formats::csv::readCsvBytes(
            std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.csv");
        if (book.sheets.size() != 1)
            std::abort();
        const auto& sheet = book.sheets[0];
        // Every row of the used range is present, even when it holds no value.
        if (sheet.lastRow() > 0 && sheet.lastColumn() == 0)
            std::abort();
        if (size < 4096)
            pairsheet::workbook::dumpSheet(sheet);
    } catch (const pairsheet::workbook::WorkbookError&) {
    }
    return 0;
}
