// Saving through the server in-process: every format read back by an independent reader, and
// every failure leaving the folder as it was.
#include "ChildFaults.h"
#include "Dispatch.h"
#include "GridDump.h"
#include "SaveWorkbook.h"
#include "SavedWorkbook.h"
#include "SpreadsheetApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace pairsheet;
using automation::AutomationError;

// The running test's name as one folder name (parameterised names hold a "/").
std::string testName() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

class ServerSave : public ::testing::Test {
protected:
    void SetUp() override {
        automation::registerServer("Excel.Application",
                                   [] { return server::makeSpreadsheetApplication(); });
        folder = fs::temp_directory_path() /
                 ("server-save-" + std::to_string(::getpid()) + "-" + testName());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
        automation::unregisterServer("Excel.Application");
    }
    std::string saveFailure(const TableGrid& grid, const fs::path& file) {
        try {
            SaveGridToWorkbook(grid, "Morvalent Pairsheet", file.string());
        } catch (const AutomationError& e) {
            return e.what();
        }
        return "(gespeichert)";
    }
    // Runs work in a child process and returns the text it produced: for limits and users that
    // must not touch the test process itself.
    static std::string inChild(const std::function<std::string()>& work) {
        const test::ChildOutput output = test::textFromChild(work);
        return output.succeeded ? output.text : "(Kindprozess gescheitert) " + output.text;
    }
    void writeExisting(const fs::path& file) {
        std::ofstream(file, std::ios::binary) << "alte Datei\n";
    }

    automation::AutomationRuntime runtime;
    fs::path folder;
};

struct Format {
    const char* fileName;
    const char* reader;
};

class ServerSaveFormat : public ServerSave, public ::testing::WithParamInterface<Format> {};

TEST_P(ServerSaveFormat, savesEveryCellAsTextUnderTheSheetName) {
    const TableGrid grid = test::sampleResultGrid();
    const fs::path file = folder / GetParam().fileName;
    EXPECT_TRUE(SaveGridToWorkbook(grid, "Morvalent Pairsheet", file.string()));
    const std::string kind = GetParam().reader;
    EXPECT_EQ(test::readSavedWorkbook(kind, file),
              test::expectedWorkbook(kind == "csv" ? "" : "Morvalent Pairsheet", grid));
    EXPECT_EQ(test::folderEntries(folder), std::vector<std::string>{GetParam().fileName});
}

INSTANTIATE_TEST_SUITE_P(ByExtension, ServerSaveFormat,
                         ::testing::Values(Format{"Result.xls", "xls"},
                                           Format{"Result.XLSX", "xlsx"},
                                           Format{"Result.ods", "ods"}, Format{"Result.csv", "csv"},
                                           Format{"Result.ergebnis", "xls"},
                                           Format{"Result", "xls"}, Format{".csv", "csv"},
                                           Format{".XLSX", "xlsx"}, Format{".ods", "ods"}),
                         [](const auto& info) {
                             std::string name = info.param.fileName;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST_F(ServerSave, replacesAnExistingFileKeepingItsPermissions) {
    const fs::path file = folder / "Result.xlsx";
    writeExisting(file);
    ::chmod(file.c_str(), 0640);
    EXPECT_TRUE(
        SaveGridToWorkbook(test::makeGrid({{"neu"}}), "Morvalent Pairsheet", file.string()));
    EXPECT_EQ(test::readSavedWorkbook("xlsx", file), "Morvalent Pairsheet\nneu\n");
    struct stat info {};
    ::stat(file.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(ServerSave, unwritableFolderKeepsTheExistingFile) {
    const fs::path file = folder / "Result.xls";
    writeExisting(file);
    fs::permissions(folder, fs::perms(0555));
    // Root writes into read-only folders: the save then runs in a child as an ordinary user.
    const std::string message = inChild([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return std::string("(Benutzerwechsel gescheitert)");
        return saveFailure(test::makeGrid({{"neu"}}), file);
    });
    EXPECT_EQ(message, "Die Datei \"" + file.string() +
                           "\" konnte nicht gespeichert werden: Keine Berechtigung, in diesen "
                           "Ordner zu schreiben");
    fs::permissions(folder, fs::perms(0755));
    EXPECT_EQ(test::fileBytes(file), "alte Datei\n");
    EXPECT_EQ(test::folderEntries(folder), std::vector<std::string>{"Result.xls"});
}

TEST_F(ServerSave, failedSavesLeaveTheFolderAsItWas) {
    writeExisting(folder / "Result.xls");
    writeExisting(folder / "kein-ordner");
    fs::create_directory(folder / "Ordner.xls");
    const std::string longName(300, 'x');
    TableGrid tooLong;
    tooLong.setRowCount(65537);
    tooLong.setCell(0, 65536, "letzte Zeile");

    struct Case {
        fs::path file;
        TableGrid grid;
        std::string message;
    };
    const Case cases[] = {
        {folder / "kein-ordner" / "Result.xls", test::makeGrid({{"a"}}),
         "\" konnte nicht gespeichert werden: Ein Teil des Pfades ist kein Ordner"},
        {folder / "fehlt" / "Result.xls", test::makeGrid({{"a"}}),
         "\" konnte nicht gespeichert werden: Der Ordner ist nicht vorhanden"},
        {folder / "Ordner.xls", test::makeGrid({{"a"}}),
         "\" konnte nicht gespeichert werden: Unter diesem Namen gibt es bereits einen Ordner"},
        {folder / (longName + ".xls"), test::makeGrid({{"a"}}),
         "\" konnte nicht gespeichert werden: Der Dateiname ist zu lang"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(saveFailure(c.grid, c.file), "Die Datei \"" + c.file.string() + c.message);

    // The .xls writer refuses before writing and names the formats that hold the result.
    const std::string refusal = saveFailure(tooLong, folder / "Result.xls");
    EXPECT_NE(refusal.find("Result.xls"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("65.537 Zeilen"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(".xlsx"), std::string::npos) << refusal;
    EXPECT_EQ(refusal.find(".Result"), std::string::npos) << refusal;

    EXPECT_EQ(test::fileBytes(folder / "Result.xls"), "alte Datei\n");
    EXPECT_EQ(test::fileBytes(folder / "kein-ordner"), "alte Datei\n");
    EXPECT_TRUE(fs::is_directory(folder / "Ordner.xls"));
    EXPECT_EQ(test::folderEntries(folder),
              (std::vector<std::string>{"Ordner.xls", "Result.xls", "kein-ordner"}));
}

TEST_F(ServerSave, fileSizeLimitFailsTheSaveAndKeepsTheExistingFile) {
    const fs::path file = folder / "Result.xlsx";
    writeExisting(file);
    TableGrid big;
    big.setColumnCount(6);
    big.setRowCount(20000);
    for (int r = 0; r < big.rowCount(); ++r)
        for (int c = 0; c < 6; ++c)
            big.setCell(c, r, "Zelle " + std::to_string(r) + "/" + std::to_string(c));

    const std::string message = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return saveFailure(big, file);
    });
    EXPECT_TRUE(message.starts_with("Die Datei \"Result.xlsx\"") ||
                message.starts_with("Die Datei \"" + file.string() + "'"))
        << message;
    EXPECT_NE(message.find("gespeichert werden"), std::string::npos) << message;
    EXPECT_EQ(test::fileBytes(file), "alte Datei\n");
    EXPECT_EQ(test::folderEntries(folder), std::vector<std::string>{"Result.xlsx"});
}

} // namespace
