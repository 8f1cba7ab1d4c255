#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pairsheet::formats::package {

// How much a package may inflate to. Counted on the bytes actually inflated, never on the sizes
// the archive claims, so a small archive that expands without end (a zip bomb) is stopped early.
// The defaults leave room for a sheet of a million rows stored as inline texts, which takes
// several hundred MiB of XML; parts are streamed, so the limit bounds time rather than memory.
struct ZipLimits {
    std::uint64_t maxMemberSize = std::uint64_t{4} << 30;
    std::uint64_t maxTotalSize = std::uint64_t{4} << 30;
};

// A zip archive holding the parts of a workbook (.xlsx, .ods), read through libzip. A damaged
// archive is never read as different values: every member is read through the central directory
// and must inflate to the size and CRC-32 the directory gives, and two members
// whose names differ at most in case make the archive ambiguous; all of these are refused.
// Member names are the archive's paths with "/" between folders ("xl/workbook.xml"), also where
// the archive wrote "\" instead. Lookups ignore a leading "/" (relationship targets are often
// written as absolute part names) and fall back to a case-insensitive match, as part names are
// case-insensitive. A member packed by a method libzip cannot inflate is refused with that reason.
// Every failure throws workbook::WorkbookError with a German message naming the display name.
class ZipPackage {
public:
    // Opens a file; the display name in messages is its file name.
    static ZipPackage openFile(const std::filesystem::path& file, ZipLimits limits = {});
    // Opens a file the caller holds open as fd, read from its start through a duplicate that
    // the package keeps; fd stays the caller's.
    static ZipPackage openDescriptor(int fd, const std::string& displayName, ZipLimits limits = {});
    // Opens an archive held in memory (the bytes are copied).
    static ZipPackage openBytes(std::string_view bytes, const std::string& displayName,
                                ZipLimits limits = {});
    // The same, keeping the bytes instead of a copy.
    static ZipPackage openOwnedBytes(std::string bytes, const std::string& displayName,
                                     ZipLimits limits = {});

    ZipPackage(ZipPackage&&) noexcept;
    ZipPackage& operator=(ZipPackage&&) noexcept;
    ~ZipPackage();

    const std::string& displayName() const;
    // The names of all members that hold data (folders are left out), in archive order.
    const std::vector<std::string>& memberNames() const;
    bool contains(std::string_view name) const;

    // The whole inflated content of a member. Throws when it is missing, unreadable, encrypted,
    // does not match its size or CRC-32, or is beyond the limits.
    std::string read(std::string_view name);
    // Hands the inflated content of a member to sink in pieces of at most 64 KiB, so a large
    // part can be parsed without holding it whole. Same failures as read(); whatever sink throws
    // passes through unchanged.
    void readChunks(std::string_view name, const std::function<void(std::string_view)>& sink);

    // Bytes inflated so far across all members, for the total limit.
    std::uint64_t bytesInflated() const;

private:
    struct Impl;
    explicit ZipPackage(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Whether a file's first bytes are those of a zip archive (a local file header).
bool looksLikeZip(std::string_view head);

} // namespace pairsheet::formats::package
