#pragma once

#include "formats/xls/BiffWriter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pairsheet::formats::xls {

// Writes the shared string table (SST) of a BIFF8 workbook as cells arrive: each distinct text is
// stored once, records are split into CONTINUE records at 8,224 bytes, a text running on into the
// next record is split between characters and the option byte is written again there. Also writes
// the EXTSST index that points into the table.
class SstWriter {
public:
    // Starts the SST record at the end of `out`, which must hold the workbook stream from offset 0.
    explicit SstWriter(BiffWriter& out);

    // The index of the text in the table, adding it on first use. `utf16` is its UTF-16 form.
    std::uint32_t add(std::string_view utf8, const std::u16string& utf16);
    // The index of a text already added; nullopt for a text never added.
    std::optional<std::uint32_t> indexOf(std::string_view utf8) const;
    // Closes the table after totalReferences cells used it, then writes EXTSST.
    void finish(std::uint32_t totalReferences);

private:
    void writeText(const std::u16string& utf16);
    void startContinue();

    BiffWriter& out_;
    std::size_t sstStart_;
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> indices_;
    // Stream position and offset inside its record of every eighth text, for EXTSST.
    std::vector<std::pair<std::uint32_t, std::uint16_t>> marks_;
};

} // namespace pairsheet::formats::xls
