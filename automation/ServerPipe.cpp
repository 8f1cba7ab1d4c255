/*
 * Moves bytes and length-prefixed frames over a pipe's descriptors. Reads and writes both loop
 * over partial transfers, waiting in poll before each attempt and checking the same absolute
 * deadline, so the time limit covers the whole transfer and does not restart with each piece.
 * Results come back as Io values; only a bad frame length is thrown. After anything but Done the
 * stream may stand in the middle of a frame.
 */
#include "automation/ServerPipe.h"

#include "automation/Cancellation.h"
#include "automation/WireCodec.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace pairsheet::automation::pipe {

namespace {

// Waits until fd is ready for events; false when the deadline passed first.
bool waitFor(int fd, short events, const Deadline& deadline) {
    for (;;) {
        int timeoutMs = -1;
        if (deadline) {
            // Rounding up keeps a remainder of 0.3 ms from becoming a zero timeout, which would
            // make the loop spin.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            // The cap keeps the value within int; the loop then waits again, so 150 s left becomes
            // polls of 60, 60 and 30 s.
            timeoutMs = static_cast<int>(std::min<long long>(left, 60'000));
        }
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return true; // let the following read or write report the failure
    }
}

// Writing into a pipe whose reader has gone raises SIGPIPE; the caller wants EPIPE instead,
// without changing how the rest of the program treats the signal.
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigset_t pipeSet;
        sigemptyset(&pipeSet);
        sigaddset(&pipeSet, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE already pending belongs to someone else and must survive the destructor.
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSet, &old_);
    }
    ~SigpipeBlock() {
        if (raised_ && !wasPending_) {
            sigset_t pipeSet;
            sigemptyset(&pipeSet);
            sigaddset(&pipeSet, SIGPIPE);
            const timespec zero{0, 0};
            // Takes our own signal while it is still blocked; restoring the mask first would
            // deliver it.
            while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    void noteBrokenPipe() { raised_ = true; }

private:
    sigset_t old_;
    bool wasPending_ = false;
    bool raised_ = false;
};

Io readExact(int fd, char* out, std::size_t size, const Deadline& deadline) {
    while (size > 0) {
        if (!waitFor(fd, POLLIN, deadline))
            return Io::TimedOut;
        const ssize_t n = ::read(fd, out, size);
        if (n > 0) {
            out += n;
            size -= static_cast<std::size_t>(n);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            return Io::Closed;
        }
    }
    return Io::Done;
}

} // namespace

bool isQuit(std::uint32_t target, std::string_view member, InvokeKind kind) {
    return target == wire::kRootHandle && isQuitCall(member, kind);
}

Io writeAll(int fd, std::string_view data, const Deadline& deadline) {
    SigpipeBlock block;
    while (!data.empty()) {
        if (!waitFor(fd, POLLOUT, deadline))
            return Io::TimedOut;
        const ssize_t n = ::write(fd, data.data(), std::min<std::size_t>(data.size(), 1 << 20));
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            if (errno == EPIPE)
                block.noteBrokenPipe();
            return Io::Closed;
        }
    }
    return Io::Done;
}

Io readFrame(int fd, std::string& payload, const Deadline& deadline) {
    char header[wire::kFrameHeaderBytes];
    if (const Io io = readExact(fd, header, sizeof header, deadline); io != Io::Done)
        return io;
    const std::size_t length = wire::frameLength(std::string_view(header, sizeof header));
    payload.clear();
    payload.reserve(length);
    std::size_t filled = 0;
    while (filled < length) {
        // The filled part doubles from 1 MiB: a 5 MiB frame grows to 1, 2, 4, then 5 MiB.
        const std::size_t target =
            std::min(length, filled + std::max<std::size_t>(filled, std::size_t{1} << 20));
        payload.resize(target);
        // On failure payload keeps a partial frame with a zeroed tail, so callers may use it only
        // after Done.
        if (const Io io = readExact(fd, payload.data() + filled, target - filled, deadline);
            io != Io::Done)
            return io;
        filled = target;
    }
    return Io::Done;
}

} // namespace pairsheet::automation::pipe
