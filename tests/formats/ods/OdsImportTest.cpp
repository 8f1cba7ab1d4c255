// Golden-file tests of the .ods reader: every folder under tests/data/ods holds a spreadsheet made
// by python3-odf or gnumeric and the dump of its first sheet; every folder under
// tests/data/ods/fail holds a broken or refused file and a part of the message it must produce.
#include "formats/ods/OdsReader.h"
#include "formats/ods/OdsWriter.h"
#include "tests/support/GoldenCases.h"
#include "tests/support/ThrownMessage.h"
#include "workbook/SheetDump.h"
#include "workbook/WorkbookError.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace pairsheet::test;
using pairsheet::formats::ods::readOds;
using pairsheet::formats::ods::readOdsBytes;
using pairsheet::workbook::dumpSheet;
using pairsheet::workbook::WorkbookError;

namespace {

const fs::path kDataDir = fs::path(PAIRSHEET_TEST_DATA_DIR) / "ods";

class OdsGoldenImport : public testing::TestWithParam<std::string> {};

TEST_P(OdsGoldenImport, firstSheetMatchesExpectedDump) {
    const fs::path folder = kDataDir / GetParam();
    const auto book = readOds(folder / "input.ods");
    expectGoldenBook(book, folder);
    // A folder with expected-sheets.txt is left out of this check, so only such a case may open on
    // a sheet other than the first.
    if (!fs::exists(folder / "expected-sheets.txt")) {
        EXPECT_EQ(book.activeSheet, 0u);
    }
}

TEST_P(OdsGoldenImport, sameResultFromMemory) {
    const fs::path folder = kDataDir / GetParam();
    // The bytes passed with the same file name must satisfy the same golden files, so the two
    // entry points cannot drift apart.
    expectGoldenBook(readOdsBytes(readFile(folder / "input.ods"), "input.ods"), folder);
}

INSTANTIATE_TEST_SUITE_P(Cases, OdsGoldenImport,
                         testing::ValuesIn(caseFolders(kDataDir, "input.ods")), caseName);

class OdsRefusedImport : public testing::TestWithParam<std::string> {};

TEST_P(OdsRefusedImport, failsWithExpectedMessage) {
    expectReadRefused(kDataDir / "fail" / GetParam(), "input.ods",
                      [](const fs::path& file) { readOds(file); });
}

INSTANTIATE_TEST_SUITE_P(Cases, OdsRefusedImport,
                         testing::ValuesIn(caseFolders(kDataDir / "fail", "input.ods")), caseName);

// The writer's markup for white space must come back unchanged through the reader.
TEST(OdsImport, textsSavedByTheWriterComeBackUnchanged) {
    class Texts : public pairsheet::workbook::CellTextSource {
    public:
        std::uint32_t rowCount() const override { return 2; }
        std::uint32_t columnCount() const override { return 4; }
        std::string_view text(std::uint32_t row, std::uint32_t column) const override {
            // The views point at string literals, which live for the whole program. The texts put
            // spaces at the start, at the end, in a run and alone, with line breaks, tabs, an
            // empty cell and XML's special characters beside them.
            static const char* const kTexts[2][4] = {
                {"  zwei führend", "nachgestellt  ", "a   b c", " "},
                {"zwei\nZeilen\n", "\tTab \t", "", "😀 <&> 中文"},
            };
            return kTexts[row][column];
        }
    };
    // The process id in the name keeps test runs at the same time from sharing a file.
    const fs::path file =
        fs::temp_directory_path() / ("ods-round-trip-" + std::to_string(::getpid()) + ".ods");
    pairsheet::formats::ods::writeOds(Texts(), "Rund", file);
    const auto book = readOds(file);
    // Removed before the checks, since a failed ASSERT_EQ returns at once and would leave the file
    // behind.
    fs::remove(file);
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].name, "Rund");
    // The dump writes a line break as \n but a tab as itself, and prints nothing for the empty
    // third cell of row two.
    EXPECT_EQ(dumpSheet(book.sheets[0]), "2x4\nt:  zwei führend|t:nachgestellt  |t:a   b c|t: "
                                         "\nt:zwei\\nZeilen\\n|t:\tTab \t||t:😀 <&> 中文\n");
}

TEST(OdsImport, missingFileNamesTheFile) {
    // The message must name just the file, without the folders of its path.
    EXPECT_EQ(
        messageOf<WorkbookError>([&] { readOds(kDataDir / "nicht-vorhanden.ods"); }),
        "Die Datei \"nicht-vorhanden.ods\" kann nicht geöffnet werden. Sie ist nicht vorhanden.");
}

} // namespace
