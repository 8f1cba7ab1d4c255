// Feeds arbitrary bytes to the .xlsb reader: it must either deliver every worksheet within the
// sheet's limits or throw WorkbookError, and never crash, hang or read out of bounds. An input
// whose first byte is odd holds the parts themselves, separated by kSeparator (workbook, its
// relationships, sheet, shared strings, styles): the fuzzer zips them first, so that mutations
// reach the record parser instead of breaking the archive's checksums.
#include "formats/package/ZipPackage.h"
#include "formats/xlsb/XlsbReader.h"
#include "fuzz/support/ZipMembers.h"
#include "workbook/WorkbookError.h"

#include <gsf/gsf.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Binary parts hold every byte value; this run of bytes stands out in a corpus file.
constexpr std::string_view kSeparator = "\n--xlsb-part--\n";

const std::vector<std::string_view> kPartNames = {"xl/workbook.bin", "xl/_rels/workbook.bin.rels",
                                                  "xl/worksheets/sheet1.bin",
                                                  "xl/sharedStrings.bin", "xl/styles.bin"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gsf_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string zipped;
    const std::string_view input =
        pairsheet::fuzz::packageInput(std::string_view(reinterpret_cast<const char*>(data), size),
                                      kSeparator, kPartNames, zipped);
    try {
        const auto file =
            pairsheet::formats::xlsb::openXlsb(pairsheet::formats::package::ZipPackage::openBytes(
                input, "fuzz.xlsb", {16 << 20, 32 << 20}));
        for (std::size_t i = 0; i < file->sheetNames().size(); ++i) {
            const auto sheet = file->readSheet(i);
            if (sheet.lastRow() > pairsheet::workbook::kMaxRows ||
                sheet.lastColumn() > pairsheet::workbook::kMaxColumns)
                std::abort();
        }
    } catch (const pairsheet::workbook::WorkbookError&) {
    }
    return 0;
}
