// Feeds arbitrary bytes to the .xlsx reader: it must either deliver a workbook or throw
// WorkbookError, and never crash, hang or read out of bounds. An input whose first byte is odd
// holds the XML parts themselves, separated by NUL bytes (workbook, its relationships, sheet,
// shared strings, styles): the fuzzer zips them first, so that mutations reach the XML handlers
// instead of breaking the archive's checksums.
#include "formats/xlsx/XlsxReader.h"
#include "fuzz/support/ZipMembers.h"
#include "workbook/WorkbookError.h"

#include <gsf/gsf.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::vector<std::string_view> kPartNames = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                                  "xl/worksheets/sheet1.xml",
                                                  "xl/sharedStrings.xml", "xl/styles.xml"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gsf_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string zipped;
    const std::string_view input =
        pairsheet::fuzz::packageInput(std::string_view(reinterpret_cast<const char*>(data), size),
                                      std::string_view("\0", 1), kPartNames, zipped);
    try {
        pairsheet::formats::xlsx::readXlsxBytes(input, "fuzz.xlsx", {16 << 20, 32 << 20});
    } catch (const pairsheet::workbook::WorkbookError&) {
    }
    return 0;
}
