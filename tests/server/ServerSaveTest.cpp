// Saving through the server in-process: every format read back by an independent reader, and
// every failure leaving the folder as it was.
#include "automation/Dispatch.h"
#include "exchange/SaveWorkbook.h"
#include "server/SpreadsheetApplication.h"
#include "tests/support/ChildFaults.h"
#include "tests/support/GridDump.h"
#include "tests/support/SavedWorkbook.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace pairsheet;

// Runs the server's application object inside the test process, so a limit or a change of user
// made for a save reaches the server code directly. Such changes are made in a child, through
// inChild.
class ServerSave : public ::testing::Test {
protected:
    void SetUp() override {
        // Every request for the name gets a newly made application, so saves do not share one.
        automation::registerServer("Excel.Application",
                                   [] { return server::makeSpreadsheetApplication(); });
        folder = test::emptyFolderForThisTest("server-save");
    }
    void TearDown() override {
        // Some tests take write permission off the folder, and a test that stops early may not
        // give it back. Without it, an owner other than root could not delete the entries.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
        automation::unregisterServer("Excel.Application");
    }
    // Catches every standard exception, not only those of the automation layer, and returns its
    // text. The text for success is itself an expected result where an ordinary user's save must
    // work.
    std::string saveFailure(const TableGrid& grid, const fs::path& file) {
        try {
            SaveGridToWorkbook(grid, "Morvalent Pairsheet", file.string());
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(gespeichert)";
    }
    // Runs work in a child process and returns the text it produced: for limits and users that
    // must not touch the test process itself.
    static std::string inChild(const std::function<std::string()>& work) {
        const test::ChildOutput output = test::textFromChild(work);
        // The prefix keeps the output of a child that broke down from being taken for the message
        // of a refused save.
        return output.succeeded ? output.text : "(Kindprozess gescheitert) " + output.text;
    }
    // Root may write anything: permissions bind only on a child that has given up root.
    std::string saveFailureAsOrdinaryUser(const TableGrid& grid, const fs::path& file) {
        return inChild([&] {
            // The group is changed first: once the user is no longer root, the process may not
            // change its group any more. A test run without root skips both calls and saves as the
            // user it already has. If a change fails, the save is not tried, as it would run with
            // root's rights.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                return std::string("(Benutzerwechsel gescheitert)");
            return saveFailure(grid, file);
        });
    }
    void writeExisting(const fs::path& file, mode_t mode = 0644) {
        // A file created by a stream gets its mode reduced by the process's umask, so the wanted
        // mode is set explicitly afterwards. A mode such as 0662 would otherwise not come out
        // exactly.
        std::ofstream(file, std::ios::binary) << "alte Datei\n";
        ::chmod(file.c_str(), mode);
    }

    automation::AutomationRuntime runtime;
    fs::path folder;
};

// A name to save under and the format expected in the file. They are given apart because the name
// alone does not always show the format: "Result" and "Result.ergebnis" are both expected as xls.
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
    // The file must bear exactly the name asked for: no extension is added to "Result", and
    // "Result.XLSX" keeps its capitals.
    EXPECT_EQ(test::folderEntries(folder), std::vector<std::string>{GetParam().fileName});
}

// NUL and other control characters survive where the format holds them (.xls as they are, .xlsx
// as its "_xHHHH_" escapes, .csv as they are); .ods has no form for them and refuses the cell.
TEST_P(ServerSaveFormat, controlCharactersAreKeptOrTheCellIsRefused) {
    TableGrid grid;
    grid.setColumnCount(3);
    grid.setRowCount(2);
    // The second text needs its length of 8, since a view made from a plain literal would end at
    // the NUL after "vor". The last two already look like .xlsx escapes: "_x0041_" must come back
    // as these seven characters and not as "A", so a writer has to escape the text itself.
    const std::string_view texts[] = {"Kopf",
                                      std::string_view("vor\0nach", 8),
                                      "Steuer\x01zeichen",
                                      "\x0B vertikal \x1F",
                                      "literal _x0041_ bleibt",
                                      "_x005F_"};
    // Fills row by row, three columns wide, with the column given first: i = 1 goes to column 1,
    // row 0, which is the cell B1 named in the refusal below, and i = 4 to column 1, row 1.
    for (int i = 0; i < 6; ++i)
        grid.setCell(i % 3, i / 3, texts[i]);
    const fs::path file = folder / GetParam().fileName;
    const std::string kind = GetParam().reader;
    // The text in C1 also has a control character, but the message names B1, the first such cell
    // in row order. The empty folder shows that the refusal leaves no begun file.
    if (kind == "ods") {
        EXPECT_EQ(saveFailure(grid, file),
                  "Die Datei \"" + file.filename().string() +
                      "\" kann nicht gespeichert werden: Die Zelle B1 enthält das Zeichen U+0000, "
                      "das eine OpenDocument-Tabelle nicht speichern kann. Speichern Sie als "
                      ".xlsx, .xls oder .csv");
        EXPECT_EQ(test::folderEntries(folder), std::vector<std::string>{});
        return;
    }
    EXPECT_TRUE(SaveGridToWorkbook(grid, "Morvalent Pairsheet", file.string()));
    EXPECT_EQ(test::readSavedWorkbook(kind, file),
              test::expectedWorkbook(kind == "csv" ? "" : "Morvalent Pairsheet", grid));
}

// Covers capitals in the extension, an unknown extension, none at all, and names that consist of
// nothing but the extension, such as ".csv", which must still choose the format.
INSTANTIATE_TEST_SUITE_P(ByExtension, ServerSaveFormat,
                         ::testing::Values(Format{"Result.xls", "xls"},
                                           Format{"Result.XLSX", "xlsx"},
                                           Format{"Result.ods", "ods"}, Format{"Result.csv", "csv"},
                                           Format{"Result.ergebnis", "xls"},
                                           Format{"Result", "xls"}, Format{".csv", "csv"},
                                           Format{".XLSX", "xlsx"}, Format{".ods", "ods"}),
                         [](const auto& info) {
                             std::string name = info.param.fileName;
                             // A dot is not allowed in a test name. ".csv" becomes "_csv" and
                             // "Result.csv" becomes "Result_csv", so the names stay distinct, as
                             // GoogleTest demands.
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST_F(ServerSave, replacesAnExistingFileKeepingItsPermissionsAndOwner) {
    const fs::path file = folder / "Result.xlsx";
    writeExisting(file);
    // Owner, group and the mode below differ from what root would give a new file, so a save that
    // puts a new file in place without carrying them over is noticed. Only root may give a file
    // away, so the test stops here for anyone else.
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0) << "tests run as root";
    ::chmod(file.c_str(), 0640);
    EXPECT_TRUE(
        SaveGridToWorkbook(test::makeGrid({{"neu"}}), "Morvalent Pairsheet", file.string()));
    EXPECT_EQ(test::readSavedWorkbook("xlsx", file), "Morvalent Pairsheet\nneu\n");
    struct stat info {};
    ::stat(file.c_str(), &info);
    // The mask leaves out the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
}

TEST_F(ServerSave, aNameThatFillsAFolderEntryIsSaved) {
    // 254 bytes: the temporary file's name is shortened, and not inside a letter.
    std::string name;
    // "ü" takes two bytes in UTF-8: 125 of them are 250 bytes, and ".csv" makes 254. An entry may
    // have 255 on the usual Linux file systems, so a temporary name that adds two bytes or more no
    // longer fits uncut.
    for (int i = 0; i < 125; ++i)
        name += "ü";
    name += ".csv";
    EXPECT_TRUE(SaveGridToWorkbook(test::makeGrid({{"neu"}}), "Morvalent Pairsheet",
                                   (folder / name).string()));
    // The empty first line stands for the sheet name, which a .csv file does not have.
    EXPECT_EQ(test::readSavedWorkbook("csv", folder / name), "\nneu\n");
    EXPECT_EQ(test::folderEntries(folder), std::vector<std::string>{name});
}

TEST_F(ServerSave, aSymbolicLinkStaysALinkToTheSavedFile) {
    fs::create_directory(folder / "daten");
    writeExisting(folder / "daten" / "echt.csv");
    struct Case {
        const char* name;
        // The first link is the one the save is given; the others continue the chain.
        std::vector<std::pair<std::string, std::string>> links; // link name, what it names
        const char* file;                                       // the file the chain ends at
    };
    // A link's target is relative to the folder the link lies in, so "daten/Glied.csv" names
    // "echt.csv" and reaches daten/echt.csv. The first two cases end at the same file; the third
    // ends at one that does not exist until the save creates it.
    const Case cases[] = {
        {"link to a file in another folder",
         {{"Ergebnis.csv", "daten/echt.csv"}},
         "daten/echt.csv"},
        {"chain of links",
         {{"Kette.csv", "daten/Glied.csv"}, {"daten/Glied.csv", "echt.csv"}},
         "daten/echt.csv"},
        {"dangling link", {{"Neu.csv", "daten/neu.csv"}}, "daten/neu.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [link, target] : c.links)
            fs::create_symlink(target, folder / link);
        const fs::path saved = folder / c.links.front().first;
        // The case's own name is the cell text. The second case therefore cannot pass on what the
        // first one left in daten/echt.csv.
        EXPECT_TRUE(
            SaveGridToWorkbook(test::makeGrid({{c.name}}), "Morvalent Pairsheet", saved.string()));
        for (const auto& [link, target] : c.links) {
            EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
            // Compares the link's stored text, so a link rewritten to a full path would fail even
            // if it led to the same file.
            EXPECT_EQ(fs::read_symlink(folder / link), target) << link;
        }
        EXPECT_EQ(test::readSavedWorkbook("csv", folder / c.file),
                  "\n" + std::string(c.name) + "\n");
    }
    // Both folders are listed after all cases, so a temporary file left beside a link or beside
    // its target would show.
    EXPECT_EQ(test::folderEntries(folder),
              (std::vector<std::string>{"Ergebnis.csv", "Kette.csv", "Neu.csv", "daten"}));
    EXPECT_EQ(test::folderEntries(folder / "daten"),
              (std::vector<std::string>{"Glied.csv", "echt.csv", "neu.csv"}));
}

TEST_F(ServerSave, aDanglingLinkIntoAMissingFolderIsRefusedAndKept) {
    // Unlike the dangling link that a save may fill, this one leads into a folder that does not
    // exist, and the save must not create that folder. The message names the link the user chose,
    // not its target.
    fs::create_symlink("fehlt/neu.csv", folder / "Ergebnis.csv");
    EXPECT_EQ(saveFailure(test::makeGrid({{"neu"}}), folder / "Ergebnis.csv"),
              "Die Datei \"" + (folder / "Ergebnis.csv").string() +
                  "\" konnte nicht gespeichert werden: Der Ordner ist nicht vorhanden");
    EXPECT_EQ(fs::read_symlink(folder / "Ergebnis.csv"), "fehlt/neu.csv");
    EXPECT_EQ(test::folderEntries(folder), std::vector<std::string>{"Ergebnis.csv"});
}

// A name that is not a regular file: what it is, and how to make one.
struct SpecialTarget {
    const char* name;
    // Returns whether the node was made; on failure the test prints the system's reason from
    // errno.
    std::function<bool(const fs::path&)> make;
    // The end of the expected message, after the part all targets share.
    const char* reason;
};

class ServerSaveSpecialTarget : public ServerSave,
                                public ::testing::WithParamInterface<SpecialTarget> {};

TEST_P(ServerSaveSpecialTarget, isRefusedAndLeftAsItWas) {
    const fs::path node = folder / "Ergebnis.xls";
    ASSERT_TRUE(GetParam().make(node)) << std::strerror(errno);
    // lstat looks at the entry itself and never follows a link, so a node exchanged for a link
    // would be noticed too.
    struct stat before {};
    ::lstat(node.c_str(), &before);
    fs::create_symlink("Ergebnis.xls", folder / "Verweis.xls");

    // The same refusal must come when the node is reached through a link, and it names the path
    // that was given, the node's or the link's.
    for (const fs::path& file : {node, folder / "Verweis.xls"})
        EXPECT_EQ(saveFailure(test::makeGrid({{"neu"}}), file),
                  "Die Datei \"" + file.string() +
                      "\" konnte nicht gespeichert werden: " + GetParam().reason);

    struct stat after {};
    ::lstat(node.c_str(), &after);
    // Type and permissions, device number and inode are compared together: the same inode shows
    // that the entry was not deleted and made anew under its old name.
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(test::folderEntries(folder),
              (std::vector<std::string>{"Ergebnis.xls", "Verweis.xls"}));
}

// Makes a socket entry in the file system. Binding creates the entry, and it stays after the
// descriptor is closed, so nothing needs to listen while the test runs.
bool makeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is an array of fixed size, and the copy below also writes a final NUL. A path
    // exactly as long as the array is therefore already too long.
    if (fd < 0 || path.string().size() >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, path.c_str());
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

INSTANTIATE_TEST_SUITE_P(
    NotARegularFile, ServerSaveSpecialTarget,
    ::testing::Values(
        SpecialTarget{"folder", [](const fs::path& p) { return fs::create_directory(p); },
                      "Unter diesem Namen gibt es bereits einen Ordner"},
        SpecialTarget{"fifo", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; },
                      "Unter diesem Namen gibt es bereits eine benannte Pipe, keine gewöhnliche "
                      "Datei"},
        // The node of the null device, made in the test's folder (as root): never a real /dev node.
        SpecialTarget{"device",
                      [](const fs::path& p) {
                          return ::mknod(p.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
                      },
                      "Unter diesem Namen gibt es bereits ein Gerät, keine gewöhnliche Datei"},
        SpecialTarget{"socket", makeSocket,
                      "Unter diesem Namen gibt es bereits einen Socket, keine gewöhnliche Datei"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file the user may not write, for a user who may write its folder.
struct ReadOnlyFile {
    const char* name;
    // Used both as the user and as the group of the file.
    uid_t owner;
    mode_t mode;
};

class ServerSaveReadOnlyFile : public ServerSave,
                               public ::testing::WithParamInterface<ReadOnlyFile> {};

TEST_P(ServerSaveReadOnlyFile, isRefusedAsWriteProtectedForAnOrdinaryUser) {
    const fs::path file = folder / "Result.xls";
    writeExisting(file);
    ASSERT_EQ(::chown(file.c_str(), GetParam().owner, GetParam().owner), 0) << "tests run as root";
    ::chmod(file.c_str(), GetParam().mode);
    // Everyone may write the folder, so the user could delete or replace the entry whatever the
    // file's own mode is. The refusal must therefore come from looking at the file's permissions,
    // not from a failed write to the folder.
    fs::permissions(folder, fs::perms(0777));
    const std::string message = saveFailureAsOrdinaryUser(test::makeGrid({{"neu"}}), file);
    // The automation layer drops a description's final dot; the error box puts it back.
    EXPECT_EQ(message, "Die Datei \"" + file.string() + "\" ist schreibgeschützt");
    EXPECT_EQ(test::fileBytes(file), "alte Datei\n");
    struct stat info {};
    ::stat(file.c_str(), &info);
    // The refused save must not have opened up the file's mode to get its way.
    EXPECT_EQ(info.st_mode & 07777, GetParam().mode);
    EXPECT_EQ(test::folderEntries(folder), std::vector<std::string>{"Result.xls"});
}

// User 65534 is the one the child changes to. In the first case it owns the file, but 0444 lets
// nobody write; in the second root owns it, and the user falls under the last digit of 0644, which
// only allows reading.
INSTANTIATE_TEST_SUITE_P(ByOwner, ServerSaveReadOnlyFile,
                         ::testing::Values(ReadOnlyFile{"own_file_mode_444", 65534, 0444},
                                           ReadOnlyFile{"other_owner_mode_644", 0, 0644}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerSave, anOrdinaryUserReplacesAnotherOwnersWritableFileWithoutWideningAccess) {
    const fs::path file = folder / "Result.csv";
    // The file belongs to whoever runs the tests, as root does. The saving user then counts among
    // the others, and the last digit of 0662 lets it write but not read.
    writeExisting(file, 0662);
    fs::permissions(folder, fs::perms(0777));
    const std::string message = saveFailureAsOrdinaryUser(test::makeGrid({{"neu"}}), file);
    EXPECT_EQ(message, "(gespeichert)");
    EXPECT_EQ(test::readSavedWorkbook("csv", file), "\nneu\n");
    // The file now belongs to the saving user and group: the group gets the others' rights.
    struct stat info {};
    ::stat(file.c_str(), &info);
    EXPECT_EQ(info.st_uid, 65534u);
    // 0662 becomes 0622: the owner keeps 6, the group goes from 6 to the others' 2, and the others
    // keep 2. Members of the new group were among the others before, so a 6 would let them read a
    // file they could only write.
    EXPECT_EQ(info.st_mode & 07777, 0622u);
}

TEST_F(ServerSave, unwritableFolderKeepsTheExistingFile) {
    const fs::path file = folder / "Result.xls";
    // The file itself is writable for everyone, so the folder is the only thing that stands in the
    // way.
    writeExisting(file, 0666);
    // 0555 allows listing and entering the folder but not adding, removing or renaming entries. An
    // existing file could still be written in place, yet the save must be refused with its content
    // kept.
    fs::permissions(folder, fs::perms(0555));
    const std::string message = saveFailureAsOrdinaryUser(test::makeGrid({{"neu"}}), file);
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
    // 300 bytes and ".xls" make 304, more than the 255 a file name may have on the usual Linux
    // file systems.
    const std::string longName(300, 'x');
    TableGrid tooLong;
    // An .xls sheet holds 65,536 rows, so this is one too many. Rows count from 0: the text below
    // lies at index 65536, in the row that no longer fits.
    tooLong.setRowCount(65537);
    tooLong.setCell(0, 65536, "letzte Zeile");

    struct Case {
        fs::path file;
        TableGrid grid;
        // Only the part after the path; the loop puts the opening words and the path of each case
        // in front.
        std::string message;
    };
    // The first path uses a regular file as a folder and the second a folder that does not exist.
    // The two need different messages, although neither path can be opened.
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

    // A result too large for .xls is refused before anything is written, naming the formats that
    // hold it.
    const std::string refusal = saveFailure(tooLong, folder / "Result.xls");
    EXPECT_NE(refusal.find("Result.xls"), std::string::npos) << refusal;
    // The number is written the German way, with a dot between the thousands.
    EXPECT_NE(refusal.find("65.537 Zeilen"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(".xlsx"), std::string::npos) << refusal;
    // The message must name the file as the user knows it and not a name formed by putting a dot
    // before it.
    EXPECT_EQ(refusal.find(".Result"), std::string::npos) << refusal;

    // Checked once after all refusals, so damage done by any of them would show: both files keep
    // their content, the folder is still a folder, and no entry has been added.
    EXPECT_EQ(test::fileBytes(folder / "Result.xls"), "alte Datei\n");
    EXPECT_EQ(test::fileBytes(folder / "kein-ordner"), "alte Datei\n");
    EXPECT_TRUE(fs::is_directory(folder / "Ordner.xls"));
    EXPECT_EQ(test::folderEntries(folder),
              (std::vector<std::string>{"Ordner.xls", "Result.xls", "kein-ordner"}));
}

TEST_F(ServerSave, fileSizeLimitFailsTheSaveAndKeepsTheExistingFile) {
    const fs::path file = folder / "Result.xlsx";
    writeExisting(file);
    // Built outside the child, so the limit touches only the save.
    const TableGrid big = test::numberedGrid(20000, 6);

    // The server runs inside the child here, so the limit applies to the very process that writes
    // the workbook, with no program started in between.
    const std::string message = inChild([&] {
        // Must come before the save: with the default action the signal would end the child at the
        // first write past 65,536 bytes, and there would be no message to compare.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return saveFailure(big, file);
    });
    EXPECT_TRUE(message.starts_with("Die Datei \"Result.xlsx\"") ||
                message.starts_with("Die Datei \"" + file.string() + "'"))
        << message;
    EXPECT_NE(message.find("gespeichert werden"), std::string::npos) << message;
    // The save broke off while writing, yet the old bytes are intact, so the new content cannot
    // have gone straight into the existing file. The listing shows that the unfinished file was
    // removed.
    EXPECT_EQ(test::fileBytes(file), "alte Datei\n");
    EXPECT_EQ(test::folderEntries(folder), std::vector<std::string>{"Result.xlsx"});
}

} // namespace
