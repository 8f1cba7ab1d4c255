// Feeds arbitrary bytes to the .xls reader: it must either deliver a workbook or throw
// WorkbookError, and never crash, hang or read out of bounds. An input whose first byte is odd is
// a bare workbook stream: the fuzzer puts the rest into an OLE2 container first, so that mutations
// reach the record parser without having to keep a container intact.
#include "formats/xls/XlsReader.h"
#include "workbook/WorkbookError.h"

#include <gsf/gsf.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string inOle2Container(std::string_view stream) {
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* container = gsf_outfile_msole_new(memory);
    GsfOutput* workbook = gsf_outfile_new_child(container, "Workbook", FALSE);
    gsf_output_write(workbook, stream.size(), reinterpret_cast<const guint8*>(stream.data()));
    gsf_output_close(workbook);
    g_object_unref(workbook);
    gsf_output_close(GSF_OUTPUT(container));
    g_object_unref(container);
    const std::string bytes(
        reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
        static_cast<std::size_t>(gsf_output_size(memory)));
    g_object_unref(memory);
    return bytes;
}

} // namespace

// libgsf 1.14.50 leaks a directory entry or two when it refuses a container whose directory
// entries refer to each other: a few hundred bytes per such file, not in this code. The fast
// unwinder stops in GLib's allocator, so the suppression names GLib, which only libgsf uses here.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gsf_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string wrapped;
    if (!input.empty() && (data[0] & 1)) {
        wrapped = inOle2Container(input.substr(1));
        input = wrapped;
    }
    try {
        pairsheet::formats::xls::readXlsBytes(input, "fuzz.xls");
    } catch (const pairsheet::workbook::WorkbookError&) {
    }
    return 0;
}
