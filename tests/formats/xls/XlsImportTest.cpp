// Golden-file tests of the .xls reader: every folder under tests/data/xls holds a workbook made by
// another program and the dump of its first sheet; every folder under tests/data/xls/fail holds a
// broken or refused workbook and a part of the message it must produce.
#include "formats/xls/XlsReader.h"
#include "tests/support/GoldenCases.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThrownMessage.h"
#include "workbook/SheetDump.h"
#include "workbook/WorkbookError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pairsheet::test;
using pairsheet::formats::xls::readXls;
using pairsheet::formats::xls::readXlsBytes;
using pairsheet::workbook::WorkbookError;

namespace {

const fs::path kDataDir = fs::path(PAIRSHEET_TEST_DATA_DIR) / "xls";

class XlsGoldenImport : public testing::TestWithParam<std::string> {};

TEST_P(XlsGoldenImport, firstSheetMatchesExpectedDump) {
    const fs::path folder = kDataDir / GetParam();
    expectGoldenBook(readXls(folder / "input.xls"), folder);
}

TEST_P(XlsGoldenImport, sameResultFromMemory) {
    const fs::path folder = kDataDir / GetParam();
    expectGoldenBook(readXlsBytes(readFile(folder / "input.xls"), "input.xls"), folder);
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

// Refused inputs too large to keep in the repository: each folder under fail-generated holds the
// make.py that writes its input, here into a temporary folder. The read runs in a child process,
// so an input that crashes a library fails this test instead of ending it.
class XlsGeneratedRefusedImport : public testing::TestWithParam<std::string> {};

TEST_P(XlsGeneratedRefusedImport, failsWithExpectedMessage) {
    const fs::path folder = kDataDir / "fail-generated" / GetParam();
    const TempFolder temp("xls-generated");
    const fs::path input = temp.path() / "input.xls";
    ASSERT_EQ(runProgram("/usr/bin/python3 '" + (folder / "make.py").string() + "' '" +
                         input.string() + "'")
                  .status,
              0);
    const std::string expected = expectedError(folder);
    const int code = exitCodeInChild([&] {
        try {
            readXls(input);
            return 3;
        } catch (const WorkbookError& error) {
            const std::string message = error.what();
            return message.find(expected) != std::string::npos &&
                           message.find("\"input.xls\"") != std::string::npos
                       ? 0
                       : 4;
        }
    });
    EXPECT_EQ(code, 0) << "3: no error, 4: another message, 100 and more: a signal";
}

INSTANTIATE_TEST_SUITE_P(Cases, XlsGeneratedRefusedImport,
                         testing::ValuesIn(caseFolders(kDataDir / "fail-generated", "make.py")),
                         caseName);

TEST(XlsImport, missingFileNamesTheFile) {
    EXPECT_EQ(
        messageOf<WorkbookError>([&] { readXls(kDataDir / "nicht-vorhanden.xls"); }),
        "Die Datei \"nicht-vorhanden.xls\" kann nicht geöffnet werden. Sie ist nicht vorhanden.");
}

} // namespace
