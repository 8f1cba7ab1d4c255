// The load and save routines through the real pairsheet-server process: every input format,
// every output format read back independently, and a server that fails or dies.
#include "automation/Dispatch.h"
#include "automation/RemoteServer.h"
#include "exchange/LoadTable.h"
#include "exchange/SaveWorkbook.h"
#include "tests/support/ChildFaults.h"
#include "tests/support/GridDump.h"
#include "tests/support/SavedWorkbook.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace pairsheet;
using automation::AutomationError;
using automation::InvokeKind;
using automation::Variant;

// Folder with one table in every input format and, in expected.txt, the single dump that all of
// them must load to.
const fs::path kTable = fs::path(PAIRSHEET_TEST_DATA_DIR) / "server" / "table";

// Reads the file whole, byte for byte. If it cannot be opened the result is an empty string, so
// the comparison with a dumped table fails instead of passing unnoticed.
std::string expectedTable() {
    std::ifstream in(kTable / "expected.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pairsheet-server processes this test has started and that still run.
std::vector<pid_t> serverProcesses() {
    std::vector<pid_t> found;
    // The kernel lists a child under the thread that started it, so every thread of this process
    // is walked; the main thread's list alone could miss a server started from another thread.
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        for (pid_t pid; children >> pid;) {
            // With an error code, a child that ends between the listing and this look is skipped
            // instead of throwing. A child that has ended but is not yet reaped has no readable
            // exe link either, so it does not count as running.
            std::error_code error;
            const auto exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
            if (!error && exe.filename() == "pairsheet-server")
                found.push_back(pid);
        }
    }
    return found;
}

// Forwards every call to the process server, and kills the process just before the n-th call
// of the given member on the application, as a crash in the middle of the work would.
class DyingServer : public automation::DispatchObject {
public:
    DyingServer(std::shared_ptr<DispatchObject> inner, std::string member, int n)
        : inner_(std::move(inner)), member_(std::move(member)), remaining_(n) {}
    Variant invoke(std::string_view member, InvokeKind kind,
                   std::span<const Variant> args) override {
        // The count falls only on calls of the watched member, since the name is compared first.
        // With n = 3 it goes 2, 1, 0 and the third call kills; later calls go below zero and are
        // only forwarded.
        if (member == member_ && --remaining_ == 0)
            for (pid_t pid : serverProcesses())
                ::kill(pid, SIGKILL);
        // The call is forwarded even after the kill, so the error the caller sees comes from the
        // real connection to a dead process and is not made up here.
        return inner_->invoke(member, kind, args);
    }

private:
    std::shared_ptr<DispatchObject> inner_;
    std::string member_;
    int remaining_;
};

// Registers the real server program under the name the load and save routines ask for, and gives
// each test an empty folder of its own.
class ServerProcess : public ::testing::Test {
protected:
    void SetUp() override {
        registerSpreadsheetServer(PAIRSHEET_BIN_DIR);
        folder = test::emptyFolderForThisTest("server-process");
    }
    // Taking the name out of the registry also drops whatever killServerBefore or a test has
    // registered in place of the server from SetUp.
    void TearDown() override {
        fs::remove_all(folder);
        automation::unregisterServer("Excel.Application");
    }
    // Takes effect for applications created after this call; a load that is already finished is
    // untouched. The n-th call is counted from 1.
    void killServerBefore(const std::string& member, int n) {
        const auto factory =
            automation::processServerFactory(fs::path(PAIRSHEET_BIN_DIR) / "pairsheet-server");
        // Captures by value, because the registered function runs after this method has returned.
        // Each application it creates gets a wrapper with a fresh count.
        automation::registerServer("Excel.Application", [=] {
            return std::make_shared<DyingServer>(factory(), member, n);
        });
    }
    // Turns a failure into text that can be compared. Only AutomationError is caught: any other
    // exception leaves the call and fails the test. The text for a call without failure equals no
    // expected message, so a missing refusal shows up as a plain difference.
    static std::string failureOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const AutomationError& e) {
            return e.what();
        }
        return "(kein Fehler)";
    }

    automation::AutomationRuntime runtime;
    fs::path folder;
};

class LoadFormat : public ServerProcess, public ::testing::WithParamInterface<const char*> {};

TEST_P(LoadFormat, loadsTheFirstSheetWhateverSheetIsActive) {
    const TableGrid table = loadTable((kTable / GetParam()).string());
    EXPECT_EQ(test::dumpGrid(table), expectedTable());
    EXPECT_EQ(tableStatusText(table), "6 Zeilen, 4 Spalten");
    EXPECT_EQ(table.fixedRows(), 1);
    // The server must be gone by the time the load returns, not only at the end of the test.
    EXPECT_TRUE(serverProcesses().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, LoadFormat,
                         ::testing::Values("input.xls", "input.xlsx", "input.ods", "input.csv"),
                         [](const auto& info) {
                             // Leaves "xls" of "input.xls": GoogleTest allows only letters, digits
                             // and underscores in these names, so the dot has to go.
                             return std::string(info.param).substr(std::string("input.").size());
                         });

class SaveFormat : public ServerProcess, public ::testing::WithParamInterface<const char*> {
protected:
    void expectSavedCellForCell(const GridCells& result) {
        const std::string kind = GetParam();
        const fs::path file = folder / ("Result." + kind);
        EXPECT_TRUE(SaveGridToWorkbook(result, "Morvalent Pairsheet", file.string()));
        // The file is read back by the test's own reader and not by loadTable, so a mistake shared
        // by saving and loading cannot cancel itself out. A .csv file has no place for a sheet
        // name, hence the empty title.
        EXPECT_EQ(test::readSavedWorkbook(kind, file),
                  test::expectedWorkbook(kind == "csv" ? "" : "Morvalent Pairsheet", result));
        EXPECT_TRUE(serverProcesses().empty());
    }
};

TEST_P(SaveFormat, savedResultReadsBackCellForCell) {
    expectSavedCellForCell(test::sampleResultGrid());
}

// A match result is sent as the table rows it repeats; every format reads back the very cells.
TEST_P(SaveFormat, savedMatchResultReadsBackCellForCell) {
    expectSavedCellForCell(test::sampleMatchResult());
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, SaveFormat, ::testing::Values("xls", "xlsx", "ods", "csv"));

TEST_F(ServerProcess, refusalsTravelBackInGerman) {
    const std::string missing = (folder / "fehlt.xls").string();
    EXPECT_EQ(failureOf([&] { loadTable(missing); }),
              "Die Datei \"" + missing + "\" wurde nicht gefunden");

    // A neighbour that the refused save must leave in place; the listing below would also show any
    // temporary file left behind.
    fs::copy_file(kTable / "input.xls", folder / "Result.xls");
    fs::create_directory(folder / "Ordner.xls");
    const std::string target = (folder / "Ordner.xls").string();
    EXPECT_EQ(
        failureOf(
            [&] { SaveGridToWorkbook(test::makeGrid({{"a"}}), "Morvalent Pairsheet", target); }),
        "Die Datei \"" + target +
            "\" konnte nicht gespeichert werden: Unter diesem Namen gibt es bereits einen Ordner");
    EXPECT_EQ(test::folderEntries(folder), (std::vector<std::string>{"Ordner.xls", "Result.xls"}));
    EXPECT_TRUE(serverProcesses().empty());
}

TEST_F(ServerProcess, oneCellSheetLoadsAsOneRowAndOneColumn) {
    const fs::path oneCell =
        fs::path(PAIRSHEET_TEST_DATA_DIR) / "xls" / "xlwt-one-cell" / "input.xls";
    const TableGrid table = loadTable(oneCell.string());
    // The dump has a title line above the one cell, while the status text counts only the row
    // below it.
    EXPECT_EQ(test::dumpGrid(table), "Spalte 1\nallein\n");
    EXPECT_EQ(tableStatusText(table), "1 Zeilen, 1 Spalten");
}

// The reader's own words reach the user when the server's memory runs out while it reads.
TEST_F(ServerProcess, fileTooLargeForTheServersMemorySaysSo) {
    if (!automation::kAddressSpaceLimitApplies)
        GTEST_SKIP() << "this build runs the server without an address-space limit";
    const fs::path huge = folder / "riesig.csv";
    // A sparse file: a gigabyte that takes no room on the disk. It starts as text, so that its
    // first bytes do not refuse it as no table before its size matters.
    {
        // The inner block closes the stream, so the text is on disk before the file is stretched.
        std::ofstream text(huge.string());
        for (int row = 0; row < 10'000; ++row)
            text << "Zeile " << row << ";Text\n";
    }
    // 1 << 30 is 1,073,741,824 bytes; the stretch after the text reads as zero bytes.
    fs::resize_file(huge, std::uintmax_t{1} << 30);
    // Replaces the server from SetUp by one limited to 256 << 20 = 268,435,456 bytes, a quarter of
    // the file's size.
    automation::registerServer(
        "Excel.Application",
        automation::processServerFactory(fs::path(PAIRSHEET_BIN_DIR) / "pairsheet-server",
                                         {std::uint64_t{256} << 20, 120, 300}));
    EXPECT_EQ(failureOf([&] { loadTable(huge.string()); }),
              "Die Datei \"riesig.csv\" ist zu groß für den verfügbaren Arbeitsspeicher");
    EXPECT_TRUE(serverProcesses().empty());
}

TEST_F(ServerProcess, serverThatDiesFailsTheLoadAndLeavesTheTable) {
    // Loaded before the dying server is registered, so this load runs undisturbed.
    TableGrid table = loadTable((kTable / "input.ods").string());
    killServerBefore("Range", 1);
    // The assignment happens only if loadTable returns. As it throws, the table keeps its earlier
    // content, which the dump below confirms. Signal 9 is the SIGKILL sent by DyingServer.
    EXPECT_EQ(failureOf([&] { table = loadTable((kTable / "input.xls").string()); }),
              "Die Datei \"input.xls\" konnte nicht geladen werden: Der Tabellenserver ist "
              "abgestürzt (Signal 9). Vermutlich ist sie beschädigt; öffnen Sie sie in Ihrer "
              "Tabellenkalkulation und speichern Sie sie erneut");
    EXPECT_EQ(test::dumpGrid(table), expectedTable());
    EXPECT_TRUE(serverProcesses().empty());
}

TEST_F(ServerProcess, serverThatDiesBeforeSavingWritesNothing) {
    const fs::path file = folder / "Result.xlsx";
    // The temporary stream is closed at the end of this statement, so the old content is on disk
    // before the save starts.
    std::ofstream(file) << "alte Datei\n";
    // The third Workbooks call is the one that leads to SaveAs.
    killServerBefore("Workbooks", 3);
    const std::string message = failureOf([&] {
        SaveGridToWorkbook(test::sampleResultGrid(), "Morvalent Pairsheet", file.string());
    });
    EXPECT_NE(message.find("Tabellenserver"), std::string::npos) << message;
    EXPECT_EQ(test::fileBytes(file), "alte Datei\n");
    // The old file as the only entry shows that no partly written file stays beside it.
    EXPECT_EQ(test::folderEntries(folder), std::vector<std::string>{"Result.xlsx"});
}

TEST_F(ServerProcess, fileSizeLimitOfTheServerFailsTheSave) {
    const fs::path file = folder / "Result.ods";
    std::ofstream(file) << "alte Datei\n";
    // 20,000 rows of 6 columns make 120,000 cells, meant to outgrow the limit below. The grid is
    // built here, before any limit applies.
    const TableGrid big = test::numberedGrid(20000, 6);

    // The limit is set in a child, whose server process inherits it.
    const test::ChildOutput output = test::textFromChild([&] {
        // By default this signal ends a process that writes past its limit. Ignored, the write
        // fails with an error that can be reported. Both the ignored signal and the limit pass on
        // to a program the child starts.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both 65,536 bytes.
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return failureOf([&] { SaveGridToWorkbook(big, "Morvalent Pairsheet", file.string()); });
    });
    // Without a child that ran to its end, its text says nothing about the save, so the test stops
    // here.
    ASSERT_TRUE(output.succeeded);
    const std::string& message = output.text;

    EXPECT_NE(message.find("Result.ods"), std::string::npos) << message;
    EXPECT_NE(message.find("gespeichert werden"), std::string::npos) << message;
    EXPECT_EQ(test::fileBytes(file), "alte Datei\n");
    EXPECT_EQ(test::folderEntries(folder), std::vector<std::string>{"Result.ods"});
}

} // namespace
