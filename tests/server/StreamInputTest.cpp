// Inputs that are no plain files, through the real pairsheet-server process: named pipes whose
// writer closes, pauses or stays, descriptors the program hands over, endless devices and
// sockets, and a file that changes while the server reads it.
#include "automation/CallProgress.h"
#include "automation/Dispatch.h"
#include "automation/RemoteServer.h"
#include "exchange/LoadTable.h"
#include "tests/support/GridDump.h"
#include "tests/support/StopAtFirstProgress.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace pairsheet;
using automation::AutomationError;
using automation::AutoObject;
using automation::CallProgress;

const fs::path kTable = fs::path(PAIRSHEET_TEST_DATA_DIR) / "server" / "table";

// Rows first to last - 1 of a table of separated values, long enough together to pass the first
// bytes the server looks at before it decides.
std::string csvRows(int first, int last) {
    std::string text;
    for (int row = first; row < last; ++row)
        text += "INV-" + std::to_string(row) + ";Rechnung " + std::to_string(row) + ";Posten;" +
                std::to_string(row * 7) + "\n";
    return text;
}

// The loaded table of csvRows(0, rows), dumped.
std::string csvTable(int rows) {
    std::string dump = "Spalte 1|Spalte 2|Spalte 3|Spalte 4\n";
    for (int row = 0; row < rows; ++row)
        dump += "INV-" + std::to_string(row) + "|Rechnung " + std::to_string(row) + "|Posten|" +
                std::to_string(row * 7) + "\n";
    return dump;
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// A child process that writes `first` to the descriptor openTarget gives it and, when there is a
// gate, waits for a byte from that FIFO before it writes `then`; then it closes.
class Writer {
public:
    Writer(const std::function<int()>& openTarget, std::string first,
           std::optional<fs::path> gate = std::nullopt, std::string then = {}) {
        pid_ = ::fork();
        if (pid_ != 0)
            return;
        const int fd = openTarget();
        writeAll(fd, first);
        if (gate) {
            const int waiting = ::open(gate->c_str(), O_RDONLY);
            char byte = 0;
            [[maybe_unused]] ssize_t got = ::read(waiting, &byte, 1);
            writeAll(fd, then);
        }
        ::_exit(::close(fd) == 0 ? 0 : 1);
    }
    ~Writer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

private:
    pid_t pid_;
};

// Lets a writer waiting at its gate go on.
void openGate(const fs::path& gate) {
    const int fd = ::open(gate.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    writeAll(fd, "x");
    ::close(fd);
}

class StreamInput : public ::testing::Test {
protected:
    void SetUp() override {
        registerSpreadsheetServer(PAIRSHEET_BIN_DIR);
        for (const fs::path& fifo : {pipe, gate})
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    }
    void TearDown() override { automation::unregisterServer("Excel.Application"); }

    std::function<int()> pipeForWriting() const {
        return [this] { return ::open(pipe.c_str(), O_WRONLY); };
    }

    automation::AutomationRuntime runtime;
    test::TempFolder folder{"stream-input"};
    const fs::path pipe = folder.path() / "zeilen.csv";
    const fs::path gate = folder.path() / "gate";
};

// Every byte arrives once: the format check and the reader read from the one opening.
TEST_F(StreamInput, namedPipeLoadsWholeWhenItsWriterCloses) {
    const Writer writer(pipeForWriting(), csvRows(0, 20'000));
    EXPECT_EQ(test::dumpGrid(loadTable(pipe.string())), csvTable(20'000));
}

// The writer stops after its first rows until the server has told how many lines it has: the
// server waits for the rest and loads it all.
TEST_F(StreamInput, namedPipeWhoseWriterPausesLoadsWhole) {
    const Writer writer(pipeForWriting(), csvRows(0, 3'000), gate, csvRows(3'000, 6'000));
    std::optional<CallProgress> linesSoFar;
    const automation::ProgressScope releasing([&](const CallProgress& progress) {
        if (linesSoFar || progress.total != 0)
            return;
        linesSoFar = progress;
        openGate(gate);
    });
    EXPECT_EQ(test::dumpGrid(loadTable(pipe.string())), csvTable(6'000));
    ASSERT_TRUE(linesSoFar) << "the server tells the lines of a pipe as it reads them";
    EXPECT_GT(linesSoFar->done, 0u);
    EXPECT_LE(linesSoFar->done, 3'000u);
}

// A writer that keeps the pipe open without writing more: the server waits and shows the lines
// so far, and gives the wait up when asked, still serving Quit.
TEST_F(StreamInput, waitForAPipeThatStaysOpenIsGivenUpWhenAsked) {
    const Writer writer(pipeForWriting(), csvRows(0, 3'000), gate, "nie gelesen\n");
    const test::StoppedWork stopped = test::stopAtFirstProgress(
        [&](const AutoObject& app) { app.getObject("Workbooks").call("Open", {pipe.string()}); });

    EXPECT_EQ(stopped.failure, "Abgebrochen");
    EXPECT_FALSE(stopped.cancelledByTheProgram);
    EXPECT_TRUE(stopped.quit);
    ASSERT_FALSE(stopped.reports.empty());
    EXPECT_EQ(stopped.reports.front().total, 0u) << "a pipe's end is unknown";
}

class EndlessDevice : public StreamInput, public ::testing::WithParamInterface<const char*> {};

// The first bytes decide: the device is refused before the server reads any further.
TEST_P(EndlessDevice, isRefusedAsNoTable) {
    EXPECT_EQ(test::messageOf<AutomationError>([] { loadTable(GetParam()); }),
              "Die Datei \"" + fs::path(GetParam()).filename().string() +
                  "\" ist keine Tabelle (Excel, OpenDocument oder CSV)");
}

INSTANTIATE_TEST_SUITE_P(ZeroAndRandom, EndlessDevice,
                         ::testing::Values("/dev/zero", "/dev/urandom"),
                         [](const auto& info) { return fs::path(info.param).filename().string(); });

struct HandedCase {
    const char* name;
    const char* input;
    bool throughAPipe; // else the file itself, open
};

void PrintTo(const HandedCase& handed, std::ostream* out) {
    *out << handed.name;
}

class HandedDescriptor : public StreamInput, public ::testing::WithParamInterface<HandedCase> {};

// The program hands a descriptor the server could not open by its name; every format loads from
// it, from a pipe (read whole into memory) as from an open file (read where needed).
TEST_P(HandedDescriptor, loadsEveryFormat) {
    const fs::path input = kTable / GetParam().input;
    int fd = -1;
    std::optional<Writer> writer;
    if (GetParam().throughAPipe) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        writer.emplace([&] { return ends[1]; }, fileText(input));
        ::close(ends[1]);
        fd = ends[0];
    } else {
        fd = ::open(input.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        // Read past its start, as a shell that read from it before would leave it.
        char skipped[16];
        ASSERT_EQ(::read(fd, skipped, sizeof skipped), 16);
    }
    const std::string name = "/dev/fd/" + std::to_string(fd);
    registerSpreadsheetServer(PAIRSHEET_BIN_DIR, {{name, fd}});
    const std::string expected = fileText(kTable / "expected.txt");
    EXPECT_EQ(test::dumpGrid(loadTable(name)), expected);
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(PipeAndFile, HandedDescriptor,
                         ::testing::Values(HandedCase{"xlsPipe", "input.xls", true},
                                           HandedCase{"xlsxPipe", "input.xlsx", true},
                                           HandedCase{"odsPipe", "input.ods", true},
                                           HandedCase{"csvPipe", "input.csv", true},
                                           HandedCase{"xlsFile", "input.xls", false},
                                           HandedCase{"xlsxFile", "input.xlsx", false},
                                           HandedCase{"odsFile", "input.ods", false},
                                           HandedCase{"csvFile", "input.csv", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamInput, socketIsRefusedWithItsOwnReason) {
    const fs::path socketFile = folder.path() / "tabelle.csv";
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketFile.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(test::messageOf<AutomationError>([&] { loadTable(socketFile.string()); }),
              "Die Datei \"tabelle.csv\" kann nicht geöffnet werden. Sie ist ein Socket, über den "
              "Programme Daten austauschen, und keine Datei");
    ::close(listening);
}

// A descriptor the program did not hand over names the server's own: its pipes to the program
// are no file, and reading them would take the program's calls.
TEST_F(StreamInput, theServersOwnPipesAreNoFile) {
    for (const int own : {automation::kServerRequestFd, automation::kServerReplyFd}) {
        const std::string name = "/dev/fd/" + std::to_string(own);
        EXPECT_EQ(test::messageOf<AutomationError>([&] { loadTable(name); }),
                  "Die Datei \"" + name + "\" wurde nicht gefunden");
    }
}

struct ChangeCase {
    const char* name;
    std::function<void(const fs::path&)> change;
};

void PrintTo(const ChangeCase& change, std::ostream* out) {
    *out << change.name;
}

// The server reading a file stands at its first report of progress while the test changes the
// file, then reads on.
class ChangedWhileRead : public ::testing::TestWithParam<ChangeCase> {
protected:
    void SetUp() override {
        automation::registerServer(
            "Excel.Application",
            automation::processServerFactory(fs::path(PAIRSHEET_BIN_DIR) / "gated_read_server"));
        for (const char* fifo : {"arrived", "release"})
            ASSERT_EQ(::mkfifo((gate.path() / fifo).c_str(), 0600), 0);
        ::setenv("PAIRSHEET_GATE_DIR", gate.path().c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("PAIRSHEET_GATE_DIR");
        automation::unregisterServer("Excel.Application");
    }

    automation::AutomationRuntime runtime;
    test::TempFolder folder{"changed-while-read"};
    test::TempFolder gate{"changed-while-read-gate"};
};

TEST_P(ChangedWhileRead, isReportedAsChangedNotAsDamaged) {
    const fs::path file = folder.path() / "Gross.csv";
    // Several pieces of reading, so that the change falls between two of them.
    std::ofstream(file, std::ios::binary) << csvRows(0, 120'000);
    ASSERT_GT(fs::file_size(file), std::uintmax_t{3} << 20);
    std::string failure = "(kein Fehler)";
    std::thread worker(
        [&] { failure = test::messageOf<AutomationError>([&] { loadTable(file.string()); }); });
    {
        const int arrived = ::open((gate.path() / "arrived").c_str(), O_RDONLY);
        char byte = 0;
        EXPECT_EQ(::read(arrived, &byte, 1), 1);
        ::close(arrived);
    }
    GetParam().change(file);
    openGate(gate.path() / "release");
    worker.join();
    EXPECT_EQ(failure,
              "Die Datei \"Gross.csv\" wurde während des Lesens verändert; bitte erneut laden");
}

INSTANTIATE_TEST_SUITE_P(
    CutOrGrown, ChangedWhileRead,
    ::testing::Values(ChangeCase{"cutShort",
                                 [](const fs::path& file) { fs::resize_file(file, 1'000); }},
                      ChangeCase{"grown",
                                 [](const fs::path& file) {
                                     std::ofstream(file, std::ios::binary | std::ios::app)
                                         << csvRows(0, 10);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
