// A server busy with a long call: Workbooks.Open reports how far it has read and gives the read
// up when asked.
#include "CallProgress.h"
#include "Cancellation.h"
#include "CellSources.h"
#include "Dispatch.h"
#include "LoadTable.h"
#include "RemoteServer.h"
#include "TempFolder.h"
#include "XlsxWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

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

// A table big enough that its read is still going on when the stop arrives (the .xlsx has fewer
// rows: they take longer to read, and much longer to write here).
fs::path bigTable(const fs::path& folder, const std::string& extension) {
    const fs::path file = folder / ("Gross." + extension);
    if (extension == "xlsx") {
        format_xlsx::writeXlsx(test::UniformSource(100'000, 4, "Rechnung INV-004711"), "Tabelle1",
                               file);
    } else {
        std::ofstream out(file, std::ios::binary);
        for (std::uint32_t row = 0; row < 300'000; ++row)
            out << "INV-" << row << ";Rechnung " << row << ";Posten;" << row * 7 << "\n";
    }
    return file;
}

class StopDuringRead : public ServerStop, public ::testing::WithParamInterface<const char*> {};

// The program asks to stop as soon as the server reports its first progress, in the middle of
// Workbooks.Open. The server itself answers the call with "Abgebrochen" (the program's own
// refusal of later calls would be an OperationCancelled), and it still serves Quit: it stopped
// reading, it was not ended.
TEST_P(StopDuringRead, openGivesTheReadUpWhenAsked) {
    const fs::path file = bigTable(folder.path(), GetParam());
    const auto cancellation = std::make_shared<automation::Cancellation>();
    std::string failure = "(Open kam zurück)";
    bool cancelledByTheProgram = false;
    bool quit = false;
    std::thread worker([&] {
        const automation::CancellationScope scope(cancellation);
        const automation::ProgressScope stopAtFirst(
            [&](const CallProgress&) { cancellation->cancel(); });
        const AutoObject app(automation::createObject("Excel.Application"));
        try {
            app.getObject("Workbooks").call("Open", {file.string()});
        } catch (const automation::OperationCancelled&) {
            cancelledByTheProgram = true;
        } catch (const automation::AutomationError& error) {
            failure = error.what();
        }
        app.call("Quit");
        quit = true;
    });
    worker.join();

    EXPECT_EQ(failure, "Abgebrochen");
    EXPECT_FALSE(cancelledByTheProgram);
    EXPECT_TRUE(quit);
}

INSTANTIATE_TEST_SUITE_P(CsvAndXlsx, StopDuringRead, ::testing::Values("csv", "xlsx"));

} // namespace
