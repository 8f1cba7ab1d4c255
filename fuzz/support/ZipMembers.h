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

// A fuzzer's input as a package: an input whose first byte is odd holds the parts named in names,
// separated by separator (a missing one is empty), and becomes a package whose root relationship
// names the first part as the office document, kept in storage; any other input is a whole file.
inline std::string_view packageInput(std::string_view input, std::string_view separator,
                                     const std::vector<std::string_view>& names,
                                     std::string& storage) {
    if (input.empty() || !(static_cast<unsigned char>(input[0]) & 1))
        return input;
    const std::string rootRelationships =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"" +
        std::string(names.front()) + "\"/></Relationships>";
    std::vector<std::pair<std::string_view, std::string_view>> members = {
        {"_rels/.rels", rootRelationships}};
    std::string_view parts = input.substr(1);
    for (const std::string_view name : names) {
        const std::size_t end = parts.find(separator);
        members.emplace_back(name, parts.substr(0, end));
        parts = end == std::string_view::npos ? std::string_view()
                                              : parts.substr(end + separator.size());
    }
    storage = zipMembers(members);
    return storage;
}

} // namespace pairsheet::fuzz
