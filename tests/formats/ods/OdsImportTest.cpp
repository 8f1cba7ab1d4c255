// Golden-file tests of the .ods reader: every folder under tests/data/ods holds a spreadsheet made
// by python3-odf or gnumeric and the dump of its first sheet; every folder under
// tests/data/ods/fail holds a broken or refused file and a part of the message it must produce.
#include "OdsReader.h"
#include "OdsWriter.h"
#include "SheetDump.h"
#include "WorkbookError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;
using pairsheet::format_ods::readOds;
using pairsheet::format_ods::readOdsBytes;
using pairsheet::workbook::dumpSheet;
using pairsheet::workbook::WorkbookError;

namespace {

const fs::path kDataDir = fs::path(PAIRSHEET_TEST_DATA_DIR) / "ods";

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> caseFolders(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.is_directory() && fs::exists(entry.path() / "input.ods"))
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

class OdsGoldenImport : public testing::TestWithParam<std::string> {};

TEST_P(OdsGoldenImport, firstSheetMatchesExpectedDump) {
    const fs::path folder = kDataDir / GetParam();
    const auto book = readOds(folder / "input.ods");
    ASSERT_FALSE(book.sheets.empty());
    EXPECT_EQ(dumpSheet(book.sheets[0]), readFile(folder / "expected.txt"));
    if (fs::exists(folder / "expected-sheets.txt")) {
        std::string names;
        for (std::size_t i = 0; i < book.sheets.size(); ++i)
            names += book.sheets[i].name + (i == book.activeSheet ? " (aktiv)\n" : "\n");
        EXPECT_EQ(names, readFile(folder / "expected-sheets.txt"));
    } else {
        EXPECT_EQ(book.activeSheet, 0u);
    }
}

TEST_P(OdsGoldenImport, sameResultFromMemory) {
    const fs::path folder = kDataDir / GetParam();
    const auto book = readOdsBytes(readFile(folder / "input.ods"), "input.ods");
    ASSERT_FALSE(book.sheets.empty());
    EXPECT_EQ(dumpSheet(book.sheets[0]), readFile(folder / "expected.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, OdsGoldenImport, testing::ValuesIn(caseFolders(kDataDir)),
                         caseName);

class OdsRefusedImport : public testing::TestWithParam<std::string> {};

TEST_P(OdsRefusedImport, failsWithExpectedMessage) {
    const fs::path folder = kDataDir / "fail" / GetParam();
    std::string expected = readFile(folder / "expected-error.txt");
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r'))
        expected.pop_back();
    try {
        readOds(folder / "input.ods");
        FAIL() << "no error for " << GetParam();
    } catch (const WorkbookError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(expected), std::string::npos) << message;
        EXPECT_NE(message.find("\"input.ods\""), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OdsRefusedImport, testing::ValuesIn(caseFolders(kDataDir / "fail")),
                         caseName);

// The writer's markup for white space must come back unchanged through the reader.
TEST(OdsImport, textsSavedByTheWriterComeBackUnchanged) {
    class Texts : public pairsheet::workbook::CellTextSource {
    public:
        std::uint32_t rowCount() const override { return 2; }
        std::uint32_t columnCount() const override { return 4; }
        std::string_view text(std::uint32_t row, std::uint32_t column) const override {
            static const char* const kTexts[2][4] = {
                {"  zwei führend", "nachgestellt  ", "a   b c", " "},
                {"zwei\nZeilen\n", "\tTab \t", "", "😀 <&> 中文"},
            };
            return kTexts[row][column];
        }
    };
    const fs::path file =
        fs::temp_directory_path() / ("ods-round-trip-" + std::to_string(::getpid()) + ".ods");
    pairsheet::format_ods::writeOds(Texts(), "Rund", file);
    const auto book = readOds(file);
    fs::remove(file);
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].name, "Rund");
    EXPECT_EQ(dumpSheet(book.sheets[0]), "2x4\nt:  zwei führend|t:nachgestellt  |t:a   b c|t: "
                                         "\nt:zwei\\nZeilen\\n|t:\tTab \t||t:😀 <&> 中文\n");
}

TEST(OdsImport, missingFileNamesTheFile) {
    try {
        readOds(kDataDir / "nicht-vorhanden.ods");
        FAIL();
    } catch (const WorkbookError& error) {
        EXPECT_STREQ(error.what(), "Die Datei \"nicht-vorhanden.ods\" kann nicht geöffnet werden. "
                                   "Sie ist nicht vorhanden.");
    }
}

} // namespace
