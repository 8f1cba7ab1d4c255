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
#include <functional>
#include <map>
#include <string.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace pairsheet;

// Records every call as one line, naming paths relative to the test's folder and descriptors by
// the path they were opened with; the step named in failing fails with ENOSPC instead.
class RecordingCalls : public server::FileSystemCalls {
public:
    // With failing left empty no step fails. Otherwise it is the beginning of a recorded line,
    // such as "fsync".
    explicit RecordingCalls(fs::path root, std::string failing = {})
        : root_(std::move(root)), failing_(std::move(failing)) {}

    std::vector<std::string> steps;

    int mkstemp(char* pattern) override {
        // The name is taken before the real call, because mkstemp writes the random characters
        // into pattern itself.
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
        // Overwrites an earlier entry on purpose: the system hands out closed descriptor numbers
        // again, and the latest path is the one that counts.
        names_[fd] = withoutRandomPart(relative(path));
        return fd;
    }
    int fchown(int fd, uid_t owner, gid_t group) override {
        // A step chosen to fail never reaches the system, so the file stays exactly as the step
        // before left it.
        return record("fchown " + names_[fd]) ? FileSystemCalls::fchown(fd, owner, group) : fail();
    }
    int fchmod(int fd, mode_t mode) override {
        char octal[8];
        // Four octal digits and the ending zero fit the buffer; mode 0640 is recorded as "0640".
        std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
        return record("fchmod " + names_[fd] + " " + octal) ? FileSystemCalls::fchmod(fd, mode)
                                                            : fail();
    }
    int fsync(int fd) override {
        struct stat status {};
        ::fstat(fd, &status);
        // The size at the moment of the flush shows whether the content was already written. A
        // folder is not a regular file and gets no suffix.
        const std::string what =
            S_ISREG(status.st_mode) ? (status.st_size > 0 ? " (geschrieben)" : " (leer)") : "";
        return record("fsync " + names_[fd] + what) ? FileSystemCalls::fsync(fd) : fail();
    }
    int close(int fd) override {
        // The result of record is ignored, so closing always happens and a simulated failure
        // cannot leak the descriptor.
        record("close " + names_[fd]);
        return FileSystemCalls::close(fd);
    }
    int rename(const char* from, const char* to) override {
        return record("rename " + withoutRandomPart(relative(from)) + " -> " + relative(to))
                   ? FileSystemCalls::rename(from, to)
                   : fail();
    }
    int unlink(const char* path) override {
        // Always carried out as well, since the cleanup after a failed step must really remove the
        // file.
        record("unlink " + withoutRandomPart(relative(path)));
        return FileSystemCalls::unlink(path);
    }

private:
    // Works on the path text alone and follows no links, so a step shows the path the code used.
    // The root itself becomes ".", which is how flushing the folder appears.
    std::string relative(const fs::path& path) const {
        return fs::path(path).lexically_relative(root_).string();
    }
    static std::string withoutRandomPart(std::string name) {
        // Turns ".Result.csv.pairsheet-Ab12Cd" into ".Result.csv.pairsheet-XXXXXX", so that
        // expected steps can be written down. Names without the marker stay as they are.
        const std::size_t at = name.rfind(".pairsheet-");
        if (at != std::string::npos)
            name.replace(at, std::string::npos, ".pairsheet-XXXXXX");
        return name;
    }
    // Records the step; false when it is the one to fail.
    bool record(const std::string& step) {
        // Recorded before the decision, so the failing step is listed too.
        steps.push_back(step);
        // The test for empty is needed because every string starts with the empty one. All steps
        // with the given beginning fail, not only the first.
        return failing_.empty() || !step.starts_with(failing_);
    }
    static int fail() {
        // Set as a real system call would, for callers that build their message from errno.
        errno = ENOSPC;
        return -1;
    }

    fs::path root_;
    std::string failing_;
    // Path by descriptor, for the calls that are given only a number.
    std::map<int, std::string> names_;
};

const test::RowsSource kCells(test::Rows{{"neu", "1"}});

// Mode 0640 differs from the 0600 that mkstemp gives a new file, so a save that forgot to carry
// the old mode over would show.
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
    // The whole list is compared, so an additional step fails the test too. Owner and mode are set
    // before the flush, which thus covers them as well. The folder is flushed last, because the
    // rename changes the folder's entries and not the file. No unlink appears, as the rename has
    // used up the temporary name.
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
    // The link is relative and dangling: "daten/neu.csv" does not exist yet, so there is no old
    // owner to carry over and no fchown is expected below.
    fs::create_symlink("daten/neu.csv", folder.path() / "Result.csv");
    // The mask belongs to the whole process and is put back after the save. With 027 a new file
    // gets 0666 less the masked bits, which is 0640.
    const mode_t oldMask = ::umask(027);
    RecordingCalls calls(folder.path());
    server::saveWorkbookFile(kCells, "Blatt", (folder.path() / "Result.csv").string(), calls);
    ::umask(oldMask);

    // The temporary file lies in the folder of the link's target, not beside the link, since a
    // rename works only within one file system.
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
    // A rename over the link's own name would have replaced the link by a plain file.
    EXPECT_TRUE(fs::is_symlink(folder.path() / "Result.csv"));
}

// The parameter is the beginning of the step that is to fail.
class FailingStep : public ::testing::TestWithParam<const char*> {};

TEST_P(FailingStep, keepsTheOldFileAndRemovesTheTemporaryOne) {
    const test::TempFolder folder("atomic-save");
    const fs::path file = folder.path() / "Result.csv";
    writeOldFile(file);
    RecordingCalls calls(folder.path(), GetParam());
    // Stays in place when nothing is thrown, so a save that wrongly succeeds fails the message
    // check below.
    std::string message = "(gespeichert)";
    try {
        server::saveWorkbookFile(kCells, "Blatt", file.string(), calls);
    } catch (const automation::AutomationError& e) {
        message = e.what();
    }
    // Only the beginning is compared; the reason after the colon is left open.
    EXPECT_TRUE(message.starts_with("Die Datei \"" + file.string() +
                                    "\" konnte nicht gespeichert werden: "))
        << message;
    EXPECT_EQ(test::fileBytes(file), "alte Datei\n");
    EXPECT_EQ(test::folderEntries(folder.path()), std::vector<std::string>{"Result.csv"});
}

// All of these fail before the target is replaced. "fsync" hits the flush of the temporary file,
// which comes before that of the folder.
INSTANTIATE_TEST_SUITE_P(AtomicSaveOrder, FailingStep,
                         ::testing::Values("mkstemp", "open .Result", "fchown", "fchmod", "fsync",
                                           "rename"),
                         [](const auto& info) {
                             // Test names take only letters, digits and underscores, so "open
                             // .Result" is cut at the space to "open".
                             std::string name = info.param;
                             return name.substr(0, name.find(' '));
                         });

// A server ended in the middle of a save (a cancelled "Speichern", Ctrl+C, a closed terminal)
// leaves the folder as it was and ends by the signal, as its parent expects.
class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, removesTheUnfinishedFileAndEndsByTheSignal) {
    const test::TempFolder folder("atomic-save");
    const fs::path file = folder.path() / "Result.csv";
    writeOldFile(file);
    // Runs in a child process, because the signal would otherwise end the test program itself.
    const int exitCode = test::exitCodeInChild([&] {
        // Comes before the temporary file is created, so there is no moment at which the signal
        // finds a file but no cleanup.
        server::AtomicFileReplacement::removeTemporaryFileOnTermination();
        const server::AtomicFileReplacement replacement(
            server::AtomicFileReplacement::resolve(file));
        if (!fs::exists(replacement.temporaryPath()))
            return 2;
        // Raised while the replacement is still alive. A process ended by a signal runs no
        // destructors, so the file's removal cannot come from the object going out of scope.
        std::raise(GetParam());
        return 3;
    });
    // The helper reports an end by signal as 100 plus its number, for example 102 for SIGINT,
    // which keeps it apart from the block's own 2 and 3.
    EXPECT_EQ(exitCode, 100 + GetParam()) << "2: no temporary file, 3: the signal did not end it";
    EXPECT_EQ(test::fileBytes(file), "alte Datei\n");
    EXPECT_EQ(test::folderEntries(folder.path()), std::vector<std::string>{"Result.csv"});
}

// The abbreviation lacks the "SIG" prefix, so the tests are named INT, HUP and TERM.
INSTANTIATE_TEST_SUITE_P(AtomicSaveOrder, EndingSignal, ::testing::Values(SIGINT, SIGHUP, SIGTERM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Runs another program's deed at the flush of the written file, between the start of the save and
// the rename.
class InterferingCalls : public server::FileSystemCalls {
public:
    explicit InterferingCalls(std::function<void()> deed) : deed_(std::move(deed)) {}
    int fsync(int fd) override {
        // The deed is taken out before it runs, so it happens once although a save may flush more
        // than once. The check is needed because calling an empty std::function throws.
        if (deed_)
            std::exchange(deed_, nullptr)();
        return FileSystemCalls::fsync(fd);
    }

private:
    std::function<void()> deed_;
};

struct RaceCase {
    const char* name;
    // Puts the target in place before the save; the name saved to is "Result.csv".
    std::function<void(const fs::path& folder)> before;
    // What another program does while the save runs.
    std::function<void(const fs::path& folder)> during;
    // What the folder holds afterwards, as "name: content" lines.
    std::string after;
};

// GoogleTest finds this through the argument's namespace and shows the case's name in place of the
// raw bytes of the struct.
void PrintTo(const RaceCase& race, std::ostream* out) {
    *out << race.name;
}

// The mode is set afterwards by chmod, as the one given at creation would depend on the umask.
void writeFile(const fs::path& file, const std::string& content, mode_t mode = 0644) {
    std::ofstream(file, std::ios::binary) << content;
    ::chmod(file.c_str(), mode);
}

// Each entry as "name: content" (a file, with its permission bits), "name -> where" (a link) or
// "name: FIFO", one a line; the folder "daten" is walked too.
std::string folderState(const fs::path& folder) {
    std::string state;
    for (const std::string& name : test::folderEntries(folder)) {
        const fs::path entry = folder / name;
        // Links are asked about first, because the other checks follow them and would report a
        // link to a file as that file.
        if (fs::is_symlink(entry)) {
            state += name + " -> " + fs::read_symlink(entry).string() + "\n";
        } else if (fs::is_fifo(entry)) {
            // The content is not read: opening a FIFO for reading waits until something opens it
            // for writing.
            state += name + ": FIFO\n";
        } else if (fs::is_directory(entry)) {
            // Content is added without a line end of its own, so the files of the cases must end
            // in one to keep the entries apart.
            for (const std::string& inner : test::folderEntries(entry))
                state += name + "/" + inner + ": " + test::fileBytes(entry / inner);
        } else {
            struct stat status {};
            ::stat(entry.c_str(), &status);
            char mode[8];
            // The mask drops the file type and keeps the permission bits, including setuid, setgid
            // and sticky.
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
            state += name + " (" + mode + "): " + test::fileBytes(entry);
        }
    }
    return state;
}

class RaceAtTheTarget : public ::testing::TestWithParam<RaceCase> {};

TEST_P(RaceAtTheTarget, isRefusedAndLeavesWhatTheOtherProgramPutThere) {
    const test::TempFolder folder("atomic-save");
    GetParam().before(folder.path());
    // Runs inside the save, after the content is written and before the rename. The lambda refers
    // to the folder, which is declared earlier and so outlives it.
    InterferingCalls calls([&] { GetParam().during(folder.path()); });
    const fs::path file = folder.path() / "Result.csv";
    std::string message = "(gespeichert)";
    try {
        server::saveWorkbookFile(kCells, "Blatt", file.string(), calls);
    } catch (const automation::AutomationError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "Die Datei \"" + file.string() +
                           "\" konnte nicht gespeichert werden: Ein anderes Programm hat die Datei "
                           "während des Speicherns ersetzt, verschoben oder gelöscht. Was jetzt "
                           "unter dem Namen steht, bleibt unverändert");
    // The permission bits and contents show that the other program's file was neither overwritten
    // nor changed in mode.
    EXPECT_EQ(folderState(folder.path()), GetParam().after) << "no temporary file, nothing touched";
}

INSTANTIATE_TEST_SUITE_P(
    AtomicSaveOrder, RaceAtTheTarget,
    ::testing::Values(
        RaceCase{"aNewerFileTookItsPlace",
                 [](const fs::path& f) { writeFile(f / "Result.csv", "alte Datei\n"); },
                 [](const fs::path& f) {
                     // Written under another name and then renamed, so "Result.csv" becomes a
                     // different file, with another inode, and is not merely the old one with new
                     // content.
                     writeFile(f / "neuer", "neuere Datei\n", 0600);
                     fs::rename(f / "neuer", f / "Result.csv");
                 },
                 "Result.csv (0600): neuere Datei\n"},
        RaceCase{"aFifoTookItsPlace",
                 [](const fs::path& f) { writeFile(f / "Result.csv", "alte Datei\n"); },
                 [](const fs::path& f) {
                     // The name must be free first, as mkfifo fails on an existing entry.
                     fs::remove(f / "Result.csv");
                     ::mkfifo((f / "Result.csv").c_str(), 0600);
                 },
                 "Result.csv: FIFO\n"},
        RaceCase{"aFileAppearedWhereNoneWas", [](const fs::path&) {},
                 [](const fs::path& f) { writeFile(f / "Result.csv", "neuere Datei\n", 0600); },
                 "Result.csv (0600): neuere Datei\n"},
        RaceCase{"theFileWasRemoved",
                 [](const fs::path& f) { writeFile(f / "Result.csv", "alte Datei\n"); },
                 [](const fs::path& f) { fs::remove(f / "Result.csv"); }, ""},
        RaceCase{"theLinkWasPointedElsewhere",
                 [](const fs::path& f) {
                     // Both files exist from the start, so only the link changes during the save.
                     // As "daten" is walked too, a temporary file left beside either of them would
                     // show in the result.
                     fs::create_directory(f / "daten");
                     writeFile(f / "daten" / "a.csv", "Datei a\n");
                     writeFile(f / "daten" / "b.csv", "Datei b\n");
                     fs::create_symlink("daten/a.csv", f / "Result.csv");
                 },
                 [](const fs::path& f) {
                     // A link cannot be redirected in place, so it is removed and made anew.
                     // Neither the file it named before nor the one it names now may receive the
                     // saved content.
                     fs::remove(f / "Result.csv");
                     fs::create_symlink("daten/b.csv", f / "Result.csv");
                 },
                 "Result.csv -> daten/b.csv\ndaten/a.csv: Datei a\ndaten/b.csv: Datei b\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
