#include "formats/xls/Ole2DirectoryCheck.h"

#include "workbook/WorkbookError.h"

#include <gsf/gsf.h>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace pairsheet::formats::xls {

namespace {

constexpr std::uint32_t kMaxDepth = 1024;
constexpr std::string_view kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderFatEntries = 109;
constexpr std::size_t kEntrySize = 128;
// Sector numbers from this one up mark the end of a chain or unused sectors.
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFFA;

std::uint32_t u32At(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

class DirectoryReader {
public:
    explicit DirectoryReader(GsfInput* input) : input_(input) {}

    // The directory stream, or nothing when the header is not one libgsf would read.
    std::string read() {
        std::string header;
        if (!readAt(0, kHeaderSize, header) || !header.starts_with(kSignature))
            return {};
        const unsigned shift = static_cast<unsigned char>(header[0x1E]);
        if (shift < 7 || shift > 16)
            return {};
        sectorSize_ = std::size_t{1} << shift;
        sectorCount_ = static_cast<std::uint64_t>(gsf_input_size(input_)) / sectorSize_;
        readFat(header);
        std::string directory;
        std::uint64_t steps = 0;
        for (std::uint32_t sector = u32At(header, 0x30);
             sector < fat_.size() && steps++ < sectorCount_; sector = fat_[sector]) {
            std::string bytes;
            if (!readSector(sector, bytes))
                break;
            directory += bytes;
        }
        return directory;
    }

private:
    bool readAt(std::uint64_t offset, std::size_t size, std::string& out) const {
        out.assign(size, '\0');
        return gsf_input_seek(input_, static_cast<gsf_off_t>(offset), G_SEEK_SET) == FALSE &&
               gsf_input_read(input_, size, reinterpret_cast<guint8*>(out.data())) != nullptr;
    }

    bool readSector(std::uint32_t sector, std::string& out) const {
        return sector < sectorCount_ &&
               readAt((std::uint64_t{sector} + 1) * sectorSize_, sectorSize_, out);
    }

    // The allocation table: the first 109 of its sectors are listed in the header, the rest in
    // a chain of further list sectors.
    void readFat(const std::string& header) {
        std::vector<std::uint32_t> fatSectors;
        const std::uint32_t fatCount = u32At(header, 0x2C);
        for (std::size_t i = 0; i < kHeaderFatEntries && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32At(header, 0x4C + 4 * i));
        const std::size_t perSector = sectorSize_ / 4;
        std::string bytes;
        std::uint64_t steps = 0;
        for (std::uint32_t sector = u32At(header, 0x44);
             sector <= kLastRegularSector && fatSectors.size() < fatCount &&
             steps++ < sectorCount_ && readSector(sector, bytes);
             sector = u32At(bytes, sectorSize_ - 4))
            for (std::size_t i = 0; i + 1 < perSector && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(u32At(bytes, 4 * i));
        for (std::uint32_t sector : fatSectors) {
            if (fat_.size() >= sectorCount_ || !readSector(sector, bytes))
                break;
            for (std::size_t i = 0; i < perSector; ++i)
                fat_.push_back(u32At(bytes, 4 * i));
        }
    }

    GsfInput* input_;
    std::size_t sectorSize_ = 0;
    std::uint64_t sectorCount_ = 0;
    std::vector<std::uint32_t> fat_;
};

} // namespace

void checkOle2DirectoryDepth(GsfInput* input, const std::string& fileName) {
    const std::string directory = DirectoryReader(input).read();
    const std::size_t entries = directory.size() / kEntrySize;
    std::vector<bool> seen(entries);
    // Each entry links to its left and right siblings and to its first child (at 0x44, 0x48 and
    // 0x4C), all as deep as libgsf's recursion goes.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pending{{0, 1}};
    while (!pending.empty()) {
        const auto [entry, depth] = pending.back();
        pending.pop_back();
        if (entry >= entries || seen[entry])
            continue;
        if (depth > kMaxDepth)
            throw workbook::WorkbookError("Die Datei \"" + fileName +
                                          "\" ist beschädigt: der Dateicontainer ist unlesbar.");
        seen[entry] = true;
        for (std::size_t link : {0x44, 0x48, 0x4C})
            pending.emplace_back(u32At(directory, entry * kEntrySize + link), depth + 1);
    }
}

} // namespace pairsheet::formats::xls
