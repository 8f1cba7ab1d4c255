// Feeds arbitrary bytes to the .xlsx reader: it must either deliver a workbook or throw
// WorkbookError, and never crash, hang or read out of bounds. An input whose first byte is odd
// holds the XML parts themselves, separated by NUL bytes (workbook, its relationships, sheet,
// shared strings, styles): the fuzzer zips them first, so that mutations reach the XML handlers
// instead of breaking the archive's checksums.
#include "formats/xlsx/XlsxReader.h"
#include "workbook/WorkbookError.h"

#include <gsf/gsf-outfile-zip.h>
#include <gsf/gsf.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::array<const char*, 5> kPartNames = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                                   "xl/worksheets/sheet1.xml",
                                                   "xl/sharedStrings.xml", "xl/styles.xml"};

constexpr const char* kRootRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";

void addMember(GsfOutfile* zip, const std::string& name, std::string_view content) {
    GsfOutfile* folder = zip;
    std::string_view rest = name;
    std::array<GsfOutput*, 4> opened{};
    std::size_t depth = 0;
    for (std::size_t slash; (slash = rest.find('/')) != std::string_view::npos;) {
        GsfOutput* child =
            gsf_outfile_new_child(folder, std::string(rest.substr(0, slash)).c_str(), TRUE);
        opened[depth++] = child;
        folder = GSF_OUTFILE(child);
        rest.remove_prefix(slash + 1);
    }
    // Stored, not deflated: compressing every input would take most of the fuzzer's time.
    GsfOutput* file = gsf_outfile_new_child_full(folder, std::string(rest).c_str(), FALSE,
                                                 "compression-level", GSF_ZIP_STORED, nullptr);
    gsf_output_write(file, content.size(), reinterpret_cast<const guint8*>(content.data()));
    gsf_output_close(file);
    g_object_unref(file);
    while (depth > 0) {
        GsfOutput* child = opened[--depth];
        gsf_output_close(child);
        g_object_unref(child);
    }
}

std::string zippedParts(std::string_view parts) {
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* zip = gsf_outfile_zip_new(memory, nullptr);
    addMember(zip, "_rels/.rels", kRootRelationships);
    for (const char* name : kPartNames) {
        const std::size_t end = parts.find('\0');
        addMember(zip, name, parts.substr(0, end));
        parts = end == std::string_view::npos ? std::string_view() : parts.substr(end + 1);
    }
    gsf_output_close(GSF_OUTPUT(zip));
    g_object_unref(zip);
    const std::string bytes(
        reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
        static_cast<std::size_t>(gsf_output_size(memory)));
    g_object_unref(memory);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gsf_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string zipped;
    if (!input.empty() && (data[0] & 1)) {
        zipped = zippedParts(input.substr(1));
        input = zipped;
    }
    try {
        pairsheet::formats::xlsx::readXlsxBytes(input, "fuzz.xlsx", {16 << 20, 32 << 20});
    } catch (const pairsheet::workbook::WorkbookError&) {
    }
    return 0;
}
