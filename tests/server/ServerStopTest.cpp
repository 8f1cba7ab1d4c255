// A server busy with a long call: Workbooks.Open reports how far it has read and gives the read
// up when asked, and a cancel that meets a save just before or after its rename has one outcome
// only: the target untouched, or the file saved and the save reported as done.
#include "automation/CallProgress.h"
#include "automation/Cancellation.h"
#include "automation/Dispatch.h"
#include "automation/RemoteServer.h"
#include "exchange/LoadTable.h"
#include "exchange/SaveWorkbook.h"
#include "formats/xlsx/XlsxWriter.h"
#include "tests/support/CellSources.h"
#include "tests/support/SavedWorkbook.h"
#include "tests/support/StopAtFirstProgress.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdlib.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace pairsheet;
using automation::AutoObject;
using automation::CallProgress;

const fs::path kTable = fs::path(PAIRSHEET_TEST_DATA_DIR) / "server" / "table";

class ServerStop : public ::testing::Test {
protected:
    void SetUp() override { registerSpreadsheetServer(PAIRSHEET_BIN_DIR); }
    void TearDown() override { automation::unregisterServer("Excel.Application"); }

    automation::AutomationRuntime runtime;
    test::TempFolder folder{"server-stop"};
};

class ReadProgress : public ServerStop, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReadProgress, openReportsTheBytesReadSoFar) {
    std::vector<CallProgress> reports;
    const automation::ProgressScope collecting(
        [&](const CallProgress& progress) { reports.push_back(progress); });
    const AutoObject app(automation::createObject("Excel.Application"));
    app.getObject("Workbooks").call("Open", {(kTable / GetParam()).string()});
    app.call("Quit");

    ASSERT_FALSE(reports.empty());
    const auto fileSize = static_cast<std::uint32_t>(fs::file_size(kTable / GetParam()));
    for (const CallProgress& progress : reports) {
        EXPECT_GT(progress.total, 0u);
        EXPECT_LE(progress.total, fileSize) << "the progress counts the file's bytes";
        EXPECT_LE(progress.done, progress.total);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, ReadProgress,
                         ::testing::Values("input.xls", "input.xlsx", "input.ods", "input.csv"),
                         [](const auto& info) {
                             return std::string(info.param).substr(std::string("input.").size());
                         });

// A table whose read reports its progress many times, so that a read held at its first report
// still has a report ahead where it can stop.
fs::path tableOfManyRows(const fs::path& folder, const std::string& extension) {
    const fs::path file = folder / ("Gross." + extension);
    if (extension == "xlsx") {
        formats::xlsx::writeXlsx(test::UniformSource(20'000, 4, "Rechnung INV-004711"), "Tabelle1",
                                 file);
    } else {
        std::ofstream out(file, std::ios::binary);
        for (std::uint32_t row = 0; row < 20'000; ++row)
            out << "INV-" << row << ";Rechnung " << row << ";Posten;" << row * 7 << "\n";
    }
    return file;
}

// The server holds its read at its first report of progress until the program's stop has
// arrived, so the stop meets the read however quickly the file would be read.
class StopDuringRead : public ServerStop, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        automation::registerServer(
            "Excel.Application",
            automation::processServerFactory(fs::path(PAIRSHEET_BIN_DIR) / "gated_read_server"));
    }
};

// The program asks to stop as soon as the server reports its first progress, in the middle of
// reading the file: in Workbooks.Open for a CSV, in Workbooks.Open or at the first range of the
// sheet for a workbook, whose sheets are read when first asked for. The server itself answers the
// call with "Abgebrochen" (the program's own refusal of later calls would be an
// OperationCancelled), and it still serves Quit: it stopped reading, it was not ended.
TEST_P(StopDuringRead, theReadIsGivenUpWhenAsked) {
    const fs::path file = tableOfManyRows(folder.path(), GetParam());
    const test::StoppedWork stopped = test::stopAtFirstProgress([&](const AutoObject& app) {
        app.getObject("Workbooks").call("Open", {file.string()});
        constexpr std::int32_t kLastCell = 11;
        AutoObject(app.getObject("ActiveSheet")
                       .getObject("Cells")
                       .call("SpecialCells", {kLastCell, automation::Variant::missing()}));
    });

    EXPECT_EQ(stopped.failure, "Abgebrochen");
    EXPECT_FALSE(stopped.cancelledByTheProgram);
    EXPECT_TRUE(stopped.quit);
    const std::vector<CallProgress>& reports = stopped.reports;
    ASSERT_EQ(reports.size(), 1u) << "the read stops at the report after the one it stood at";
    EXPECT_LT(reports.front().done, reports.front().total) << "the stop came in the middle";
}

INSTANTIATE_TEST_SUITE_P(CsvAndXlsx, StopDuringRead, ::testing::Values("csv", "xlsx"));

// Where the gated server stops a save, whether the program also ends the server there, and
// whether the file must then be saved.
struct LateCancelCase {
    const char* name;
    const char* gateCall;
    bool endServer;
    bool saved;
};

void PrintTo(const LateCancelCase& lateCancel, std::ostream* out) {
    *out << lateCancel.name;
}

class LateCancel : public ServerStop, public ::testing::WithParamInterface<LateCancelCase> {
protected:
    void SetUp() override {
        const fs::path server = fs::path(PAIRSHEET_BIN_DIR) / "gated_save_server";
        automation::registerServer("Excel.Application", automation::processServerFactory(server));
        for (const char* fifo : {"arrived", "release"})
            ASSERT_EQ(::mkfifo((gate.path() / fifo).c_str(), 0600), 0);
        ::setenv("PAIRSHEET_GATE_CALL", GetParam().gateCall, 1);
        ::setenv("PAIRSHEET_GATE_DIR", gate.path().c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("PAIRSHEET_GATE_CALL");
        ::unsetenv("PAIRSHEET_GATE_DIR");
        ServerStop::TearDown();
    }

    // Blocks until the server stands at the gate.
    void waitAtGate() const {
        const int fd = ::open((gate.path() / "arrived").c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        char byte = 0;
        EXPECT_EQ(::read(fd, &byte, 1), 1);
        ::close(fd);
    }
    // Lets a server at the gate go on. A server that has been ended holds the FIFO no longer:
    // the opening then fails at once (ENXIO) instead of waiting for a reader.
    void openGate() const {
        const int fd = ::open((gate.path() / "release").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) {
            EXPECT_TRUE(GetParam().endServer) << "a server not ended waits at the gate";
            return;
        }
        const char byte = 1;
        EXPECT_EQ(::write(fd, &byte, 1), 1);
        ::close(fd);
    }

    // Saves result while the server stands at the gate, cancels there and checks the one outcome.
    void expectOneOutcome(const GridCells& result) {
        const fs::path file = folder.path() / "Ergebnis.csv";
        std::ofstream(file, std::ios::binary) << "alte Datei\n";
        const auto cancellation = std::make_shared<automation::Cancellation>();
        std::optional<bool> saved;
        std::thread worker([&] {
            const automation::CancellationScope scope(cancellation);
            try {
                saved = SaveGridToWorkbook(result, "Morvalent Pairsheet", file.string());
            } catch (const std::exception&) {
            }
        });
        waitAtGate();
        cancellation->cancel();
        if (GetParam().endServer)
            cancellation->endServers();
        openGate();
        worker.join();

        EXPECT_EQ(test::folderEntries(folder.path()), std::vector<std::string>{"Ergebnis.csv"})
            << "no temporary file is left";
        if (GetParam().saved) {
            EXPECT_EQ(saved, std::optional<bool>(true)) << "the save is reported as done";
            EXPECT_EQ(test::readSavedWorkbook("csv", file), test::expectedWorkbook("", result));
        } else {
            EXPECT_EQ(saved, std::nullopt) << "the cancelled save reports no result";
            EXPECT_EQ(test::fileBytes(file), "alte Datei\n");
        }
    }

    test::TempFolder gate{"server-gate"};
};

TEST_P(LateCancel, cancelEitherKeepsTheTargetOrTheSaveIsDone) {
    expectOneOutcome(test::sampleResultGrid());
}

// A match result travels as the table rows it repeats and is written from them; a cancel meets
// its save alike.
TEST_P(LateCancel, cancelOfAMatchResultEitherKeepsTheTargetOrTheSaveIsDone) {
    expectOneOutcome(test::sampleMatchResult());
}

INSTANTIATE_TEST_SUITE_P(
    AtTheReplacement, LateCancel,
    ::testing::Values(LateCancelCase{"whileTheWrittenFileIsFlushed", "fsync", false, false},
                      LateCancelCase{"endedWhileTheWrittenFileIsFlushed", "fsync", true, false},
                      LateCancelCase{"duringTheRename", "rename", false, true},
                      LateCancelCase{"endedDuringTheRename", "rename", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
