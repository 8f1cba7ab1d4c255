#include "formats/package/ZipPackage.h"

#include "workbook/MessageText.h"
#include "workbook/ReadProgress.h"
#include "workbook/SystemErrorReason.h"
#include "workbook/WorkbookError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>

namespace pairsheet::formats::package {

using workbook::WorkbookError;

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view withoutLeadingSlash(std::string_view name) {
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    return name;
}

std::string sizeText(std::uint64_t bytes) {
    constexpr std::uint64_t mib = 1024 * 1024;
    if (bytes >= mib && bytes % mib == 0)
        return std::to_string(bytes / mib) + " MiB";
    return std::to_string(bytes) + " Bytes";
}

// Closes an archive opened only for reading (nothing is ever written back).
struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileClose {
    void operator()(zip_file_t* member) const { zip_fclose(member); }
};

} // namespace

struct ZipPackage::Impl {
    std::string displayName;
    ZipLimits limits;
    std::string ownedBytes;
    std::unique_ptr<zip_t, ZipDiscard> archive;
    std::vector<std::string> names;
    std::vector<zip_uint64_t> entryOf;
    std::unordered_map<std::string, std::size_t> exactIndex;
    std::unordered_map<std::string, std::size_t> foldedIndex;
    std::uint64_t inflated = 0;
    // The archive's size, and the compressed bytes of the members read to their end, for the
    // progress of a read.
    std::uint64_t archiveBytes = 0;
    std::uint64_t compressedRead = 0;

    [[noreturn]] void fail(const std::string& detail) const {
        throw WorkbookError("Die Datei \"" + displayName + "\" " + detail);
    }

    [[noreturn]] void ambiguous(const std::string& name) const {
        fail("ist beschädigt: der Teil \"" + name +
             "\" kommt mehrfach vor, es ist nicht eindeutig, welcher gilt.");
    }

    // Opens without libzip's comparison of every local header with the central directory
    // (ZIP_CHECKCONS): readers that users rely on do not make it, and libxlsxwriter's zip64 mode
    // writes local headers that need a newer version than their central entries say. Every member
    // is still read through the central directory and checked against its size and CRC-32, and
    // names that occur twice are refused when the members are listed.
    template <typename MakeSource> void openArchive(MakeSource makeSource) {
        zip_error_t error;
        zip_error_init(&error);
        archive.reset(openSource(makeSource, ZIP_RDONLY, &error));
        const int code = zip_error_code_zip(&error);
        const int systemCode = zip_error_code_system(&error);
        zip_error_fini(&error);
        if (archive) {
            listMembers();
            return;
        }
        if (code == ZIP_ER_NOENT)
            throw workbook::readFailure(displayName, ENOENT);
        if (code == ZIP_ER_OPEN || code == ZIP_ER_READ)
            throw workbook::readFailure(displayName, systemCode != 0 ? systemCode : EIO);
        if (code == ZIP_ER_MEMORY)
            throw std::bad_alloc();
        fail("ist kein gültiges Arbeitsmappenpaket.");
    }

    template <typename MakeSource>
    static zip_t* openSource(MakeSource& makeSource, int flags, zip_error_t* error) {
        zip_source_t* source = makeSource(error);
        if (!source)
            return nullptr;
        zip_t* opened = zip_open_from_source(source, flags, error);
        if (!opened)
            zip_source_free(source);
        return opened;
    }

    void openFile(const std::filesystem::path& file, ZipLimits fileLimits) {
        displayName = file.filename().string();
        limits = fileLimits;
        std::error_code ignored; // a file that cannot be inspected fails to open below
        if (std::filesystem::is_directory(file, ignored))
            throw workbook::readFailure(displayName, EISDIR);
        if (std::filesystem::is_regular_file(file, ignored)) {
            const std::uintmax_t size = std::filesystem::file_size(file, ignored);
            if (size == 0)
                fail("ist leer.");
            if (!ignored)
                archiveBytes = size;
        }
        openArchive([&](zip_error_t* error) {
            // A length of -1 takes the file up to its end.
            return zip_source_file_create(file.c_str(), 0, -1, error);
        });
    }

    // Indexes the entries that hold data (folder entries end in "/"). Part names are
    // case-insensitive, so two names that differ only in case are as ambiguous as equal ones.
    void listMembers() {
        const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
            if (!raw)
                fail("ist kein gültiges Arbeitsmappenpaket.");
            // Some Windows tools write "xl\workbook.xml": such names are read as paths with "/".
            // Two names that then meet are as ambiguous as equal ones.
            std::string name(raw);
            std::replace(name.begin(), name.end(), '\\', '/');
            if (name.empty() || name.back() == '/')
                continue;
            if (!foldedIndex.emplace(lowerAscii(name), names.size()).second)
                ambiguous(name);
            exactIndex.emplace(name, names.size());
            entryOf.push_back(static_cast<zip_uint64_t>(i));
            names.push_back(std::move(name));
        }
    }

    std::optional<std::size_t> find(std::string_view name) const {
        const std::string key(withoutLeadingSlash(name));
        if (auto at = exactIndex.find(key); at != exactIndex.end())
            return at->second;
        if (auto at = foldedIndex.find(lowerAscii(key)); at != foldedIndex.end())
            return at->second;
        return std::nullopt;
    }

    void reportRead(double memberCompressedBytes) const {
        workbook::reportBytesRead(
            std::min(archiveBytes,
                     compressedRead + static_cast<std::uint64_t>(memberCompressedBytes)),
            archiveBytes);
    }

    // Inflates a member in pieces. libzip checks the CRC-32 of the whole member against the
    // central directory when the last piece has been read; the size is checked here, so a damaged
    // entry is never read as different values.
    void inflate(std::string_view requested, const std::function<void(std::string_view)>& sink) {
        const std::optional<std::size_t> index = find(requested);
        if (!index)
            fail("ist beschädigt: der Teil \"" + std::string(withoutLeadingSlash(requested)) +
                 "\" fehlt.");
        const std::string& name = names[*index];
        const zip_uint64_t entry = entryOf[*index];
        const auto unreadable = [&] {
            fail("ist beschädigt: der Teil \"" + name + "\" ist unlesbar.");
        };
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), entry, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            unreadable();
        if (stat.encryption_method != ZIP_EM_NONE)
            throw WorkbookError(workbook::passwordProtectedMessage(displayName));
        if ((stat.valid & ZIP_STAT_COMP_METHOD) &&
            !zip_compression_method_supported(stat.comp_method, 0))
            fail("kann nicht gelesen werden: der Teil \"" + name +
                 "\" ist mit einem Verfahren gepackt, das nicht unterstützt wird (Methode " +
                 std::to_string(stat.comp_method) + ").");
        std::unique_ptr<zip_file_t, ZipFileClose> member(zip_fopen_index(archive.get(), entry, 0));
        if (!member)
            unreadable();
        // A member's compressed bytes count as read in step with its inflated ones.
        const double compressedPerByte =
            (stat.valid & ZIP_STAT_COMP_SIZE) && stat.size > 0
                ? static_cast<double>(stat.comp_size) / static_cast<double>(stat.size)
                : 0;
        std::uint64_t memberBytes = 0;
        std::vector<char> buffer(kChunkSize);
        for (;;) {
            // Counted on what is inflated, never on the sizes the archive claims. One byte beyond
            // what the limits allow tells whether the member goes on past them.
            const std::uint64_t allowed =
                std::min(limits.maxMemberSize - memberBytes, limits.maxTotalSize - inflated);
            const zip_int64_t got = zip_fread(member.get(), buffer.data(),
                                              std::min<std::uint64_t>(buffer.size(), allowed + 1));
            if (got < 0) {
                if (zip_error_code_zip(zip_file_get_error(member.get())) == ZIP_ER_CRC)
                    fail("ist beschädigt: die Prüfsumme des Teils \"" + name + "\" stimmt nicht.");
                unreadable();
            }
            if (got == 0)
                break;
            const auto chunk = static_cast<std::uint64_t>(got);
            if (chunk > limits.maxMemberSize - memberBytes)
                fail("wird nicht geöffnet: der Teil \"" + name + "\" wäre entpackt größer als " +
                     sizeText(limits.maxMemberSize) + ".");
            if (chunk > allowed)
                fail("wird nicht geöffnet: sie wäre entpackt größer als " +
                     sizeText(limits.maxTotalSize) + ".");
            memberBytes += chunk;
            inflated += chunk;
            sink(std::string_view(buffer.data(), static_cast<std::size_t>(chunk)));
            reportRead(compressedPerByte * static_cast<double>(memberBytes));
        }
        compressedRead +=
            static_cast<std::uint64_t>(compressedPerByte * static_cast<double>(stat.size));
        if (memberBytes != stat.size)
            fail("ist beschädigt: der Teil \"" + name + "\" ist " + std::to_string(memberBytes) +
                 " Bytes lang, das Inhaltsverzeichnis nennt " + std::to_string(stat.size) +
                 " Bytes.");
    }
};

ZipPackage::ZipPackage(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ZipPackage::ZipPackage(ZipPackage&&) noexcept = default;
ZipPackage& ZipPackage::operator=(ZipPackage&&) noexcept = default;
ZipPackage::~ZipPackage() = default;

ZipPackage ZipPackage::openFile(const std::filesystem::path& file, ZipLimits limits) {
    auto impl = std::make_unique<Impl>();
    impl->openFile(file, limits);
    return ZipPackage(std::move(impl));
}

ZipPackage ZipPackage::openDescriptor(int fd, const std::string& displayName, ZipLimits limits) {
    auto impl = std::make_unique<Impl>();
    impl->displayName = displayName;
    impl->limits = limits;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw workbook::readFailure(displayName, errno);
    if (S_ISDIR(info.st_mode))
        throw workbook::readFailure(displayName, EISDIR);
    if (S_ISREG(info.st_mode)) {
        if (info.st_size == 0)
            impl->fail("ist leer.");
        impl->archiveBytes = static_cast<std::uint64_t>(info.st_size);
    }
    impl->openArchive([&](zip_error_t* error) -> zip_source_t* {
        // libzip reads its own duplicate, which it closes with the archive.
        const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        FILE* stream = own >= 0 ? ::fdopen(own, "rb") : nullptr;
        if (stream == nullptr) {
            zip_error_set(error, ZIP_ER_OPEN, errno);
            if (own >= 0)
                ::close(own);
            return nullptr;
        }
        // A length of -1 takes the file up to its end.
        zip_source_t* source = zip_source_filep_create(stream, 0, -1, error);
        if (!source)
            std::fclose(stream);
        return source;
    });
    return ZipPackage(std::move(impl));
}

ZipPackage ZipPackage::openBytes(std::string_view bytes, const std::string& displayName,
                                 ZipLimits limits) {
    return openOwnedBytes(std::string(bytes), displayName, limits);
}

ZipPackage ZipPackage::openOwnedBytes(std::string bytes, const std::string& displayName,
                                      ZipLimits limits) {
    auto impl = std::make_unique<Impl>();
    impl->displayName = displayName;
    impl->limits = limits;
    if (bytes.empty())
        impl->fail("ist leer.");
    impl->ownedBytes = std::move(bytes);
    impl->archiveBytes = impl->ownedBytes.size();
    impl->openArchive([&](zip_error_t* error) {
        return zip_source_buffer_create(impl->ownedBytes.data(), impl->ownedBytes.size(), 0, error);
    });
    return ZipPackage(std::move(impl));
}

const std::string& ZipPackage::displayName() const {
    return impl_->displayName;
}

const std::vector<std::string>& ZipPackage::memberNames() const {
    return impl_->names;
}

bool ZipPackage::contains(std::string_view name) const {
    return impl_->find(name).has_value();
}

std::string ZipPackage::read(std::string_view name) {
    std::string content;
    impl_->inflate(name, [&](std::string_view chunk) { content.append(chunk); });
    return content;
}

void ZipPackage::readChunks(std::string_view name,
                            const std::function<void(std::string_view)>& sink) {
    impl_->inflate(name, sink);
}

std::uint64_t ZipPackage::bytesInflated() const {
    return impl_->inflated;
}

bool looksLikeZip(std::string_view head) {
    return head.substr(0, 4) == std::string_view("PK\x03\x04", 4);
}

} // namespace pairsheet::formats::package
