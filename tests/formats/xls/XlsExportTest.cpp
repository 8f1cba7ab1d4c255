// Tests of the .xls writer. Every saved file is read back with xlrd (Debian python3-xlrd), an
// independent reader, and compared cell by cell; refused tables and unwritable targets must leave
// no file behind.
#include "formats/xls/XlsWriter.h"
#include "tests/support/ChildFaults.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RepeatedText.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThrownMessage.h"
#include "workbook/CellTextSource.h"
#include "workbook/SheetDump.h"
#include "workbook/WorkbookError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pairsheet::test;
using pairsheet::formats::xls::writeXls;
using pairsheet::workbook::CellTextSource;
using pairsheet::workbook::escapedCellText;
using pairsheet::workbook::WorkbookError;

namespace {

// Used both for writing and in expectedDump, so the two stay in step. The test of the empty table
// spells the name out and must be changed along with it.
const std::string kSheetName = "Morvalent Pairsheet";
const fs::path kXlrdDump = fs::path(PAIRSHEET_XLS_TEST_DIR) / "xlrd_dump.py";

// A table held in memory whose rows may differ in length. The longest row sets the column count,
// and shorter rows read as if filled up with empty cells.
class Table : public CellTextSource {
public:
    explicit Table(std::vector<std::vector<std::string>> rows) : rows_(std::move(rows)) {
        for (const auto& row : rows_)
            columns_ = std::max<std::uint32_t>(columns_, static_cast<std::uint32_t>(row.size()));
    }
    std::uint32_t rowCount() const override { return static_cast<std::uint32_t>(rows_.size()); }
    std::uint32_t columnCount() const override { return columns_; }
    // The view points into rows_ and stays valid as long as the table lives. A column past the end
    // of a short row gives an empty text, while a row out of range throws from at().
    std::string_view text(std::uint32_t row, std::uint32_t column) const override {
        const auto& cells = rows_.at(row);
        return column < cells.size() ? std::string_view(cells[column]) : std::string_view();
    }

private:
    std::vector<std::vector<std::string>> rows_;
    std::uint32_t columns_ = 0;
};

// A block of any size whose texts are computed, so that huge tables cost no memory.
class GeneratedTable : public CellTextSource {
public:
    GeneratedTable(std::uint32_t rows, std::uint32_t columns) : rows_(rows), columns_(columns) {}
    std::uint32_t rowCount() const override { return rows_; }
    std::uint32_t columnCount() const override { return columns_; }
    // Row 0, column 1 gives "Z1S2". Each call overwrites scratch_, so a returned view holds only
    // until the next call; a caller that needs two texts at once must copy the first.
    std::string_view text(std::uint32_t row, std::uint32_t column) const override {
        scratch_ = "Z" + std::to_string(row + 1) + "S" + std::to_string(column + 1);
        return scratch_;
    }

private:
    std::uint32_t rows_;
    std::uint32_t columns_;
    // Mutable because text() is const in the interface but has to build its result somewhere that
    // outlives the call.
    mutable std::string scratch_;
};

// What xlrd_dump.py prints for a file that holds `cells` on one sheet named kSheetName.
std::string expectedDump(const CellTextSource& cells) {
    // The size runs from A1 to the last row and column that hold a text, so empty cells at the end
    // do not count but those at the start do. In the case emptyCellsInsideAndAround, 5 rows of 3
    // cells shrink to 4x3. Rows are visited in ascending order, so lastRow can simply be assigned;
    // the column needs the maximum over all rows.
    std::uint32_t lastRow = 0;
    std::uint32_t lastColumn = 0;
    for (std::uint32_t r = 0; r < cells.rowCount(); ++r)
        for (std::uint32_t c = 0; c < cells.columnCount(); ++c)
            if (!cells.text(r, c).empty()) {
                lastRow = r + 1;
                lastColumn = std::max(lastColumn, c + 1);
            }
    std::string out = "biff 80 codepage 1200 sheets 1\n" + kSheetName + " " +
                      std::to_string(lastRow) + "x" + std::to_string(lastColumn) + "\n";
    for (std::uint32_t r = 0; r < lastRow; ++r) {
        // Empty cells still get their separators, which keeps each text in its column: the row
        // "a4", "", "c4" becomes "t:a4||t:c4", and an empty row of three cells becomes "||".
        for (std::uint32_t c = 0; c < lastColumn; ++c) {
            if (c > 0)
                out += '|';
            const std::string_view text = cells.text(r, c);
            if (!text.empty())
                out += "t:" + escapedCellText(text);
        }
        out += '\n';
    }
    return out;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

std::string readWithXlrd(const fs::path& file) {
    const auto [out, status] =
        runProgram("/usr/bin/python3 " + quoted(kXlrdDump) + " " + quoted(file));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string. After a failure the output is still compared by the caller.
    EXPECT_EQ(status, 0) << "xlrd cannot read " << file;
    return out;
}

// "" when equal, else the first line that differs, cut short: the dumps hold texts of 32,767
// characters, which would bury a failure report.
std::string firstDifference(const std::string& actual, const std::string& expected) {
    if (actual == expected)
        return {};
    std::istringstream a(actual);
    std::istringstream e(expected);
    std::string lineA;
    std::string lineE;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreE = static_cast<bool>(std::getline(e, lineE));
        // The stream states are compared as well as the texts: when one dump has an additional
        // empty line at its end, both strings are empty and only the states differ.
        if (lineA != lineE || moreA != moreE)
            return "line " + std::to_string(line) + ": got \"" + lineA.substr(0, 200) +
                   "\", expected \"" + lineE.substr(0, 200) + "\"";
        // Both states are equal here, so testing one of them is enough to end the loop.
        if (!moreA)
            return "same lines, different line ends";
    }
}

class XlsExport : public testing::Test {
protected:
    // Must stay declared before dir_, which is initialized from it; members are constructed in the
    // order of their declaration.
    TempFolder folder_{"xls-export"};
    const fs::path dir_ = folder_.path();
};

struct ContentCase {
    const char* name;
    std::vector<std::vector<std::string>> rows;
};

std::vector<ContentCase> contentCases() {
    std::vector<std::vector<std::string>> manyTexts;
    // Every third row repeats "Köln" and all other texts are unique, so the 9,000 cells hold 8,001
    // distinct texts.
    for (int r = 0; r < 3000; ++r)
        manyTexts.push_back({"Artikel " + std::to_string(r),
                             r % 3 == 0 ? "Köln" : "Straße " + std::to_string(r),
                             "漢字 " + std::to_string(r)});
    // The case separatorsAndLineBreaks uses the characters that divide the dump itself, '|' and
    // the line feed, so it depends on both sides escaping them alike. In longestTexts, 16,383
    // emoji of two UTF-16 units each plus "x" come to exactly 32,767 units, the most a cell may
    // hold.
    return {
        {"umlautsCjkEmoji", {{"Grüße", "日本語", "😀 Emoji 🎉"}, {"Ελληνικά", "€ 5", "ß"}}},
        {"emptyCellsInsideAndAround",
         {{"", "", ""}, {"", "b2", ""}, {"", "", ""}, {"a4", "", "c4"}, {"", "", ""}}},
        {"separatorsAndLineBreaks", {{"a|b", "Zeile1\nZeile2", "back\\slash", " ", "\t"}}},
        {"repeatedTexts", {{"gleich", "gleich"}, {"gleich", "anders"}}},
        {"manyDistinctTexts", manyTexts},
        {"longestTexts",
         {{std::string(32767, 'A'), repeated("ä", 32767)},
          // 16,383 emoji are 32,766 UTF-16 units, split between records in the shared string table.
          {repeated("😀", 16383) + "x", "kurz"},
          {std::string(8000, 'b') + repeated("中", 9000),
           repeated("é", 8219) + repeated("😀", 10)}}},
    };
}

// WithParamInterface adds only the parameter. TestWithParam would bring in testing::Test a second
// time, next to the one inherited through XlsExport.
class XlsExportContent : public XlsExport, public testing::WithParamInterface<ContentCase> {};

TEST_P(XlsExportContent, xlrdReadsEveryCellAsWrittenText) {
    const Table table(GetParam().rows);
    const fs::path file = dir_ / "Result.xls";
    writeXls(table, kSheetName, file);
    // Comparing the difference with "" makes a failure print just the first differing line instead
    // of two whole dumps.
    EXPECT_EQ(firstDifference(readWithXlrd(file), expectedDump(table)), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, XlsExportContent, testing::ValuesIn(contentCases()),
                         [](const testing::TestParamInfo<ContentCase>& info) {
                             return info.param.name;
                         });

// Both tables sit exactly on a limit of the format, 65,536 rows and 256 columns. The refused cases
// tooManyRows and tooManyColumns lie one above, so together they pin the limits from both sides.
TEST_F(XlsExport, largestSheetOfTheFormatIsReadBackWhole) {
    const GeneratedTable tallTable(65536, 3);
    const fs::path tall = dir_ / "tall.xls";
    writeXls(tallTable, kSheetName, tall);
    EXPECT_EQ(firstDifference(readWithXlrd(tall), expectedDump(tallTable)), "");

    const GeneratedTable wideTable(4, 256);
    const fs::path wide = dir_ / "wide.xls";
    writeXls(wideTable, kSheetName, wide);
    EXPECT_EQ(firstDifference(readWithXlrd(wide), expectedDump(wideTable)), "");
}

// The expected dump is written out here instead of coming from expectedDump, which also checks the
// form of that helper's header. With no text in any cell the size is 0x0 and no row lines follow.
TEST_F(XlsExport, emptyTableGivesAnEmptySheet) {
    const Table table({{"", ""}, {"", ""}});
    const fs::path file = dir_ / "leer.xls";
    writeXls(table, kSheetName, file);
    EXPECT_EQ(readWithXlrd(file), "biff 80 codepage 1200 sheets 1\nMorvalent Pairsheet 0x0\n");
}

struct RefusedCase {
    const char* name;
    // A factory instead of a table, because test parameters have to be copyable and a unique_ptr
    // is not. Each table is thus built only when its test runs.
    std::function<std::unique_ptr<CellTextSource>()> table;
    std::string sheetName;
    // Needs to be only a part of the error text, so a case may give just the words that matter to
    // it.
    std::string message;
};

std::vector<RefusedCase> refusedCases() {
    // Puts the text into B1, beside an "a" in A1, which is why the message for textTooLong names
    // cell B1. The inner lambda keeps its own copy of the text, as it runs long after oneCell has
    // returned.
    const auto oneCell = [](std::string text) {
        return [text] {
            return std::make_unique<Table>(std::vector<std::vector<std::string>>{{"a", text}});
        };
    };
    return {
        {"tooManyRows", [] { return std::make_unique<GeneratedTable>(65537, 2); }, kSheetName,
         "Die Datei \"Result.xls\" kann nicht gespeichert werden: Das Ergebnis hat 65.537 Zeilen, "
         "eine "
         "Excel-97-2003-Arbeitsmappe fasst aber höchstens 65.536 Zeilen. Speichern Sie als .xlsx, "
         ".ods oder .csv."},
        {"tooManyColumns", [] { return std::make_unique<GeneratedTable>(2, 257); }, kSheetName,
         "Die Datei \"Result.xls\" kann nicht gespeichert werden: Das Ergebnis hat 257 Spalten, "
         "eine "
         "Excel-97-2003-Arbeitsmappe fasst aber höchstens 256 Spalten. Speichern Sie als .xlsx, "
         ".ods oder .csv."},
        {"textTooLong", oneCell(std::string(32768, 'x')), kSheetName,
         "Die Datei \"Result.xls\" kann nicht gespeichert werden: Die Zelle B1 enthält 32.768 "
         "Zeichen, eine Excel-97-2003-Arbeitsmappe fasst aber höchstens 32.767 Zeichen je Zelle. "
         "Speichern Sie als .csv."},
        // Characters outside the Basic Multilingual Plane count twice, as the format stores them.
        {"emojiTextTooLong", oneCell(repeated("😀", 16384)), kSheetName, "enthält 32.768 Zeichen"},
        {"sheetNameWithColon", oneCell("b"), "Ergebnis: alle",
         "Der Blattname \"Ergebnis: alle\" ist"},
    };
}

class XlsExportRefused : public XlsExport, public testing::WithParamInterface<RefusedCase> {};

TEST_P(XlsExportRefused, refusesAndLeavesTheExistingFileAlone) {
    const fs::path file = dir_ / "Result.xls";
    // The temporary stream is closed at the end of this statement, so the old content is on disk
    // before writeXls starts.
    std::ofstream(file) << "alter Inhalt";
    try {
        // The table returned by the factory is a temporary that lives until the end of this full
        // expression, and so through the whole call.
        writeXls(*GetParam().table(), GetParam().sheetName, file);
        FAIL() << "no error";
    } catch (const WorkbookError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
            << error.what();
    }
    // A refusal must come before the target is replaced or truncated; otherwise the old content
    // would be gone here.
    EXPECT_EQ(readFile(file), "alter Inhalt");
}

INSTANTIATE_TEST_SUITE_P(Cases, XlsExportRefused, testing::ValuesIn(refusedCases()),
                         [](const testing::TestParamInfo<RefusedCase>& info) {
                             return info.param.name;
                         });

TEST_F(XlsExport, missingFolderIsReportedAndNothingWritten) {
    const fs::path file = dir_ / "fehlt" / "Result.xls";
    EXPECT_EQ(
        messageOf<WorkbookError>([&] { writeXls(Table({{"a"}}), kSheetName, file); }),
        "Die Datei \"Result.xls\" kann nicht gespeichert werden. Der Ordner ist nicht vorhanden.");
    // The writer must not create the missing folder on its own either.
    EXPECT_FALSE(fs::exists(dir_ / "fehlt"));
}

TEST_F(XlsExport, readOnlyFolderIsReportedAndNothingWritten) {
    makeReadOnlyForEveryone(dir_);
    // The write runs in a child under withoutRoot, since root may write to a folder in spite of
    // its permission bits and no error would arise.
    const int code = refusalInChild(
        withoutRoot, [&] { writeXls(Table({{"a"}}), kSheetName, dir_ / "Result.xls"); },
        "Die Datei \"Result.xls\" kann nicht gespeichert werden. Keine Berechtigung, in diesen "
        "Ordner zu schreiben.");
    EXPECT_EQ(code, 0) << kRefusalCodes;
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(XlsExport, fullDiskIsReportedAndThePartialFileRemoved) {
    // A file-size limit in a child process stands in for a full disk; the child reports by exit
    // code.
    const fs::path file = dir_ / "Result.xls";
    // The 5,000 x 4 table has 20,000 distinct texts of at least four characters, far more than the
    // limit of 20000 lets through, so writing fails partway. The limit applies to the child alone
    // and does not affect later tests.
    const int code = refusalInChild(
        withFileSizeLimit(20000), [&] { writeXls(GeneratedTable(5000, 4), kSheetName, file); },
        "Die Datei \"Result.xls\" kann nicht gespeichert werden. Auf dem Datenträger ist nicht "
        "genug Platz.");
    EXPECT_EQ(code, 0) << kRefusalCodes;
    // Checked in the parent after the child has ended, so it sees what was really left on disk.
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
