// pairsheet-match ended by a signal while its server stands in the middle of a save: sent to the
// program, to the server, or to the whole process group as a terminal sends Ctrl+C or its hang-up.
// No temporary file is left, the target keeps its old content, and whoever got the signal ends by
// it. A save that has begun to replace the target finishes first.
#include "tests/support/SavedWorkbook.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace pairsheet;

const fs::path kBin = PAIRSHEET_BIN_DIR;
const fs::path kCliData = fs::path(PAIRSHEET_TEST_DATA_DIR) / "cli";

enum class Receiver { Program, Server, ProcessGroup };

std::string nameOf(Receiver receiver) {
    switch (receiver) {
    case Receiver::Program:
        return "Program";
    case Receiver::Server:
        return "Server";
    case Receiver::ProcessGroup:
        return "ProcessGroup";
    }
    return {};
}

// pairsheet-match beside the gated server, installed under the name pairsheet-server, in a process
// group of its own, saving its result into a folder that holds only the old result.
class InterruptedSave : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(kBin / "pairsheet-match", tool.path() / "pairsheet-match");
        fs::create_symlink(kBin / "gated_save_server", tool.path() / "pairsheet-server");
        for (const char* fifo : {"arrived", "release"})
            ASSERT_EQ(::mkfifo((gate.path() / fifo).c_str(), 0600), 0);
        std::ofstream(target, std::ios::binary) << "alte Datei\n";
    }

    // Starts the program with its server's gate at gateCall; returns when the server stands there.
    void startAndWaitAtGate(const char* gateCall) {
        std::fflush(nullptr);
        program = ::fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            ::setpgid(0, 0);
            ::setenv("PAIRSHEET_GATE_CALL", gateCall, 1);
            ::setenv("PAIRSHEET_GATE_DIR", gate.path().c_str(), 1);
            const int err = ::open((tool.path() / "stderr").c_str(), O_WRONLY | O_CREAT, 0600);
            ::dup2(err, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            const std::string executable = (tool.path() / "pairsheet-match").string();
            const std::string table1 = (kCliData / "table1.csv").string();
            const std::string table2 = (kCliData / "table2.csv").string();
            const char* argv[] = {executable.c_str(), table1.c_str(), "1", table2.c_str(), "2",
                                  target.c_str(),     nullptr};
            ::execv(argv[0], const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::setpgid(program, program);
        const int arrived = ::open((gate.path() / "arrived").c_str(), O_RDONLY);
        ASSERT_GE(arrived, 0);
        char byte = 0;
        ASSERT_EQ(::read(arrived, &byte, 1), 1);
        ::close(arrived);
        std::ifstream(gate.path() / "server-pid") >> server;
        ASSERT_GT(server, 0);
    }

    void send(Receiver receiver, int signal) const {
        switch (receiver) {
        case Receiver::Program:
            ASSERT_EQ(::kill(program, signal), 0);
            break;
        case Receiver::Server:
            ASSERT_EQ(::kill(server, signal), 0);
            break;
        case Receiver::ProcessGroup:
            ASSERT_EQ(::kill(-program, signal), 0);
            break;
        }
    }

    // Lets a server at the gate go on; it holds the FIFO open as long as it runs.
    void openGate() const {
        const int fd = ::open((gate.path() / "release").c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0) << "the server still stands at the gate";
        const char byte = 1;
        EXPECT_EQ(::write(fd, &byte, 1), 1);
        ::close(fd);
    }

    // The program's wait status once it has ended.
    int programEnd() const {
        int status = 0;
        ::waitpid(program, &status, 0);
        return status;
    }

    std::string programOutput() const { return test::fileBytes(tool.path() / "stderr"); }

    test::TempFolder tool{"interrupted-save-bin"};
    test::TempFolder gate{"interrupted-save-gate"};
    test::TempFolder out{"interrupted-save"};
    const fs::path target = out.path() / "Ergebnis.csv";
    pid_t program = -1;
    pid_t server = -1;
};

class SignalBeforeTheRename : public InterruptedSave,
                              public ::testing::WithParamInterface<std::tuple<Receiver, int>> {};

// The server stands at the flush of its written file, before it has decided to replace the
// target.
TEST_P(SignalBeforeTheRename, leavesTheTargetAsItWasAndNoTemporaryFile) {
    const auto [receiver, signal] = GetParam();
    startAndWaitAtGate("fsync");
    send(receiver, signal);
    const int status = programEnd();

    if (receiver == Receiver::Server) {
        // The program outlives its server and reports the save as failed.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << programOutput();
    } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << "wait status " << status << ": " << programOutput();
    }
    EXPECT_EQ(test::folderEntries(out.path()), std::vector<std::string>{"Ergebnis.csv"})
        << "no temporary file is left";
    EXPECT_EQ(test::fileBytes(target), "alte Datei\n");
}

INSTANTIATE_TEST_SUITE_P(EverySignalAndReceiver, SignalBeforeTheRename,
                         ::testing::Combine(::testing::Values(Receiver::Program, Receiver::Server,
                                                              Receiver::ProcessGroup),
                                            ::testing::Values(SIGINT, SIGHUP, SIGTERM)),
                         [](const auto& info) {
                             return nameOf(std::get<0>(info.param)) + "Gets" +
                                    sigabbrev_np(std::get<1>(info.param));
                         });

// Ctrl+C that meets the server at the rename, after it has decided to replace the target: the
// server finishes the save before it ends, the program waits for it and then ends by the signal.
TEST_F(InterruptedSave, aSignalAtTheRenameLetsTheSaveFinishFirst) {
    startAndWaitAtGate("rename");
    send(Receiver::ProcessGroup, SIGINT);
    openGate();
    const int status = programEnd();

    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT)
        << "wait status " << status << ": " << programOutput();
    EXPECT_EQ(test::folderEntries(out.path()), std::vector<std::string>{"Ergebnis.csv"});
    EXPECT_TRUE(test::fileBytes(target).starts_with("\xEF\xBB\xBFÜbereinstimmungen;"))
        << "the result was saved: " << test::fileBytes(target);
}

} // namespace
