#include "server/InputFile.h"

#include "automation/Cancellation.h"
#include "automation/RemoteServer.h"
#include "workbook/ReadWithinMemory.h"
#include "workbook/SystemErrorReason.h"
#include "workbook/WorkbookError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pairsheet::server {

namespace fs = std::filesystem;
using workbook::WorkbookError;

namespace {

// How much a stream's read takes at a time after its first bytes.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

std::map<std::string, int>& handedInputs() {
    static std::map<std::string, int> inputs;
    return inputs;
}

// Waits until fd has data or has reached its end, or the program asks to give up the call. The
// stop signal gets through only while ppoll waits, so a request that arrives between the check
// and the wait still ends the wait.
void waitForData(int fd, const std::string& name) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, automation::kStopCallSignal);
    struct RestoredMask {
        sigset_t mask;
        ~RestoredMask() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } waiting{};
    pthread_sigmask(SIG_BLOCK, &stop, &waiting.mask);
    for (;;) {
        if (automation::callStopRequested())
            throw automation::OperationCancelled();
        pollfd wanted{fd, POLLIN, 0};
        const int ready = ::ppoll(&wanted, 1, nullptr, &waiting.mask);
        if (ready > 0)
            return;
        if (ready < 0 && errno != EINTR)
            throw workbook::readFailure(name, errno);
    }
}

// Whether fd is one of the pipes this server speaks with the program over, as the name
// "/dev/fd/3" opens in the server: never a file of the user's.
bool isServerPipe(const struct stat& info) {
    if (!S_ISFIFO(info.st_mode))
        return false;
    for (const int own : {automation::kServerRequestFd, automation::kServerReplyFd}) {
        struct stat pipe {};
        if (::fstat(own, &pipe) == 0 && pipe.st_dev == info.st_dev && pipe.st_ino == info.st_ino)
            return true;
    }
    return false;
}

} // namespace

void handOverInput(const std::string& name, int fd) {
    handedInputs()[name] = fd;
}

InputFile::InputFile(const std::string& fileName)
    : displayName_(fs::path(fileName).filename().string()) {
    const auto handed = handedInputs().find(fileName);
    if (handed != handedInputs().end()) {
        fd_ = ::fcntl(handed->second, F_DUPFD_CLOEXEC, 0);
    } else {
        std::error_code error;
        const auto status = fs::status(fileName, error);
        if (fileName.empty() || status.type() == fs::file_type::not_found)
            throw WorkbookError("Die Datei \"" + fileName + "\" wurde nicht gefunden");
        if (status.type() == fs::file_type::directory)
            throw WorkbookError("\"" + fileName + "\" ist ein Ordner und keine Arbeitsmappe");
        if (status.type() == fs::file_type::socket)
            throw WorkbookError("Die Datei \"" + displayName_ +
                                "\" kann nicht geöffnet werden. Sie ist ein Socket, über den "
                                "Programme Daten austauschen, und keine Datei.");
        // A named pipe is opened without waiting for its writer: the wait for data can be given
        // up, an open cannot.
        fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd_ >= 0)
            ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    }
    // Named as given, as the user chose it.
    if (fd_ < 0)
        throw workbook::readFailure(fileName, errno);
    try {
        struct stat info {};
        if (::fstat(fd_, &info) != 0)
            throw workbook::readFailure(displayName_, errno);
        if (S_ISDIR(info.st_mode))
            throw workbook::readFailure(displayName_, EISDIR);
        if (handed == handedInputs().end() && isServerPipe(info))
            throw WorkbookError("Die Datei \"" + fileName + "\" wurde nicht gefunden");
        // A size of 0 may still come with content, as files under /proc do.
        stream_ = !S_ISREG(info.st_mode) || info.st_size == 0;
        if (stream_) {
            while (head_.size() < kHeadBytes && readPiece(head_, kHeadBytes - head_.size())) {
            }
            return;
        }
        head_.resize(std::min<std::uint64_t>(kHeadBytes, static_cast<std::uint64_t>(info.st_size)));
        std::size_t done = 0;
        while (done < head_.size()) {
            const ssize_t got =
                ::pread(fd_, head_.data() + done, head_.size() - done, static_cast<off_t>(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw workbook::readFailure(displayName_, errno);
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        head_.resize(done);
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

InputFile::~InputFile() {
    ::close(fd_);
}

bool InputFile::readPiece(std::string& buffer, std::size_t most) {
    for (;;) {
        waitForData(fd_, displayName_);
        const std::size_t at = buffer.size();
        buffer.resize(at + most);
        const ssize_t got = ::read(fd_, buffer.data() + at, most);
        buffer.resize(at + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got == 0)
            ended_ = true;
        if (got >= 0)
            return got > 0;
        if (errno != EINTR && errno != EAGAIN)
            throw workbook::readFailure(displayName_, errno);
    }
}

std::string InputFile::readToEnd(const std::function<void(std::string_view)>& onPiece) {
    return workbook::readWithinMemory(displayName_, [&] {
        std::string bytes = std::move(head_);
        while (!ended_) {
            const std::size_t before = bytes.size();
            if (!readPiece(bytes, kPieceBytes))
                break;
            onPiece(std::string_view(bytes).substr(before));
        }
        return bytes;
    });
}

std::string InputFile::readWhole() {
    // The first bytes of a regular file were read in place; the rest follows them.
    if (!stream_ && ::lseek(fd_, static_cast<off_t>(head_.size()), SEEK_SET) < 0)
        throw workbook::readFailure(displayName_, errno);
    return readToEnd([](std::string_view) {});
}

} // namespace pairsheet::server
