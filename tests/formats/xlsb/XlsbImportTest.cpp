// Golden-file tests of the .xlsb reader: every folder under tests/data/xlsb holds a binary workbook
// written record by record and the dump of the sheet it names (or its first); every folder under
// tests/data/xlsb/fail holds a damaged workbook and a part of the message it must produce.
#include "formats/xlsb/XlsbReader.h"
#include "formats/xlsx/XlsxReader.h"
#include "tests/support/GoldenCases.h"
#include "tests/support/ThrownMessage.h"
#include "workbook/SheetDump.h"
#include "workbook/WorkbookError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace pairsheet::test;
using pairsheet::formats::package::ZipPackage;
using pairsheet::workbook::dumpSheet;
using pairsheet::workbook::WorkbookError;
namespace xlsb = pairsheet::formats::xlsb;
namespace xlsx = pairsheet::formats::xlsx;

namespace {

const fs::path kDataDir = fs::path(PAIRSHEET_TEST_DATA_DIR) / "xlsb";

class XlsbGoldenFile : public testing::TestWithParam<std::string> {};

// The sheet named in sheet.txt (else the first) dumps as expected.txt; expected-sheets.txt lists
// the worksheets in tab order with the active one marked.
TEST_P(XlsbGoldenFile, sheetMatchesExpectedDump) {
    const fs::path folder = kDataDir / GetParam();
    const auto file = xlsb::openXlsb(ZipPackage::openFile(folder / "input.xlsb"));
    std::size_t index = 0;
    if (fs::exists(folder / "sheet.txt")) {
        const std::string wanted = expectedError(folder, "sheet.txt");
        const auto& names = file->sheetNames();
        index =
            static_cast<std::size_t>(std::find(names.begin(), names.end(), wanted) - names.begin());
        ASSERT_LT(index, names.size()) << wanted;
    }
    EXPECT_EQ(dumpSheet(file->readSheet(index)), readFile(folder / "expected.txt"));
    if (fs::exists(folder / "expected-sheets.txt")) {
        std::string names;
        for (std::size_t i = 0; i < file->sheetNames().size(); ++i)
            names += file->sheetNames()[i] + (i == file->activeSheet() ? " (aktiv)\n" : "\n");
        EXPECT_EQ(names, readFile(folder / "expected-sheets.txt"));
    }
}

TEST_P(XlsbGoldenFile, bytesInMemoryReadLikeTheFile) {
    const fs::path folder = kDataDir / GetParam();
    const auto fromFile = xlsb::readXlsb(folder / "input.xlsb");
    const auto fromBytes = xlsb::readXlsbBytes(readFile(folder / "input.xlsb"), "input.xlsb");
    ASSERT_EQ(fromBytes.sheets.size(), fromFile.sheets.size());
    EXPECT_EQ(dumpSheet(fromBytes.sheets[0]), dumpSheet(fromFile.sheets[0]));
    EXPECT_EQ(fromBytes.activeSheet, fromFile.activeSheet);
}

// The binary workbook is told from an .xlsx one by its workbook part, so each reader's content
// test claims only its own.
TEST_P(XlsbGoldenFile, isClaimedAsBinaryWorkbookOnly) {
    ZipPackage package = ZipPackage::openFile(kDataDir / GetParam() / "input.xlsb");
    EXPECT_TRUE(xlsb::isXlsbPackage(package));
    EXPECT_FALSE(xlsx::isXlsxPackage(package));
}

INSTANTIATE_TEST_SUITE_P(Cases, XlsbGoldenFile,
                         testing::ValuesIn(caseFolders(kDataDir, "input.xlsb")), caseName);

class XlsbRefusedFile : public testing::TestWithParam<std::string> {};

TEST_P(XlsbRefusedFile, failsWithExpectedMessage) {
    expectReadRefused(kDataDir / "fail" / GetParam(), "input.xlsb",
                      [](const fs::path& file) { xlsb::readXlsb(file); });
}

INSTANTIATE_TEST_SUITE_P(Cases, XlsbRefusedFile,
                         testing::ValuesIn(caseFolders(kDataDir / "fail", "input.xlsb")), caseName);

TEST(XlsbReader, xlsxWorkbookIsNeitherClaimedNorRead) {
    const fs::path xlsxFile =
        fs::path(PAIRSHEET_TEST_DATA_DIR) / "xlsx" / "unicode_texts" / "input.xlsx";
    ZipPackage package = ZipPackage::openFile(xlsxFile);
    EXPECT_FALSE(xlsb::isXlsbPackage(package));
    EXPECT_EQ(messageOf<WorkbookError>([&] { xlsb::readXlsb(xlsxFile); }),
              "Die Datei \"input.xlsx\" ist keine Excel-Arbeitsmappe.");
}

TEST(XlsbReader, xlsxReaderRefusesTheBinaryWorkbook) {
    EXPECT_EQ(
        messageOf<WorkbookError>([&] { xlsx::readXlsx(kDataDir / "value_kinds" / "input.xlsb"); }),
        "Die Datei \"input.xlsb\" ist keine Excel-Arbeitsmappe.");
}

} // namespace
