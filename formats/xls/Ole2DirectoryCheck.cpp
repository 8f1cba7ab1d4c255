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
// Fields of a directory entry, and its types that libgsf reads.
constexpr std::size_t kTypeAt = 0x42;
constexpr std::size_t kLeftAt = 0x44;
constexpr std::size_t kRightAt = 0x48;
constexpr std::size_t kChildAt = 0x4C;
constexpr std::size_t kSizeAt = 0x78;
constexpr unsigned char kStorage = 1;
constexpr unsigned char kStream = 2;
constexpr unsigned char kRoot = 5;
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
    const auto fileSize = static_cast<std::uint64_t>(gsf_input_size(input));
    std::vector<bool> seen(entries);
    // The same depth-first walk as libgsf's recursion, in the same order, so that every entry
    // gets the depth libgsf reaches it at: an entry is marked as seen before its links are
    // followed, then come its left sibling, its right sibling and, for a folder only, its first
    // child. An entry of an unknown type, or a stream larger than the file, ends the walk there.
    // The root and the entries linked to it as siblings have no folder above them and count as
    // folders whatever their type.
    struct Pending {
        std::uint32_t entry;
        std::uint32_t depth;
        bool topLevel;
    };
    std::vector<Pending> pending{{0, 1, true}};
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        if (next.entry >= entries || seen[next.entry])
            continue;
        if (next.depth > kMaxDepth)
            throw workbook::WorkbookError("Die Datei \"" + fileName +
                                          "\" ist beschädigt: der Dateicontainer ist unlesbar.");
        seen[next.entry] = true;
        const std::string_view fields =
            std::string_view(directory).substr(next.entry * kEntrySize, kEntrySize);
        const auto type = static_cast<unsigned char>(fields[kTypeAt]);
        if (type != kStorage && type != kStream && type != kRoot)
            continue;
        const bool isStream = type == kStream && !next.topLevel;
        if (isStream && u32At(fields, kSizeAt) > fileSize)
            continue;
        if (!isStream)
            pending.push_back({u32At(fields, kChildAt), next.depth + 1, false});
        pending.push_back({u32At(fields, kRightAt), next.depth + 1, next.topLevel});
        pending.push_back({u32At(fields, kLeftAt), next.depth + 1, next.topLevel});
    }
}

} // namespace pairsheet::formats::xls
