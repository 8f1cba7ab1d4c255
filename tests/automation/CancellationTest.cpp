// Cancelling automation work from another thread: calls are refused between steps, Quit still
// reaches the server, and a server busy with a call is ended on request.
#include "automation/Cancellation.h"
#include "automation/RemoteServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace pairsheet::automation;

namespace {

const std::filesystem::path kServer =
    std::filesystem::path(PAIRSHEET_BIN_DIR) / "automation_test_server";

// Signal 0 delivers nothing and only checks the pid. Errors other than ESRCH, such as EPERM, still
// mean that the process exists. A child that has ended but was not yet waited for also counts as
// existing.
bool processExists(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Counts the calls that reach it.
class CountingObject : public DispatchObject {
public:
    // Goes up for gets, puts and calls alike, since all kinds arrive through invoke.
    int calls = 0;
    Variant invoke(std::string_view, InvokeKind, std::span<const Variant>) override {
        ++calls;
        return {};
    }
};

TEST(CancellationTest, cancelledWorkMakesNoCallButQuit) {
    const auto object = std::make_shared<CountingObject>();
    const AutoObject handle(object);
    const auto cancellation = std::make_shared<Cancellation>();
    // The handle is older than the scope, so what counts is the scope in force at the time of the
    // call.
    const CancellationScope scope(cancellation);
    handle.call("Open", {"a.xlsx"});
    cancellation->cancel();

    EXPECT_THROW(handle.call("Open", {"b.xlsx"}), OperationCancelled);
    EXPECT_NO_THROW(handle.get("Quit")) << "reading Quit ends the server as calling it does";
    EXPECT_THROW(handle.put("Quit", true), OperationCancelled);
    handle.call("quit");
    // Open with a.xlsx, reading Quit and calling quit in lower case make three; the second Open
    // and the put were refused before reaching the object.
    EXPECT_EQ(object->calls, 3);
}

// The cancellation is already cancelled when its scope opens and closes again, so a scope must
// leave nothing behind on the thread once it ends.
TEST(CancellationTest, callsOutsideTheScopeGoOn) {
    const auto object = std::make_shared<CountingObject>();
    const auto cancellation = std::make_shared<Cancellation>();
    cancellation->cancel();
    { const CancellationScope scope(cancellation); }
    AutoObject(object).call("Open");
    EXPECT_EQ(object->calls, 1);
}

TEST(CancellationTest, cancelAsksABusyServerToGiveUpItsCall) {
    const std::filesystem::path pipe = std::filesystem::temp_directory_path() /
                                       ("cancellation-test-" + std::to_string(::getpid()));
    // The pipe must exist before the worker starts, because the server opens it without creating
    // it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto cancellation = std::make_shared<Cancellation>();
    std::string failure = "(the call returned)";
    bool quit = false;
    std::thread worker([&] {
        const CancellationScope scope(cancellation);
        const AutoObject server(processServerFactory(kServer)());
        try {
            server.call("WaitForStop", {pipe.string()});
        } catch (const AutomationError& error) {
            failure = error.what();
        }
        // Runs after the cancellation and must still get through; an exception here would leave
        // the thread function and terminate the test program.
        server.call("Quit");
        quit = true;
    });
    // The server opens the pipe once it is inside the call.
    const int fd = ::open(pipe.c_str(), O_RDONLY);
    char byte = 0;
    // The server blocks the stop signal before it opens the pipe, so once this byte arrives a stop
    // request stays pending until the server waits for it and cannot be lost.
    EXPECT_EQ(::read(fd, &byte, 1), 1);
    ::close(fd);
    std::filesystem::remove(pipe);
    cancellation->cancel();
    // Joining first makes failure and quit safe to read here without a lock.
    worker.join();

    // This is the text the server itself throws from WaitForStop, so the call was given up and the
    // process lived on to take Quit.
    EXPECT_EQ(failure, "Angehalten");
    EXPECT_TRUE(quit);
}

TEST(CancellationTest, endServersEndsAServerBusyWithACall) {
    const auto cancellation = std::make_shared<Cancellation>();
    std::promise<pid_t> started;
    std::string failure = "(the call returned)";
    std::thread worker([&] {
        const CancellationScope scope(cancellation);
        const AutoObject server(processServerFactory(kServer)());
        // The pid has to be handed over before Spin, which never returns by itself.
        started.set_value(server.get("ProcessId").toInt32());
        try {
            server.call("Spin");
        } catch (const AutomationError& error) {
            failure = error.what();
        }
    });
    const pid_t pid = started.get_future().get();
    cancellation->endServers();
    worker.join();

    // Signal 15 is SIGTERM: the call ends only because the process does, and the worker sees that
    // as an AutomationError.
    EXPECT_EQ(failure, "Der Tabellenserver ist abgestürzt (Signal 15)");
    EXPECT_FALSE(processExists(pid));
}

// The server is started with no scope in force, so it does not belong to the cancellation, and
// neither cancel nor endServers may touch it.
TEST(CancellationTest, serversStartedElsewhereAreNotEnded) {
    const auto cancellation = std::make_shared<Cancellation>();
    const AutoObject server(processServerFactory(kServer)());
    cancellation->cancel();
    cancellation->endServers();
    EXPECT_EQ(server.call("Echo", {"weiter"}), Variant("weiter"));
}

} // namespace
