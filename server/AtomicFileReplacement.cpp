#include "server/AtomicFileReplacement.h"

#include "automation/TerminationSignals.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pairsheet::server {

namespace fs = std::filesystem;

namespace {

// As many links as the kernel follows before it reports a loop.
constexpr int kMaxLinks = 40;
constexpr std::string_view kTemporarySuffix = ".pairsheet-XXXXXX";
constexpr std::size_t kMaxNameBytes = 255;

[[noreturn]] void throwSystemError(int error) {
    throw std::system_error(error, std::generic_category());
}

ReplacementTarget::Kind kindOf(mode_t mode) {
    using Kind = ReplacementTarget::Kind;
    if (S_ISREG(mode))
        return Kind::RegularFile;
    if (S_ISDIR(mode))
        return Kind::Folder;
    if (S_ISFIFO(mode))
        return Kind::Fifo;
    if (S_ISSOCK(mode))
        return Kind::Socket;
    return Kind::Device;
}

// Cuts a name to at most bytes, never inside a UTF-8 sequence.
std::string shortened(std::string name, std::size_t bytes) {
    if (name.size() <= bytes)
        return name;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    name.resize(end);
    return name;
}

// The temporary file of the replacement in progress, kept where the signal handler may read it:
// the handler can only use a fixed buffer and async-signal-safe calls.
char pendingTemporary[PATH_MAX];
volatile std::sig_atomic_t hasPendingTemporary = 0;

void removePendingTemporaryAndEnd(int signal) {
    if (hasPendingTemporary)
        ::unlink(pendingTemporary);
    automation::endBySignal(signal);
}

// The same file as at the start: the same resolved name, kind, device and inode.
bool sameTarget(const ReplacementTarget& now, const ReplacementTarget& then) {
    if (now.path != then.path || now.kind != then.kind)
        return false;
    return now.kind == ReplacementTarget::Kind::Missing ||
           (now.status.st_dev == then.status.st_dev && now.status.st_ino == then.status.st_ino);
}

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Closes a descriptor through the seam on every path.
class OpenFile {
public:
    OpenFile(FileSystemCalls& calls, const fs::path& path, int flags)
        : calls_(calls), fd_(calls.open(path.c_str(), flags)) {
        if (fd_ < 0)
            throwSystemError(errno);
    }
    ~OpenFile() { calls_.close(fd_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }

private:
    FileSystemCalls& calls_;
    int fd_;
};

} // namespace

ReplacementTarget AtomicFileReplacement::resolve(const fs::path& fileName) {
    ReplacementTarget target{fileName, fileName};
    for (int links = 0;; ++links) {
        if (target.path.filename().empty())
            throwSystemError(ENOENT);
        if (::lstat(target.path.c_str(), &target.status) != 0) {
            if (errno != ENOENT)
                throwSystemError(errno);
            target.status = {};
            return target;
        }
        if (!S_ISLNK(target.status.st_mode))
            break;
        if (links == kMaxLinks)
            throwSystemError(ELOOP);
        std::error_code error;
        const fs::path next = fs::read_symlink(target.path, error);
        if (error)
            throwSystemError(error.value());
        target.path = next.is_absolute() ? next : target.path.parent_path() / next;
    }
    target.kind = kindOf(target.status.st_mode);
    if (target.kind == ReplacementTarget::Kind::RegularFile &&
        ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno != EACCES)
            throwSystemError(errno);
        target.writable = false;
    }
    return target;
}

AtomicFileReplacement::AtomicFileReplacement(ReplacementTarget target, FileSystemCalls& calls)
    : target_(std::move(target)), calls_(calls) {
    const std::string name =
        shortened("." + target_.path.filename().string(), kMaxNameBytes - kTemporarySuffix.size());
    const std::string pattern =
        (folderOf(target_.path) / (name + std::string(kTemporarySuffix))).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int created = calls_.mkstemp(buffer.data());
    if (created < 0)
        throwSystemError(errno);
    calls_.close(created);
    temporary_ = buffer.data();
    if (buffer.size() <= sizeof pendingTemporary) {
        std::memcpy(pendingTemporary, buffer.data(), buffer.size());
        hasPendingTemporary = 1;
    }
}

AtomicFileReplacement::~AtomicFileReplacement() {
    if (!committed_)
        calls_.unlink(temporary_.c_str());
    hasPendingTemporary = 0;
}

void AtomicFileReplacement::removeTemporaryFileOnTermination() {
    automation::onTerminationSignals(removePendingTemporaryAndEnd);
}

void AtomicFileReplacement::keepOwnerAndPermissions(int fd) {
    if (target_.kind == ReplacementTarget::Kind::Missing) {
        if (calls_.fchmod(fd, newFileMode()) != 0)
            throwSystemError(errno);
        return;
    }
    mode_t mode = target_.status.st_mode & 07777;
    if (calls_.fchown(fd, target_.status.st_uid, target_.status.st_gid) != 0) {
        if (errno != EPERM)
            throwSystemError(errno);
        if (calls_.fchown(fd, static_cast<uid_t>(-1), target_.status.st_gid) != 0) {
            if (errno != EPERM)
                throwSystemError(errno);
            mode = (mode & ~mode_t{070}) | ((mode & 07) << 3);
        }
    }
    // After fchown, which clears the set-user-ID and set-group-ID bits.
    if (calls_.fchmod(fd, mode) != 0)
        throwSystemError(errno);
}

void AtomicFileReplacement::commit(const std::function<void()>& confirm) {
    {
        const OpenFile written(calls_, temporary_, O_RDWR);
        keepOwnerAndPermissions(written.fd());
        if (calls_.fsync(written.fd()) != 0)
            throwSystemError(errno);
    }
    confirm();
    if (!sameTarget(resolve(target_.requested), target_))
        throw TargetChanged();
    if (calls_.rename(temporary_.c_str(), target_.path.c_str()) != 0)
        throwSystemError(errno);
    committed_ = true;
    // The rename itself is made durable by flushing the folder. A folder that cannot be opened for
    // reading (mode 0300) or a file system that cannot flush folders still holds the complete
    // file, so neither fails the save.
    const int folderFd = calls_.open(folderOf(target_.path).c_str(), O_RDONLY | O_DIRECTORY);
    if (folderFd >= 0) {
        calls_.fsync(folderFd);
        calls_.close(folderFd);
    }
}

} // namespace pairsheet::server
