// Golden-file tests of the .xls reader: every folder under tests/data/xls holds a workbook made by
// another program and the dump of its first sheet; every folder under tests/data/xls/fail holds a
// broken or refused workbook and a part of the message it must produce.
#include "SheetDump.h"
#include "WorkbookError.h"
#include "XlsReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using pairsheet::format_xls::readXls;
using pairsheet::format_xls::readXlsBytes;
using pairsheet::workbook::WorkbookError;

namespace {

const fs::path kDataDir = fs::path(PAIRSHEET_TEST_DATA_DIR) / "xls";

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> caseFolders(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.is_directory() && fs::exists(entry.path() / "input.xls"))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string caseName(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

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

INSTANTIATE_TEST_SUITE_P(Cases, XlsGoldenImport, testing::ValuesIn(caseFolders(kDataDir)),
                         caseName);

class XlsRefusedImport : public testing::TestWithParam<std::string> {};

TEST_P(XlsRefusedImport, failsWithExpectedMessage) {
    const fs::path folder = kDataDir / "fail" / GetParam();
    std::string expected = readFile(folder / "expected-error.txt");
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r'))
        expected.pop_back();
    try {
        readXls(folder / "input.xls");
        FAIL() << "no error for " << GetParam();
    } catch (const WorkbookError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(expected), std::string::npos) << message;
        EXPECT_NE(message.find("\"input.xls\""), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, XlsRefusedImport, testing::ValuesIn(caseFolders(kDataDir / "fail")),
                         caseName);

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
