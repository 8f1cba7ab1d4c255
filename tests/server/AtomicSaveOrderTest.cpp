// The order of an atomic save, recorded through the seam over its system calls: the new file is
// written and flushed before it is renamed over the target, and the folder is flushed after the
// rename. A step that fails leaves the target as it was and no temporary file behind.
#include "automation/Dispatch.h"
#include "server/AtomicFileReplacement.h"
#include "server/FileSystemCalls.h"
#include "server/WorkbookFiles.h"
#include "tests/support/CellSources.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SavedWorkbook.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace pairsheet;

// Records every call as one line, naming paths relative to the test's folder and descriptors by
// the path they were opened with; the step named in failing fails with ENOSPC instead.
class RecordingCalls : public server::FileSystemCalls {
public:
    explicit RecordingCalls(fs::path root, std::string failing = {})
        : root_(std::move(root)), failing_(std::move(failing)) {}

    std::vector<std::string> steps;

    int mkstemp(char* pattern) override {
        const std::string name = withoutRandomPart(relative(pattern));
        if (!record("mkstemp " + name))
            return fail();
        const int fd = FileSystemCalls::mkstemp(pattern);
        names_[fd] = name;
        return fd;
    }
    int open(const char* path, int flags) override {
        if (!record("open " + withoutRandomPart(relative(path))))
            return fail();
        const int fd = FileSystemCalls::open(path, flags);
        names_[fd] = withoutRandomPart(relative(path));
        return fd;
    }
    int fchown(int fd, uid_t owner, gid_t group) override {
        return record("fchown " + names_[fd]) ? FileSystemCalls::fchown(fd, owner, group) : fail();
    }
    int fchmod(int fd, mode_t mode) override {
        char octal[8];
        std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
        return record("fchmod " + names_[fd] + " " + octal) ? FileSystemCalls::fchmod(fd, mode)
                                                            : fail();
    }
    int fsync(int fd) override {
        struct stat status {};
        ::fstat(fd, &status);
        const std::string what =
            S_ISREG(status.st_mode) ? (status.st_size > 0 ? " (geschrieben)" : " (leer)") : "";
        return record("fsync " + names_[fd] + what) ? FileSystemCalls::fsync(fd) : fail();
    }
    int close(int fd) override {
        record("close " + names_[fd]);
        return FileSystemCalls::close(fd);
    }
    int rename(const char* from, const char* to) override {
        return record("rename " + withoutRandomPart(relative(from)) + " -> " + relative(to))
                   ? FileSystemCalls::rename(from, to)
                   : fail();
    }
    int unlink(const char* path) override {
        record("unlink " + withoutRandomPart(relative(path)));
        return FileSystemCalls::unlink(path);
    }

private:
    std::string relative(const fs::path& path) const {
        return fs::path(path).lexically_relative(root_).string();
    }
    static std::string withoutRandomPart(std::string name) {
        const std::size_t at = name.rfind(".pairsheet-");
        if (at != std::string::npos)
            name.replace(at, std::string::npos, ".pairsheet-XXXXXX");
        return name;
    }
    // Records the step; false when it is the one to fail.
    bool record(const std::string& step) {
        steps.push_back(step);
        return failing_.empty() || !step.starts_with(failing_);
    }
    static int fail() {
        errno = ENOSPC;
        return -1;
    }

    fs::path root_;
    std::string failing_;
    std::map<int, std::string> names_;
};

const test::RowsSource kCells(test::Rows{{"neu", "1"}});

void writeOldFile(const fs::path& file) {
    std::ofstream(file, std::ios::binary) << "alte Datei\n";
    ::chmod(file.c_str(), 0640);
}

TEST(AtomicSaveOrder, writesFlushesRenamesThenFlushesTheFolder) {
    const test::TempFolder folder("atomic-save");
    writeOldFile(folder.path() / "Result.csv");
    RecordingCalls calls(folder.path());
    server::saveWorkbookFile(kCells, "Blatt", (folder.path() / "Result.csv").string(), calls);

    const std::string temporary = ".Result.csv.pairsheet-XXXXXX";
    EXPECT_EQ(calls.steps, (std::vector<std::string>{
                               "mkstemp " + temporary,
                               "close " + temporary,
                               "open " + temporary,
                               "fchown " + temporary,
                               "fchmod " + temporary + " 0640",
                               "fsync " + temporary + " (geschrieben)",
                               "close " + temporary,
                               "rename " + temporary + " -> Result.csv",
                               "open .",
                               "fsync .",
                               "close .",
                           }));
    EXPECT_EQ(test::readSavedWorkbook("csv", folder.path() / "Result.csv"), "\nneu|1\n");
}

TEST(AtomicSaveOrder, aLinkedFileIsReplacedBesideItselfAndANewOneGetsTheUmaskMode) {
    const test::TempFolder folder("atomic-save");
    fs::create_directory(folder.path() / "daten");
    fs::create_symlink("daten/neu.csv", folder.path() / "Result.csv");
    const mode_t oldMask = ::umask(027);
    RecordingCalls calls(folder.path());
    server::saveWorkbookFile(kCells, "Blatt", (folder.path() / "Result.csv").string(), calls);
    ::umask(oldMask);

    const std::string temporary = "daten/.neu.csv.pairsheet-XXXXXX";
    EXPECT_EQ(calls.steps, (std::vector<std::string>{
                               "mkstemp " + temporary,
                               "close " + temporary,
                               "open " + temporary,
                               "fchmod " + temporary + " 0640",
                               "fsync " + temporary + " (geschrieben)",
                               "close " + temporary,
                               "rename " + temporary + " -> daten/neu.csv",
                               "open daten",
                               "fsync daten",
                               "close daten",
                           }));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "Result.csv"));
}

class FailingStep : public ::testing::TestWithParam<const char*> {};

TEST_P(FailingStep, keepsTheOldFileAndRemovesTheTemporaryOne) {
    const test::TempFolder folder("atomic-save");
    const fs::path file = folder.path() / "Result.csv";
    writeOldFile(file);
    RecordingCalls calls(folder.path(), GetParam());
    std::string message = "(gespeichert)";
    try {
        server::saveWorkbookFile(kCells, "Blatt", file.string(), calls);
    } catch (const automation::AutomationError& e) {
        message = e.what();
    }
    EXPECT_TRUE(message.starts_with("Die Datei \"" + file.string() +
                                    "\" konnte nicht gespeichert werden: "))
        << message;
    EXPECT_EQ(test::fileBytes(file), "alte Datei\n");
    EXPECT_EQ(test::folderEntries(folder.path()), std::vector<std::string>{"Result.csv"});
}

INSTANTIATE_TEST_SUITE_P(AtomicSaveOrder, FailingStep,
                         ::testing::Values("mkstemp", "open .Result", "fchown", "fchmod", "fsync",
                                           "rename"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find(' '));
                         });

// A server ended in the middle of a save (a cancelled "Speichern") leaves the folder as it was.
TEST(AtomicSaveOrder, terminationRemovesTheUnfinishedFile) {
    const test::TempFolder folder("atomic-save");
    const fs::path file = folder.path() / "Result.csv";
    writeOldFile(file);
    const int exitCode = test::exitCodeInChild([&] {
        server::AtomicFileReplacement::removeTemporaryFileOnTermination();
        const server::AtomicFileReplacement replacement(
            server::AtomicFileReplacement::resolve(file));
        if (!fs::exists(replacement.temporaryPath()))
            return 2;
        std::raise(SIGTERM);
        return 3;
    });
    EXPECT_EQ(exitCode, 128 + SIGTERM) << "2: no temporary file, 3: the signal did not end it";
    EXPECT_EQ(test::fileBytes(file), "alte Datei\n");
    EXPECT_EQ(test::folderEntries(folder.path()), std::vector<std::string>{"Result.csv"});
}

} // namespace
