// Golden-file tests of the .xls reader: every folder under tests/data/xls holds a workbook made by
// another program and the dump of its first sheet; every folder under tests/data/xls/fail holds a
// broken or refused workbook and a part of the message it must produce.
#include "GoldenCases.h"
#include "SheetDump.h"
#include "WorkbookError.h"
#include "XlsReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pairsheet::test;
using pairsheet::format_xls::readXls;
using pairsheet::format_xls::readXlsBytes;
using pairsheet::workbook::WorkbookError;

namespace {

const fs::path kDataDir = fs::path(PAIRSHEET_TEST_DATA_DIR) / "xls";

class XlsGoldenImport : public testing::TestWithParam<std::string> {};

TEST_P(XlsGoldenImport, firstSheetMatchesExpectedDump) {
    const fs::path folder = kDataDir / GetParam();
    const auto book = readXls(folder / "input.xls");
    ASSERT_FALSE(book.sheets.empty());
    EXPECT_EQ(pairsheet::workbook::dumpSheet(book.sheets[0]), readFile(folder / "expected.txt"));
    if (fs::exists(folder / "expected-sheets.txt")) {
        std::string names;
        for (std::size_t i = 0; i < book.sheets.size(); ++i)
            names += book.sheets[i].name + (i == book.activeSheet ? " (aktiv)\n" : "\n");
        EXPECT_EQ(names, readFile(folder / "expected-sheets.txt"));
    }
}

TEST_P(XlsGoldenImport, sameResultFromMemory) {
    const fs::path folder = kDataDir / GetParam();
    const auto book = readXlsBytes(readFile(folder / "input.xls"), "input.xls");
    ASSERT_FALSE(book.sheets.empty());
    EXPECT_EQ(pairsheet::workbook::dumpSheet(book.sheets[0]), readFile(folder / "expected.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, XlsGoldenImport,
                         testing::ValuesIn(caseFolders(kDataDir, "input.xls")), caseName);

class XlsRefusedImport : public testing::TestWithParam<std::string> {};

TEST_P(XlsRefusedImport, failsWithExpectedMessage) {
    expectReadRefused(kDataDir / "fail" / GetParam(), "input.xls",
                      [](const fs::path& file) { readXls(file); });
}

INSTANTIATE_TEST_SUITE_P(Cases, XlsRefusedImport,
                         testing::ValuesIn(caseFolders(kDataDir / "fail", "input.xls")), caseName);

TEST(XlsImport, missingFileNamesTheFile) {
    try {
        readXls(kDataDir / "nicht-vorhanden.xls");
        FAIL();
    } catch (const WorkbookError& error) {
        EXPECT_STREQ(error.what(), "Die Datei \"nicht-vorhanden.xls\" kann nicht geöffnet werden. "
                                   "Sie ist nicht vorhanden.");
    }
}

} // namespace
