// Tests of the CSV writer: saved files are read back by Python's csv module (as a German
// spreadsheet user's file would be opened: ";" and UTF-8 with BOM), and failures leave no file.
#include "formats/csv/CsvReader.h"
#include "formats/csv/CsvWriter.h"
#include "tests/support/CellSources.h"
#include "tests/support/ChildFaults.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThrownMessage.h"
#include "workbook/SheetDump.h"
#include "workbook/WorkbookError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pairsheet::test;
using pairsheet::formats::csv::writeCsv;
using pairsheet::workbook::WorkbookError;

namespace {

// Runs Python's csv reader on the file and returns one line per row, fields joined by "|" with
// "\\", "|", CR and LF escaped.
std::string readBackWithPython(const fs::path& file) {
    // The backslash is doubled first in e, since doubling it last would also double the
    // backslashes that the other three escapes have just added. The utf-8-sig codec drops the
    // byte-order mark, and newline='' hands CR and LF to the csv module unchanged.
    const std::string script = "import csv,sys\n"
                               "e=lambda v: "
                               "v.replace('\\\\','\\\\\\\\').replace('|','\\\\|').replace('\\r','"
                               "\\\\r').replace('\\n','\\\\n')\n"
                               "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                               "    for row in csv.reader(f, delimiter=';'):\n"
                               "        sys.stdout.write('|'.join(e(v) for v in row) + '\\n')\n";
    const fs::path scriptFile = file.parent_path() / "readback.py";
    // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
    // closed before Python starts.
    std::ofstream(scriptFile) << script;
    const std::string command =
        "/usr/bin/python3 '" + scriptFile.string() + "' '" + file.string() + "'";
    auto [out, status] = runProgram(command);
    // A failed run changes the returned text, so the caller's comparison fails and shows the
    // status beside the output.
    if (status != 0)
        out += "python exit status " + std::to_string(status);
    return out;
}

// What readBackWithPython prints for rows: the cell dump's escapes, and a carriage return as \r.
std::string expectedReadBack(const Rows& rows) {
    std::string out;
    for (const auto& row : rows) {
        // Empty fields still get their separators: a row of four empty texts gives "|||" and a
        // line break.
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += '|';
            for (char ch : pairsheet::workbook::escapedCellText(row[c]))
                out += ch == '\r' ? std::string("\\r") : std::string(1, ch);
        }
        out += '\n';
    }
    return out;
}

class CsvExport : public testing::Test {
protected:
    // Must stay above dir_, because members are initialised in declaration order and dir_ is taken
    // from folder_.
    TempFolder folder_{"csv-export"};
    const fs::path dir_ = folder_.path();
};

TEST_F(CsvExport, pythonReadsBackEveryText) {
    // Leading zeros, a decimal comma and a leading equals sign must come back as the texts they
    // are, and the row of four empty texts must still come back as four fields.
    const Rows rows = {
        {"Übereinstimmungen", "", "Größe", "€"},
        {"007", "1,5", "=1+2", "中文 😀"},
        {"mit ; Trenner", "mit \"Anführung\"", "zwei\nZeilen", "CR\r\nLF"},
        {"  führend", "nachgestellt ", "\tTab", "a|b\\c"},
        {"", "", "", ""},
        {"Rest Tabelle 1", "", "", "letzte"},
    };
    const fs::path file = dir_ / "Ergebnis.csv";
    writeCsv(RowsSource(rows), file);
    EXPECT_EQ(readBackWithPython(file), expectedReadBack(rows));
}

TEST_F(CsvExport, bytesAreWhatGermanSpreadsheetsOpen) {
    const fs::path file = dir_ / "klein.csv";
    // A leading space, a separator and a quote each force quoting, while the space inside "b c"
    // does not. The lone double quote becomes four: two around the field and the inner one
    // doubled.
    writeCsv(RowsSource({{"a", "b c", " d"}, {"x;y", "\"", ""}}), file);
    // The literal is split after the byte-order mark because "a" is a hex digit and would be read
    // as part of the escape \xBF.
    EXPECT_EQ(readFile(file), "\xEF\xBB\xBF"
                              "a;b c;\" d\"\r\n\"x;y\";\"\"\"\";\r\n");
}

TEST_F(CsvExport, ownReaderGetsTheBlockBack) {
    const Rows rows = {{"Kopf", "zwei\nZeilen", ""}, {"1,5", "", "Straße"}};
    const fs::path file = dir_ / "rund.csv";
    writeCsv(RowsSource(rows), file);
    EXPECT_EQ(pairsheet::workbook::dumpSheet(pairsheet::formats::csv::readCsv(file).sheets.at(0)),
              "2x3\nt:Kopf|t:zwei\\nZeilen|\nt:1,5||t:Straße\n");
}

TEST_F(CsvExport, missingFolderIsReportedAndNothingWritten) {
    const fs::path file = dir_ / "fehlt" / "Ergebnis.csv";
    EXPECT_EQ(messageOf<WorkbookError>([&] { writeCsv(RowsSource({{"a"}}), file); }),
              "Die Datei \"Ergebnis.csv\" kann nicht gespeichert werden. Der Ordner ist nicht "
              "vorhanden.");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(CsvExport, readOnlyFolderIsReportedAndNothingWritten) {
    makeReadOnlyForEveryone(dir_);
    const fs::path file = dir_ / "Ergebnis.csv";
    // Root ignores a folder's write permission, so the save has to run without root rights for the
    // refusal to occur.
    const int code = refusalInChild(
        withoutRoot, [&] { writeCsv(RowsSource({{"a"}}), file); },
        "Die Datei \"Ergebnis.csv\" kann nicht gespeichert werden. Keine Berechtigung, in "
        "diesen Ordner zu schreiben.");
    EXPECT_EQ(code, 0) << kRefusalCodes;
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(CsvExport, fullDiskIsReportedAndNoPartialFileLeft) {
    const fs::path file = dir_ / "gross.csv";
    // 100,000 rows of 12 ten-byte texts are 12,000,000 bytes even before the separators, well past
    // the limit of 1,048,576 bytes.
    const int code = refusalInChild(
        withFileSizeLimit(1 << 20),
        [&] { writeCsv(UniformSource(100000, 12, "Zellinhalt"), file); },
        "Die Datei \"gross.csv\" kann nicht gespeichert werden. Auf dem Datenträger ist nicht "
        "genug Platz.");
    EXPECT_EQ(code, 0) << kRefusalCodes;
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(CsvExport, folderInTheWayIsReported) {
    fs::create_directories(dir_ / "Ergebnis.csv");
    EXPECT_EQ(
        messageOf<WorkbookError>([&] { writeCsv(RowsSource({{"a"}}), dir_ / "Ergebnis.csv"); }),
        "Die Datei \"Ergebnis.csv\" kann nicht gespeichert werden. Unter diesem Namen gibt es "
        "bereits einen Ordner.");
    // The refused save must leave the folder standing.
    EXPECT_TRUE(fs::is_directory(dir_ / "Ergebnis.csv"));
}

} // namespace
