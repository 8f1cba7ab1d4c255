// A server process for the tests of the process boundary: its members echo values, fail on
// request, or end the process in each of the ways a real server can.
#include "automation/CallProgress.h"
#include "automation/Dispatch.h"
#include "automation/RemoteServer.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace pairsheet::automation;

namespace {

class Child : public DispatchObject {
public:
    Child() { ++live_; }
    ~Child() override { --live_; }
    static int instances() { return live_; }

    Variant invoke(std::string_view member, InvokeKind kind,
                   std::span<const Variant> args) override {
        if (member == "Name" && kind == InvokeKind::PropertyPut && args.size() == 1) {
            name_ = args[0].toStringValue();
            return {};
        }
        if (member == "Name")
            return name_;
        throw AutomationError(kUnknownName, "Unbekannter Name");
    }

private:
    static inline int live_ = 0;
    std::string name_;
};

class TestApplication : public DispatchObject {
public:
    Variant invoke(std::string_view member, InvokeKind, std::span<const Variant> args) override {
        if (member == "Echo" && args.size() == 1)
            return args[0];
        if (member == "Fail" && args.size() == 2)
            throw AutomationError(static_cast<std::uint32_t>(args[0].toDouble()),
                                  args[1].toStringValue());
        if (member == "Child")
            return std::shared_ptr<DispatchObject>(std::make_shared<Child>());
        if (member == "IsChild" && args.size() == 1)
            return dynamic_cast<Child*>(args[0].toObject().get()) != nullptr;
        if (member == "LiveChildren")
            return static_cast<std::int32_t>(Child::instances());
        if (member == "ProcessId")
            return static_cast<std::int32_t>(::getpid());
        if (member == "Quit")
            return {};
        if (member == "Crash")
            std::raise(SIGSEGV);
        if (member == "Abort")
            std::abort();
        if (member == "Exit" && args.size() == 1)
            ::_exit(args[0].toInt32());
        if (member == "Sleep" && args.size() == 1)
            std::this_thread::sleep_for(std::chrono::duration<double>(args[0].toDouble()));
        if (member == "Spin")
            for (std::atomic<unsigned long> turns = 0;; turns.fetch_add(1)) {
            }
        if (member == "Allocate")
            allocateWithoutEnd();
        if (member == "Garbage")
            sendGarbage();
        if (member == "Freeze")
            replyAndStop();
        if (member == "Count" && args.size() == 1) {
            const auto rows = static_cast<std::uint32_t>(args[0].toInt32());
            for (std::uint32_t row = 0; row < rows; ++row)
                reportProgress({row, rows});
            return {};
        }
        if (member == "WaitForStop" && args.size() == 1)
            waitForStop(args[0].toStringValue());
        if (member == "TextBytes" && args.size() == 1)
            return textBytes(*args[0].toArray());
        if (member == "Descriptors")
            return descriptors();
        throw AutomationError(kUnknownName, "Unbekannter Name");
    }

private:
    // Tells the test through the named pipe that the call has begun, then waits until the
    // program asks to give it up.
    [[noreturn]] static void waitForStop(const std::string& pipe) {
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, kStopCallSignal);
        sigset_t others;
        sigprocmask(SIG_BLOCK, &stop, &others);
        const int fd = ::open(pipe.c_str(), O_WRONLY);
        [[maybe_unused]] ssize_t written = ::write(fd, "x", 1);
        ::close(fd);
        while (!callStopRequested())
            sigsuspend(&others);
        sigprocmask(SIG_SETMASK, &others, nullptr);
        throw AutomationError(kException, "Angehalten");
    }

    [[noreturn]] static void allocateWithoutEnd() {
        std::vector<std::vector<char>> blocks;
        for (;;)
            blocks.emplace_back(std::size_t{64} << 20, 'x');
    }

    // A reply frame of the right length whose content is no reply at all.
    [[noreturn]] static void sendGarbage() {
        const std::uint32_t length = 3;
        char frame[7];
        std::memcpy(frame, &length, 4);
        std::memcpy(frame + 4, "\x00\xff\xff", 3);
        [[maybe_unused]] ssize_t written = ::write(kServerReplyFd, frame, sizeof frame);
        for (;;)
            ::pause();
    }

    // Answers this call, then stops reading like a server that hangs between two calls.
    [[noreturn]] static void replyAndStop() {
        const std::uint32_t length = 2;
        char frame[6];
        std::memcpy(frame, &length, 4);
        std::memcpy(frame + 4, "\x00\x00", 2); // success, Empty
        [[maybe_unused]] ssize_t written = ::write(kServerReplyFd, frame, sizeof frame);
        for (;;)
            std::raise(SIGSTOP);
    }

    // What descriptors 0 to 6 lead to, one line each: the target /proc/self/fd shows, or "-" for
    // a closed one.
    static std::string descriptors() {
        std::string lines;
        for (int fd = 0; fd <= 6; ++fd) {
            char target[256];
            const std::string link = "/proc/self/fd/" + std::to_string(fd);
            const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
            lines += length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "-";
            lines += '\n';
        }
        return lines;
    }

    // The byte count of all texts in a block: a big block in, a small answer back.
    static double textBytes(const VariantArray& block) {
        double bytes = 0;
        if (block.texts() != nullptr) {
            for (std::uint32_t r = 1; r <= block.rows(); ++r)
                for (std::uint32_t c = 1; c <= block.columns(); ++c)
                    bytes += static_cast<double>(block.text(r, c).value_or("").size());
            return bytes;
        }
        for (const Variant& cell : block.values())
            if (const std::string* text = cell.get<std::string>())
                bytes += static_cast<double>(text->size());
        return bytes;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (!handedInputsOf(argc, argv))
        return 2;
    return serveOverPipes(std::make_shared<TestApplication>(), kServerRequestFd, kServerReplyFd);
}
