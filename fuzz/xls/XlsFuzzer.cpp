// Feeds arbitrary bytes to the .xls reader: it must either deliver a workbook or throw
// WorkbookError, and never crash, hang or read out of bounds.
#include "WorkbookError.h"
#include "XlsReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        pairsheet::format_xls::readXlsBytes(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xls");
    } catch (const pairsheet::workbook::WorkbookError&) {
    }
    return 0;
}
