#include "automation/RemoteServer.h"

#include "automation/CallProgress.h"
#include "automation/Cancellation.h"
#include "automation/ServerPipe.h"
#include "automation/TerminationSignals.h"
#include "automation/WireCodec.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

// The program's side of a server process: starting it under its limits, the connection that
// carries each call over the pipes and ends the process, and the proxies of its objects.

namespace pairsheet::automation {

namespace {

using namespace pipe;

class RemoteObject;

// The server processes not yet reaped, where a signal handler may read them: a fixed table of
// lock-free slots, 0 for a free one. A server beyond the table is only not ended by the handler.
constexpr std::size_t kServerSlots = 64;
std::atomic<pid_t> runningServers[kServerSlots];
static_assert(std::atomic<pid_t>::is_always_lock_free);

void addRunningServer(pid_t pid) {
    for (std::atomic<pid_t>& slot : runningServers) {
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, pid))
            return;
    }
}

void removeRunningServer(pid_t pid) {
    for (std::atomic<pid_t>& slot : runningServers) {
        pid_t running = pid;
        if (slot.compare_exchange_strong(running, 0))
            return;
    }
}

// Waits, without reaping it, until a server has ended, looking every 10 ms at most polls times;
// async-signal-safe.
bool waitUntilEnded(pid_t pid, int polls) {
    const timespec poll{0, 10'000'000};
    for (; polls > 0; --polls) {
        siginfo_t info{};
        const int waited =
            ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG);
        if (waited < 0 && errno != EINTR)
            return true; // reaped by a thread of the program meanwhile
        if (waited == 0 && info.si_pid == pid)
            return true;
        ::nanosleep(&poll, nullptr);
    }
    return false;
}

// Ends the servers as the program does on a cancel (SIGTERM: a server removes the file it has
// not finished), gives a server that is finishing a rename ten seconds, then ends the program by
// the signal itself, so that its parent sees the usual status for it.
void endServersAndProgram(int signal) {
    for (std::atomic<pid_t>& slot : runningServers)
        if (const pid_t pid = slot.load(); pid > 0)
            ::kill(pid, SIGTERM);
    for (std::atomic<pid_t>& slot : runningServers)
        if (const pid_t pid = slot.load(); pid > 0 && !waitUntilEnded(pid, 1000))
            ::kill(pid, SIGKILL);
    endBySignal(signal);
}

// One server process and the two pipes to it, shared by every proxy of its objects.
class ServerConnection : public std::enable_shared_from_this<ServerConnection>,
                         public StoppableServer {
public:
    ServerConnection(pid_t pid, int requestFd, int replyFd, const ProcessLimits& limits)
        : pid_(pid), requestFd_(requestFd), replyFd_(replyFd), limits_(limits) {}
    ~ServerConnection() override {
        // First, so that endServers() cannot reach a connection on its way out.
        if (cancellation_)
            cancellation_->removeServer(cancellationKey_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            reap(std::nullopt);
        }
        ::close(requestFd_);
        ::close(replyFd_);
    }
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    Variant invoke(std::uint32_t target, std::string_view member, InvokeKind kind,
                   std::span<const Variant> args);

    // Lets cancellation stop calls and end the process from another thread.
    void stopOnRequestOf(std::shared_ptr<Cancellation> cancellation) {
        cancellation_ = std::move(cancellation);
        cancellationKey_ = cancellation_->addServer(*this);
    }
    void stopCall() override { signal(kStopCallSignal); }
    // SIGTERM: a server removes the file it has not finished.
    void end() override { signal(SIGTERM); }

    // Proxies hand back their handle when they go; it travels with the next call.
    void release(std::uint32_t handle) {
        std::lock_guard lock(releasedMutex_);
        released_.push_back(handle);
    }

private:
    std::uint32_t handleOf(const std::shared_ptr<DispatchObject>& object) const;
    std::shared_ptr<DispatchObject> objectOf(std::uint32_t handle);
    [[noreturn]] void fail(std::uint32_t code, const std::string& message);
    [[noreturn]] void failAfterPipeClosed();
    void finishQuit();
    // Waits for the process to end, until the deadline if there is one; returns the wait status.
    std::optional<int> reap(const Deadline& deadline);
    // Sends a signal to a process not yet reaped. Safe from any thread.
    void signal(int number);

    pid_t pid_;
    int requestFd_;
    int replyFd_;
    ProcessLimits limits_;
    // Guards pid_ against being signalled from another thread after the process was reaped.
    std::mutex pidMutex_;
    std::shared_ptr<Cancellation> cancellation_;
    std::uint64_t cancellationKey_ = 0;
    std::optional<AutomationError> ended_;
    std::mutex callMutex_; // one call at a time on the pipes
    std::mutex releasedMutex_;
    std::vector<std::uint32_t> released_;
    std::string buffer_;
};

class RemoteObject : public DispatchObject {
public:
    RemoteObject(std::shared_ptr<ServerConnection> connection, std::uint32_t handle)
        : connection_(std::move(connection)), handle_(handle) {}
    ~RemoteObject() override {
        if (handle_ != wire::kRootHandle)
            connection_->release(handle_);
    }
    Variant invoke(std::string_view member, InvokeKind kind,
                   std::span<const Variant> args) override {
        return connection_->invoke(handle_, member, kind, args);
    }
    const ServerConnection* connection() const { return connection_.get(); }
    std::uint32_t handle() const { return handle_; }

private:
    std::shared_ptr<ServerConnection> connection_;
    std::uint32_t handle_;
};

std::uint32_t ServerConnection::handleOf(const std::shared_ptr<DispatchObject>& object) const {
    const auto* remote = dynamic_cast<const RemoteObject*>(object.get());
    if (remote == nullptr || remote->connection() != this)
        throw AutomationError(kTypeMismatch, "Das Objekt stammt nicht von diesem Tabellenserver "
                                             "und kann ihm nicht übergeben werden");
    return remote->handle();
}

std::shared_ptr<DispatchObject> ServerConnection::objectOf(std::uint32_t handle) {
    return std::make_shared<RemoteObject>(shared_from_this(), handle);
}

Variant ServerConnection::invoke(std::uint32_t target, std::string_view member, InvokeKind kind,
                                 std::span<const Variant> args) {
    std::lock_guard callLock(callMutex_);
    const bool quit = isQuit(target, member, kind);
    if (ended_) {
        if (quit)
            return {};
        throw *ended_;
    }

    std::vector<std::uint32_t> released;
    {
        std::lock_guard lock(releasedMutex_);
        released.swap(released_);
    }
    // The frame goes to the pipe piece by piece as it is encoded: a value block of millions of
    // cells is not copied into a frame of hundreds of megabytes first. The server's time starts
    // with the first piece, as it did when the whole frame was written at once.
    Deadline deadline;
    bool started = false;
    Io io = Io::Done;
    const wire::ByteSink toServer = [&](std::string_view bytes) {
        if (!started && limits_.wallSeconds > 0)
            deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(limits_.wallSeconds));
        started = true;
        io = writeAll(requestFd_, bytes, deadline);
        if (io != Io::Done)
            throw StreamAbandoned();
    };
    try {
        wire::streamRequestFrame(toServer, wire::kStreamChunkBytes, released, target, member, kind,
                                 args, [this](const auto& o) { return handleOf(o); });
    } catch (const StreamAbandoned&) {
    } catch (...) {
        // Values that cannot travel are refused before the first piece. Anything later is an
        // encoder fault that left the server waiting for the rest of a frame: it cannot serve
        // again.
        if (started)
            fail(kServerDied, "Der Tabellenserver hat die Verbindung getrennt");
        std::lock_guard lock(releasedMutex_);
        released_.insert(released_.end(), released.begin(), released.end());
        throw;
    }
    // Progress frames may come before the reply; they go to the waiting thread's sink.
    try {
        while (io == Io::Done) {
            io = readFrame(replyFd_, buffer_, deadline);
            const std::optional<CallProgress> progress =
                io == Io::Done ? wire::decodeProgress(buffer_) : std::nullopt;
            if (!progress)
                break;
            reportProgress(*progress);
        }
    } catch (const wire::WireFormatError&) {
        fail(kServerDied, "Der Tabellenserver hat eine ungültige Antwort gesendet");
    }
    if (io == Io::TimedOut)
        fail(kServerTimedOut, "Der Tabellenserver hat nicht rechtzeitig geantwortet");
    if (io == Io::Closed)
        failAfterPipeClosed();

    wire::Reply reply;
    try {
        // The reply's blocks of texts take over the frame's buffer instead of copying it.
        reply =
            wire::decodeReply(std::move(buffer_), [this](std::uint32_t h) { return objectOf(h); });
    } catch (const wire::WireFormatError&) {
        fail(kServerDied, "Der Tabellenserver hat eine ungültige Antwort gesendet");
    } catch (const std::bad_alloc&) {
        fail(kServerOutOfMemory,
             "Der Arbeitsspeicher reicht für die Antwort des Tabellenservers nicht aus");
    }
    buffer_.clear();
    buffer_.shrink_to_fit();
    if (reply.failed)
        throw AutomationError(reply.errorCode, reply.errorDescription);
    if (quit)
        finishQuit();
    return std::move(reply.value);
}

void ServerConnection::fail(std::uint32_t code, const std::string& message) {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        reap(std::nullopt);
    }
    ended_.emplace(code, message);
    throw *ended_;
}

void ServerConnection::failAfterPipeClosed() {
    // The pipe closes as the process ends; give it a moment to be gone before asking why.
    const std::optional<int> status = reap(Clock::now() + std::chrono::seconds(2));
    std::string message = "Der Tabellenserver wurde unerwartet beendet";
    std::uint32_t code = kServerDied;
    if (!status) {
        message = "Der Tabellenserver hat die Verbindung getrennt";
    } else if (WIFEXITED(*status) && WEXITSTATUS(*status) == kServerOutOfMemoryExit) {
        message = "Der Tabellenserver hat sein Speicherlimit überschritten";
        code = kServerOutOfMemory;
    } else if (WIFEXITED(*status)) {
        message += " (Exitcode " + std::to_string(WEXITSTATUS(*status)) + ")";
    } else if (WIFSIGNALED(*status) && WTERMSIG(*status) == SIGXCPU) {
        message = "Der Tabellenserver hat sein Rechenzeitlimit überschritten";
        code = kServerTimedOut;
    } else if (WIFSIGNALED(*status)) {
        message =
            "Der Tabellenserver ist abgestürzt (Signal " + std::to_string(WTERMSIG(*status)) + ")";
    }
    fail(code, message);
}

void ServerConnection::finishQuit() {
    ended_.emplace(kServerDied, "Der Tabellenserver wurde bereits beendet");
    if (!reap(Clock::now() + std::chrono::seconds(5))) {
        ::kill(pid_, SIGKILL);
        reap(std::nullopt);
    }
}

std::optional<int> ServerConnection::reap(const Deadline& deadline) {
    if (pid_ <= 0)
        return std::nullopt;
    for (;;) {
        // The wait leaves an ended process unreaped, so its pid cannot be handed to another
        // process before signal() has seen that it is gone.
        siginfo_t info{};
        const int waited = ::waitid(P_PID, static_cast<id_t>(pid_), &info,
                                    WEXITED | WNOWAIT | (deadline ? WNOHANG : 0));
        if (waited == 0 && info.si_pid == pid_) {
            std::lock_guard lock(pidMutex_);
            removeRunningServer(pid_);
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, 0);
            pid_ = -1;
            if (done < 0)
                return std::nullopt;
            return status;
        }
        if (waited < 0 && errno != EINTR) {
            // Someone else reaped it; it is gone either way.
            std::lock_guard lock(pidMutex_);
            removeRunningServer(pid_);
            pid_ = -1;
            return std::nullopt;
        }
        if (waited == 0) {
            if (Clock::now() >= *deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

void ServerConnection::signal(int number) {
    std::lock_guard lock(pidMutex_);
    if (pid_ > 0)
        ::kill(pid_, number);
}

// Everything the child needs is prepared before fork: after it, only async-signal-safe calls.
struct ChildSetup {
    std::string executable;
    std::vector<std::string> arguments;
    std::vector<char*> argv;
    int devNull;
    int requestRead;
    int replyWrite;
    int statusWrite;
    std::vector<int> handed;
    // Room for the handed descriptors' places while they are moved, filled in the child.
    std::vector<int> handedMoved;
    ProcessLimits limits;
    pid_t parent;
};

[[noreturn]] void runChild(ChildSetup& s) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    // Take the server down with the program, even if the program is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != s.parent)
        ::_exit(127);

    // Every descriptor is first moved above all the places it could take, so that placing one
    // cannot overwrite another still to be placed (with 0 to 2 closed in the program, /dev/null
    // and the pipes themselves sit on them).
    const int above = kFirstHandedInputFd + static_cast<int>(s.handed.size());
    int error = 0;
    const auto moved = [&](int fd) {
        const int to = ::fcntl(fd, F_DUPFD_CLOEXEC, above);
        if (to < 0 && error == 0)
            error = errno;
        return to;
    };
    const int status = moved(s.statusWrite);
    const int devNull = moved(s.devNull);
    const int request = moved(s.requestRead);
    const int reply = moved(s.replyWrite);
    for (std::size_t i = 0; i < s.handed.size(); ++i)
        s.handedMoved[i] = moved(s.handed[i]);
    const auto place = [&](int from, int to) {
        if (error == 0 && ::dup2(from, to) < 0)
            error = errno;
    };
    // Standard error stays the program's, unless it is closed there or not meant to be passed on
    // (close-on-exec), as every descriptor made for this server is.
    const int stderrFlags = ::fcntl(2, F_GETFD);
    if (stderrFlags < 0 || (stderrFlags & FD_CLOEXEC) != 0)
        place(devNull, 2);
    // Stray output of the server goes where its errors go, and it reads nothing from stdin.
    place(2, 1);
    place(devNull, 0);
    place(request, kServerRequestFd);
    place(reply, kServerReplyFd);
    for (std::size_t i = 0; i < s.handed.size(); ++i)
        place(s.handedMoved[i], kFirstHandedInputFd + static_cast<int>(i));
    // Descriptors the program opened without O_CLOEXEC must not reach the server.
    ::syscall(SYS_close_range, above, ~0U, CLOSE_RANGE_CLOEXEC);

    auto limit = [&](int resource, rlim_t soft, rlim_t hard) {
        const rlimit value{soft, hard};
        if (error == 0 && ::setrlimit(resource, &value) != 0)
            error = errno;
    };
    if (kAddressSpaceLimitApplies && s.limits.memoryBytes > 0)
        limit(RLIMIT_AS, s.limits.memoryBytes, s.limits.memoryBytes);
    // SIGXCPU at the soft limit tells the program what happened; the hard limit backs it up.
    if (s.limits.cpuSeconds > 0)
        limit(RLIMIT_CPU, s.limits.cpuSeconds, s.limits.cpuSeconds + 2);
    limit(RLIMIT_CORE, 0, 0);

    if (error == 0) {
        ::execv(s.executable.c_str(), s.argv.data());
        error = errno;
    }
    [[maybe_unused]] ssize_t ignored = ::write(status, &error, sizeof error);
    ::_exit(127);
}

[[noreturn]] void throwStartFailure(const std::filesystem::path& executable) {
    throw AutomationError(kServerExecFailure, "Der Tabellenserver \"" + executable.string() +
                                                  "\" konnte nicht gestartet werden");
}

std::shared_ptr<DispatchObject> startServer(const std::filesystem::path& executable,
                                            const ProcessLimits& limits,
                                            const std::vector<HandedInput>& inputs) {
    int request[2] = {-1, -1};
    int reply[2] = {-1, -1};
    int status[2] = {-1, -1};
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    auto closeAll = [&] {
        for (int fd : {request[0], request[1], reply[0], reply[1], status[0], status[1], devNull})
            if (fd >= 0)
                ::close(fd);
    };
    if (devNull < 0 || ::pipe2(request, O_CLOEXEC) != 0 || ::pipe2(reply, O_CLOEXEC) != 0 ||
        ::pipe2(status, O_CLOEXEC) != 0) {
        closeAll();
        throwStartFailure(executable);
    }

    ChildSetup setup{executable.string(),
                     {executable.string(), kServerArgument},
                     {},
                     devNull,
                     request[0],
                     reply[1],
                     status[1],
                     {},
                     {},
                     limits,
                     ::getpid()};
    for (const HandedInput& input : inputs) {
        setup.arguments.insert(setup.arguments.end(), {kHandedInputArgument, input.name});
        setup.handed.push_back(input.fd);
    }
    setup.handedMoved.resize(setup.handed.size());
    for (std::string& argument : setup.arguments)
        setup.argv.push_back(argument.data());
    setup.argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0)
        runChild(setup);
    if (pid < 0) {
        closeAll();
        throwStartFailure(executable);
    }

    const int requestWrite = request[1];
    const int replyRead = reply[0];
    ::close(request[0]);
    ::close(reply[1]);
    ::close(status[1]);
    ::close(devNull);
    // The status pipe closes on a successful exec; otherwise the child sends its errno.
    int childError = 0;
    ssize_t got;
    do {
        got = ::read(status[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    ::close(status[0]);
    if (got != 0) {
        ::close(requestWrite);
        ::close(replyRead);
        int ignored;
        while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
        throwStartFailure(executable);
    }
    addRunningServer(pid);
    ::fcntl(requestWrite, F_SETFL, ::fcntl(requestWrite, F_GETFL) | O_NONBLOCK);
    ::fcntl(replyRead, F_SETFL, ::fcntl(replyRead, F_GETFL) | O_NONBLOCK);
    // Larger pipes mean fewer wake-ups when big value blocks travel; the default works, too.
    ::fcntl(requestWrite, F_SETPIPE_SZ, 1 << 20);
    ::fcntl(replyRead, F_SETPIPE_SZ, 1 << 20);

    auto connection = std::make_shared<ServerConnection>(pid, requestWrite, replyRead, limits);
    if (auto cancellation = Cancellation::current())
        connection->stopOnRequestOf(std::move(cancellation));
    return std::make_shared<RemoteObject>(std::move(connection), wire::kRootHandle);
}

} // namespace

void endServersOnTerminationSignals() {
    onTerminationSignals(endServersAndProgram);
}

ServerFactory processServerFactory(std::filesystem::path serverExecutable, ProcessLimits limits,
                                   std::vector<HandedInput> inputs) {
    return [executable = std::move(serverExecutable), limits, inputs = std::move(inputs)] {
        return startServer(executable, limits, inputs);
    };
}

std::optional<std::vector<HandedInput>> handedInputsOf(int argc, const char* const* argv) {
    if (argc < 2 || std::string_view(argv[1]) != kServerArgument || argc % 2 != 0)
        return std::nullopt;
    std::vector<HandedInput> inputs;
    for (int i = 2; i < argc; i += 2) {
        if (std::string_view(argv[i]) != kHandedInputArgument)
            return std::nullopt;
        inputs.push_back({argv[i + 1], kFirstHandedInputFd + static_cast<int>(inputs.size())});
    }
    return inputs;
}

} // namespace pairsheet::automation
