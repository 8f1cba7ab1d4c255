#include "ZipPackage.h"

#include "GsfSupport.h"

#include "WorkbookError.h"

#include <gsf/gsf.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace pairsheet::format_package {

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

} // namespace

struct ZipPackage::Impl {
    std::string displayName;
    ZipLimits limits;
    std::string ownedBytes;
    GsfPtr<GsfInput> source;
    GsfPtr<GsfInfile> archive;
    std::vector<std::string> names;
    std::unordered_map<std::string, std::size_t> exactIndex;
    std::unordered_map<std::string, std::size_t> foldedIndex;
    std::uint64_t inflated = 0;

    [[noreturn]] void fail(const std::string& detail) const {
        throw WorkbookError("Die Datei \"" + displayName + "\" " + detail);
    }

    void openArchive() {
        if (gsf_input_size(source.get()) == 0)
            fail("ist leer.");
        GError* rawError = nullptr;
        archive.reset(gsf_infile_zip_new(source.get(), &rawError));
        GErrorPtr error(rawError);
        if (!archive)
            fail("ist kein gültiges Arbeitsmappenpaket.");
        listMembers();
    }

    // Walks the folder tree with an explicit stack: a hostile archive may nest names deeply.
    void listMembers() {
        struct Folder {
            GsfPtr<GsfInfile> infile;
            std::string prefix;
        };
        std::vector<Folder> pending;
        g_object_ref(archive.get());
        pending.push_back({GsfPtr<GsfInfile>(archive.get()), {}});
        while (!pending.empty()) {
            Folder folder = std::move(pending.back());
            pending.pop_back();
            const int count = gsf_infile_num_children(folder.infile.get());
            for (int i = 0; i < count; ++i) {
                const char* childName = gsf_infile_name_by_index(folder.infile.get(), i);
                if (!childName)
                    continue;
                std::string full = folder.prefix + childName;
                GsfPtr<GsfInput> child(gsf_infile_child_by_index(folder.infile.get(), i));
                if (!child)
                    continue;
                if (GSF_IS_INFILE(child.get()) &&
                    gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) {
                    pending.push_back({GsfPtr<GsfInfile>(GSF_INFILE(child.release())), full + "/"});
                    continue;
                }
                exactIndex.emplace(full, names.size());
                foldedIndex.emplace(lowerAscii(full), names.size());
                names.push_back(std::move(full));
            }
        }
    }

    const std::string* find(std::string_view name) const {
        const std::string key(withoutLeadingSlash(name));
        if (auto at = exactIndex.find(key); at != exactIndex.end())
            return &names[at->second];
        if (auto at = foldedIndex.find(lowerAscii(key)); at != foldedIndex.end())
            return &names[at->second];
        return nullptr;
    }

    GsfPtr<GsfInput> openMember(std::string_view requested) const {
        const std::string* name = find(requested);
        if (!name)
            fail("ist beschädigt: der Teil \"" + std::string(withoutLeadingSlash(requested)) +
                 "\" fehlt.");
        GsfPtr<GsfInput> current;
        std::size_t start = 0;
        while (true) {
            const std::size_t slash = name->find('/', start);
            const std::string part = name->substr(start, slash - start);
            GsfInfile* folder = current ? GSF_INFILE(current.get()) : archive.get();
            GsfPtr<GsfInput> next(gsf_infile_child_by_name(folder, part.c_str()));
            if (!next || (slash != std::string::npos && !GSF_IS_INFILE(next.get())))
                fail("ist beschädigt: der Teil \"" + *name + "\" ist unlesbar.");
            current = std::move(next);
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        return current;
    }

    void inflate(std::string_view requested, const std::function<void(std::string_view)>& sink) {
        GsfPtr<GsfInput> member = openMember(requested);
        const std::string name(withoutLeadingSlash(requested));
        std::uint64_t memberBytes = 0;
        guint8 buffer[kChunkSize];
        while (gsf_input_remaining(member.get()) > 0) {
            const std::size_t chunk = static_cast<std::size_t>(
                std::min<gsf_off_t>(gsf_input_remaining(member.get()), kChunkSize));
            // Checked before inflating, so a bomb never gets past the limit.
            if (memberBytes + chunk > limits.maxMemberSize)
                fail("wird nicht geöffnet: der Teil \"" + name + "\" wäre entpackt größer als " +
                     sizeText(limits.maxMemberSize) + ".");
            if (inflated + chunk > limits.maxTotalSize)
                fail("wird nicht geöffnet: sie wäre entpackt größer als " +
                     sizeText(limits.maxTotalSize) + ".");
            if (!gsf_input_read(member.get(), chunk, buffer))
                fail("ist beschädigt: der Teil \"" + name + "\" ist unlesbar.");
            memberBytes += chunk;
            inflated += chunk;
            sink(std::string_view(reinterpret_cast<const char*>(buffer), chunk));
        }
    }
};

ZipPackage::ZipPackage(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ZipPackage::ZipPackage(ZipPackage&&) noexcept = default;
ZipPackage& ZipPackage::operator=(ZipPackage&&) noexcept = default;
ZipPackage::~ZipPackage() = default;

ZipPackage ZipPackage::openFile(const std::filesystem::path& file, ZipLimits limits) {
    initGsf();
    auto impl = std::make_unique<Impl>();
    impl->displayName = file.filename().string();
    impl->limits = limits;
    GError* rawError = nullptr;
    impl->source.reset(gsf_input_stdio_new(file.c_str(), &rawError));
    GErrorPtr error(rawError);
    if (!impl->source) {
        std::string reason = "Sie ist nicht lesbar.";
        std::error_code ignored;
        if (std::filesystem::is_directory(file, ignored))
            reason = "Es ist ein Ordner.";
        else if (error && error->domain == G_FILE_ERROR && error->code == G_FILE_ERROR_NOENT)
            reason = "Sie ist nicht vorhanden.";
        else if (error && error->domain == G_FILE_ERROR &&
                 (error->code == G_FILE_ERROR_ACCES || error->code == G_FILE_ERROR_PERM))
            reason = "Der Zugriff wurde verweigert.";
        impl->fail("kann nicht geöffnet werden. " + reason);
    }
    impl->openArchive();
    return ZipPackage(std::move(impl));
}

ZipPackage ZipPackage::openBytes(std::string_view bytes, const std::string& displayName,
                                 ZipLimits limits) {
    initGsf();
    auto impl = std::make_unique<Impl>();
    impl->displayName = displayName;
    impl->limits = limits;
    if (bytes.empty())
        impl->fail("ist leer.");
    impl->ownedBytes.assign(bytes);
    impl->source.reset(
        gsf_input_memory_new(reinterpret_cast<const guint8*>(impl->ownedBytes.data()),
                             static_cast<gsf_off_t>(impl->ownedBytes.size()), FALSE));
    if (!impl->source)
        impl->fail("ist kein gültiges Arbeitsmappenpaket.");
    impl->openArchive();
    return ZipPackage(std::move(impl));
}

const std::string& ZipPackage::displayName() const {
    return impl_->displayName;
}

const std::vector<std::string>& ZipPackage::memberNames() const {
    return impl_->names;
}

bool ZipPackage::contains(std::string_view name) const {
    return impl_->find(name) != nullptr;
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

} // namespace pairsheet::format_package
