/*
 * Saves tables of texts with the .xlsx writer and looks at the result from outside: a Python
 * script reads the file with openpyxl and prints its cells, which are parsed into a ReadBack and
 * compared with what was written. Saves that must fail are checked by their message and by the
 * absence of the output file. The ZIP64 tests lower a threshold that later saves share, so it has
 * to be put back after use. Each test works in a TempFolder of its own.
 */
#include "formats/xlsx/XlsxWriter.h"
#include "formats/xlsx/XlsxReader.h"
#include "tests/support/CellSources.h"
#include "tests/support/RepeatedText.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThrownMessage.h"
#include "workbook/SheetDump.h"
#include "workbook/WorkbookError.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pairsheet::test;
using pairsheet::formats::xlsx::writeXlsx;
using pairsheet::workbook::WorkbookError;

namespace {

// What openpyxl, an independent reader, finds in a saved file: the sheet names and each stored
// cell as "row,column" -> (data type, text). openpyxl leaves _xHHHH_ escapes as stored; the script
// resolves them as the spreadsheet application does, so the texts compare with what was written.
struct ReadBack {
    std::vector<std::string> sheetNames;
    // Cells of the first worksheet only. Rows and columns count from 1, and a cell without a value
    // has no entry.
    std::map<std::pair<int, int>, std::pair<std::string, std::string>> cells;
};

// Prints "S<hex>" for each sheet and "C row column type hex" for each cell. Hex keeps spaces and
// line breaks inside a text from being taken for the ends of fields or lines. re.split with a
// capturing group puts the runs of escapes at the odd indexes; a run is decoded as a whole, so
// that _xD83D__xDE00_ becomes one emoji instead of two halves.
constexpr const char* kReaderScript = R"(
import re, sys, openpyxl
def unescape(text):
    def unit(m):
        return int(m.group(1), 16).to_bytes(2, 'little')
    parts = re.split(r'((?:_x[0-9A-Fa-f]{4}_)+)', text)
    out = []
    for i, part in enumerate(parts):
        if i % 2:
            units = b''.join(unit(m) for m in re.finditer(r'_x([0-9A-Fa-f]{4})_', part))
            out.append(units.decode('utf-16-le', 'surrogatepass'))
        else:
            out.append(part)
    return ''.join(out)
book = openpyxl.load_workbook(sys.argv[1])
out = sys.stdout.buffer
for ws in book.worksheets:
    out.write(b'S' + ws.title.encode('utf-8').hex().encode() + b'\n')
for row in book.worksheets[0].iter_rows():
    for cell in row:
        if cell.value is None:
            continue
        text = unescape(cell.value) if isinstance(cell.value, str) else str(cell.value)
        out.write(b'C %d %d %s %s\n' % (cell.row, cell.column, cell.data_type.encode(),
                                         text.encode('utf-8').hex().encode()))
)";

std::string fromHex(const std::string& hex) {
    std::string out;
    // Two digits make one byte, so "c3bc" gives the two UTF-8 bytes of "ü". An odd last digit is
    // ignored.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

ReadBack readWithOpenpyxl(const fs::path& file, const fs::path& scratch) {
    const fs::path script = scratch / "read_back.py";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before Python is started.
    std::ofstream(script) << kReaderScript;
    const std::string command =
        "/usr/bin/python3 '" + script.string() + "' '" + file.string() + "'";
    const auto [output, status] = runProgram(command);
    // An EXPECT, because GoogleTest's fatal assertions cannot be used in a function that returns a
    // value. After a failure the parsing goes on with whatever was printed.
    EXPECT_EQ(status, 0) << "openpyxl could not read " << file;

    ReadBack result;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        // No space follows the S, so the whole sheet line is one field; a C stands alone and its
        // four values are read below.
        if (kind.rfind('S', 0) == 0) {
            result.sheetNames.push_back(fromHex(kind.substr(1)));
        } else {
            int row = 0, column = 0;
            std::string type, hex;
            fields >> row >> column >> type >> hex;
            result.cells[{row, column}] = {type, fromHex(hex)};
        }
    }
    return result;
}

} // namespace

TEST(XlsxWriter, everyCellReadsBackAsTheSameText) {
    // Texts that are easily changed on the way: a formula, leading zeros, a number and TRUE must
    // stay texts, and outer spaces must be kept. XML parsers turn a raw carriage return into a
    // line feed, so "\r" survives only as an escape. Both long texts have exactly the 32,767
    // UTF-16 units a cell may hold: 32,767 umlauts, or 16,383 emojis of two units each plus the
    // "x".
    const std::vector<std::vector<std::string>> rows = {
        {"Übereinstimmungen", "", "Spalte 3", ""},
        {"Grüße aus Köln", "東京都", "😀👍🏽", "مرحبا"},
        {"=1+2", "0042", "1,5", "TRUE"},
        {" Leerzeichen ", "Zeile 1\nZeile 2", "Tab\tTab", "Steuer\x01zeichen\r"},
        {"literal _x0041_ bleibt", "a&b<c>\"d'", "", ""},
        {"", "", "", ""},
        {repeated("ä", 32767), repeated("😀", 16383) + "x", "", "Ende"},
    };
    TempFolder folder("xlsx-writer");
    const fs::path file = folder.path() / "Ergebnis.xlsx";
    writeXlsx(RowsSource(rows), "Morvalent Pairsheet", file);

    const ReadBack back = readWithOpenpyxl(file, folder.path());
    EXPECT_EQ(back.sheetNames, std::vector<std::string>{"Morvalent Pairsheet"});
    std::map<std::pair<int, int>, std::pair<std::string, std::string>> expected;
    // Places are shifted to count from 1, so "Spalte 3" at rows[0][2] is expected at {1, 3}. Empty
    // texts must leave no cell, and every other cell must have the type "s", a text.
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty())
                expected[{int(r) + 1, int(c) + 1}] = {"s", rows[r][c]};
    // Together with the loop below, which looks only for expected cells, the equal count rules out
    // extra ones.
    EXPECT_EQ(back.cells.size(), expected.size());
    for (const auto& [place, cell] : expected) {
        const auto found = back.cells.find(place);
        ASSERT_NE(found, back.cells.end()) << "row " << place.first << " column " << place.second;
        EXPECT_EQ(found->second, cell) << "row " << place.first << " column " << place.second;
    }
}

TEST(XlsxWriter, refusesWhatTheFormatCannotHoldAndWritesNothing) {
    // Each case goes just past one limit: 1,048,577 rows against 1,048,576, 16,385 columns against
    // 16,384, and a text one unit too long. The last has a character that sheet names may not
    // contain.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> write;
        const char* message;
    } cases[] = {
        {"too many rows",
         [](const fs::path& f) { writeXlsx(UniformSource(1048577, 2, "x"), "Blatt", f); },
         "Die Datei \"out.xlsx\" kann nicht gespeichert werden: Das Ergebnis hat 1.048.577 Zeilen, "
         "eine Excel-Arbeitsmappe (.xlsx) fasst aber höchstens 1.048.576 Zeilen. Speichern Sie als "
         ".csv."},
        {"too many columns",
         [](const fs::path& f) { writeXlsx(UniformSource(3, 16385, ""), "Blatt", f); },
         "Die Datei \"out.xlsx\" kann nicht gespeichert werden: Das Ergebnis hat 16.385 Spalten, "
         "eine Excel-Arbeitsmappe (.xlsx) fasst aber höchstens 16.384 Spalten. Speichern Sie als "
         ".csv."},
        {"text over the limit counted in UTF-16 units",
         [](const fs::path& f) {
             // 16,384 emojis of two units each make 32,768, one more than allowed. Second row and
             // second column give the B2 of the message.
             writeXlsx(RowsSource({{"a", "b"}, {"c", repeated("😀", 16384)}}), "Blatt", f);
         },
         "Die Datei \"out.xlsx\" kann nicht gespeichert werden: Die Zelle B2 enthält 32.768 "
         "Zeichen, eine Excel-Arbeitsmappe (.xlsx) fasst aber höchstens 32.767 Zeichen je "
         "Zelle. Speichern Sie als .csv."},
        {"sheet name with a slash",
         [](const fs::path& f) { writeXlsx(RowsSource({{"a"}}), "Jan/Feb", f); },
         "Die Datei \"out.xlsx\" kann nicht gespeichert werden: Der Blattname \"Jan/Feb\" ist in "
         "einer Excel-Arbeitsmappe nicht erlaubt, er enthält eines der Zeichen [ ] : * ? / \\."},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that a file left by one case cannot be mistaken for the
        // output of the next.
        TempFolder folder("xlsx-writer");
        const fs::path file = folder.path() / "out.xlsx";
        EXPECT_EQ(messageOf<WorkbookError>([&] { c.write(file); }), c.message) << c.name;
        EXPECT_FALSE(fs::exists(file)) << c.name;
    }
}

TEST(XlsxWriter, missingFolderIsReportedByName) {
    TempFolder folder("xlsx-writer");
    EXPECT_EQ(messageOf<WorkbookError>([&] {
                  writeXlsx(RowsSource({{"a"}}), "Blatt", folder.path() / "fehlt" / "out.xlsx");
              }),
              "Die Datei \"out.xlsx\" kann nicht gespeichert werden. Der Ordner ist nicht "
              "vorhanden.");
    // The missing folder must not have been created, nor anything left beside it.
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(XlsxWriter, fullDiskLeavesNoPartialFile) {
    TempFolder folder("xlsx-writer");
    const fs::path file = folder.path() / "voll.xlsx";
    int channel[2];
    // The pipe carries the message back: the child has its own copy of the memory, so a failed
    // EXPECT in it would not be seen by this process.
    ASSERT_EQ(::pipe(channel), 0);
    // The size limit set below holds only for the child; set in this process, it would also bind
    // the tests that follow.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file size limit stands in for a full disk: writes past it fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        // 16 KiB. The default action of SIGXFSZ ends the process, so ignoring the signal is what
        // lets the failed write return to the writer as an error.
        const rlimit limit{16 * 1024, 16 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<std::vector<std::string>> rows;
        // The numbers vary from row to row: row 200 holds "Zeile 583797" and "40000".
        for (int r = 0; r < 2000; ++r)
            rows.push_back({"Zeile " + std::to_string(r * 7919 % 1000003), std::to_string(r * r)});
        const std::string message =
            messageOf<WorkbookError>([&] { writeXlsx(RowsSource(rows), "Blatt", file); });
        // _exit follows at once, so neither the child's exit handlers nor its copy of the
        // TempFolder's destructor run while the parent still uses the folder.
        [[maybe_unused]] const auto written = ::write(channel[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    // The parent's own writing end must be closed by now; otherwise the read loop would wait
    // forever for the end of the data.
    std::string message;
    char buffer[1024];
    // Ends when read returns 0, which happens once the child has exited. A child that died early
    // has sent nothing, so the message comparison below fails.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The temporary files are larger than the finished file, so they reach the limit first.
    EXPECT_EQ(message, "Die Datei \"voll.xlsx\" kann nicht gespeichert werden. Die Zwischendateien "
                       "konnten nicht vollständig geschrieben werden; vermutlich ist im Ordner für "
                       "temporäre Dateien nicht genug Platz.");
    EXPECT_FALSE(fs::exists(file));
}

// A sheet estimated past the ZIP64 threshold is written with ZIP64 fields in its local headers
// (libxlsxwriter leaves them out of the central directory). The writer's own check of the
// finished file accepts it, and so do independent readers: every cell is there. Loading it again
// gives the same sheet as the same rows saved without ZIP64.
TEST(XlsxWriter, aSheetPastTheZip64ThresholdSavesAndReadsBackWhole) {
    Rows rows;
    // Every text names its place; the last of the 9,900 cells is "Z299S32".
    for (int r = 0; r < 300; ++r) {
        rows.emplace_back();
        for (int c = 0; c < 33; ++c)
            rows.back().push_back("Z" + std::to_string(r) + "S" + std::to_string(c));
    }
    TempFolder folder("xlsx-writer");
    const fs::path plain = folder.path() / "Klein.xlsx";
    writeXlsx(RowsSource(rows), "Morvalent Pairsheet", plain);
    const fs::path file = folder.path() / "Gross.xlsx";
    {
        // With a threshold of 0 this small sheet already counts as too large for plain ZIP. The
        // call returns the value it replaces.
        const std::uint64_t previous = pairsheet::formats::xlsx::setZip64Threshold(0);
        // Puts the old threshold back at the end of the block, even when writeXlsx throws.
        struct RestoreThreshold {
            std::uint64_t value;
            ~RestoreThreshold() { pairsheet::formats::xlsx::setZip64Threshold(value); }
        } const restore{previous};
        writeXlsx(RowsSource(rows), "Morvalent Pairsheet", file);
    }
    const std::string loaded =
        pairsheet::workbook::dumpSheet(pairsheet::formats::xlsx::readXlsx(file).sheets.at(0));
    // Looking for the last cell keeps two equally truncated sheets from passing as equal.
    EXPECT_NE(loaded.find("Z299S32"), std::string::npos);
    EXPECT_EQ(loaded, pairsheet::workbook::dumpSheet(
                          pairsheet::formats::xlsx::readXlsx(plain).sheets.at(0)));

    // A local header starts with a four-byte signature, followed by the version needed, low byte
    // first, so header[4] holds the version. The zeros make a failed read miss the 45.
    char header[6] = {};
    std::ifstream(file, std::ios::binary).read(header, sizeof header);
    EXPECT_EQ(header[4], 45) << "the first local header needs version 4.5, that of ZIP64";
    // testzip returns the name of the first damaged member, or None when there is none.
    const auto [tested, status] = runProgram("/usr/bin/python3 -c 'import sys, zipfile; "
                                             "print(zipfile.ZipFile(sys.argv[1]).testzip())' '" +
                                             file.string() + "'");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(tested, "None\n") << "Python's zipfile finds every member's CRC-32 right";
    const ReadBack back = readWithOpenpyxl(file, folder.path());
    // Fatal, because at() below would throw for a missing cell.
    ASSERT_EQ(back.cells.size(), 300u * 33u);
    for (int r = 0; r < 300; ++r)
        for (int c = 0; c < 33; ++c)
            EXPECT_EQ(back.cells.at({r + 1, c + 1}).second, rows[r][c]);
}

// The estimate that decides on ZIP64 is never below what is written: with the threshold one byte
// below the size of the written sheet part, ZIP64 is chosen, for the texts that escaping
// lengthens most.
TEST(XlsxWriter, theSizeEstimateCoversTheWrittenSheetPart) {
    // Escaping makes these texts grow: the single byte \x01 becomes the seven of "_x0001_",
    // "_x0041_" grows from seven bytes to thirteen, and "&" from one to the five of "&amp;".
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"control characters", repeated("\x01\x02\x1F", 30)},
        {"literal escapes", repeated("_x0041_", 20)},
        {"entities", repeated("&<>\"'", 30)},
        {"invalid UTF-8", repeated("\xFF\xFE", 40)},
        {"non-characters", repeated("\xEF\xBF\xBE\xEF\xBF\xBF", 20)},
        {"ordinary texts", "Rechnung 4711 Müller GmbH"},
    };
    TempFolder folder("xlsx-writer");
    for (const auto& [name, text] : cases) {
        const Rows rows(200, std::vector<std::string>(5, text));
        const fs::path file = folder.path() / "Schaetzung.xlsx";
        writeXlsx(RowsSource(rows), "Blatt", file);
        // file_size is the uncompressed size of the sheet part, the number that the estimate must
        // reach.
        const auto [size, status] = runProgram(
            "/usr/bin/python3 -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1])"
            ".getinfo(\"xl/worksheets/sheet1.xml\").file_size)' '" +
            file.string() + "'");
        ASSERT_EQ(status, 0) << name;

        // If the part has 50,000 bytes, the threshold becomes 49,999, and an estimate of 50,000 or
        // more lies past it. stoull stops at the line break that print adds.
        const std::uint64_t previous =
            pairsheet::formats::xlsx::setZip64Threshold(std::stoull(size) - 1);
        writeXlsx(RowsSource(rows), "Blatt", file);
        pairsheet::formats::xlsx::setZip64Threshold(previous);
        char header[6] = {};
        std::ifstream(file, std::ios::binary).read(header, sizeof header);
        // 45 shows that ZIP64 was chosen, and so that the estimate was large enough.
        EXPECT_EQ(header[4], 45) << name << ": the estimate is below the " << size
                                 << " bytes written";
    }
}
