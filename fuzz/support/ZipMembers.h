// A zip archive made in memory from named members, for fuzzers that mutate the parts of a package
// rather than the archive, whose checksums a mutation would break. Header only: each fuzzer is one
// program over the reader it feeds.
#pragma once

#include <gsf/gsf-outfile-zip.h>
#include <gsf/gsf.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pairsheet::fuzz {

inline void addZipMember(GsfOutfile* zip, std::string_view name, std::string_view content) {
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

// The archive's bytes: each member by its name ("xl/workbook.xml"), at most four folders deep.
inline std::string
zipMembers(const std::vector<std::pair<std::string_view, std::string_view>>& members) {
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* zip = gsf_outfile_zip_new(memory, nullptr);
    for (const auto& [name, content] : members)
        addZipMember(zip, name, content);
    gsf_output_close(GSF_OUTPUT(zip));
    g_object_unref(zip);
    const std::string bytes(
        reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
        static_cast<std::size_t>(gsf_output_size(memory)));
    g_object_unref(memory);
    return bytes;
}

// The members named in order from pieces of parts separated by separator; missing pieces are
// empty members.
inline std::string zipParts(std::string_view parts, std::string_view separator,
                            const std::vector<std::string_view>& names,
                            std::vector<std::pair<std::string_view, std::string_view>> fixed) {
    for (const std::string_view name : names) {
        const std::size_t end = parts.find(separator);
        fixed.emplace_back(name, parts.substr(0, end));
        parts = end == std::string_view::npos ? std::string_view()
                                              : parts.substr(end + separator.size());
    }
    return zipMembers(fixed);
}

} // namespace pairsheet::fuzz
