/*
 * Runs the .xlsx reader over folders of golden files and checks the escaping of cell texts
 * directly. Each case folder is one parameterized test: its input.xlsx is read under the reduced
 * test limits, and the dump of the first sheet must equal expected.txt. The same files are read
 * again from memory, which must give the same sheets. Folders below "fail" hold workbooks whose
 * reading must throw a WorkbookError with the message stored beside them.
 */
#include "formats/xlsx/XlsxReader.h"
#include "formats/xlsx/XlsxText.h"
#include "tests/support/GoldenCases.h"
#include "tests/support/ThrownMessage.h"
#include "workbook/SheetDump.h"
#include "workbook/Utf8.h"
#include "workbook/WorkbookError.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace pairsheet::test;
using pairsheet::formats::package::ZipLimits;
using pairsheet::workbook::Workbook;
using pairsheet::workbook::WorkbookError;
namespace xlsx = pairsheet::formats::xlsx;

namespace {

const fs::path kDataDir = fs::path(PAIRSHEET_TEST_DATA_DIR) / "xlsx";
// Small enough that the zip bomb case is stopped quickly, large enough for every golden file.
const ZipLimits kTestLimits{64 << 20, 64 << 20};

// "*" marks the active sheet: one name per line, in tab order.
std::string sheetList(const Workbook& book) {
    std::string out;
    // Sheets A and B with B active give "A\n*B\n"; a workbook without sheets gives an empty text.
    for (std::size_t i = 0; i < book.sheets.size(); ++i)
        out += (i == book.activeSheet ? "*" : "") + book.sheets[i].name + "\n";
    return out;
}

} // namespace

class XlsxGoldenFile : public testing::TestWithParam<std::string> {};

TEST_P(XlsxGoldenFile, firstSheetMatchesExpectedDump) {
    const fs::path folder = kDataDir / GetParam();
    const Workbook book = xlsx::readXlsx(folder / "input.xlsx", kTestLimits);
    // Fatal on purpose: the next line takes sheets[0], which an empty workbook does not have.
    ASSERT_FALSE(book.sheets.empty());
    EXPECT_EQ(pairsheet::workbook::dumpSheet(book.sheets[0]), readFile(folder / "expected.txt"));
    // The sheet list is optional, so only folders that hold one also check names, tab order and
    // the active sheet.
    if (fs::exists(folder / "expected-sheets.txt")) {
        EXPECT_EQ(sheetList(book), readFile(folder / "expected-sheets.txt"));
    }
}

TEST_P(XlsxGoldenFile, bytesInMemoryReadLikeTheFile) {
    const fs::path folder = kDataDir / GetParam();
    const Workbook fromFile = xlsx::readXlsx(folder / "input.xlsx", kTestLimits);
    const Workbook fromBytes =
        xlsx::readXlsxBytes(readFile(folder / "input.xlsx"), "input.xlsx", kTestLimits);
    // The loop below indexes both workbooks by the count of fromFile, so unequal counts must end
    // the test here.
    ASSERT_EQ(fromBytes.sheets.size(), fromFile.sheets.size());
    for (std::size_t i = 0; i < fromFile.sheets.size(); ++i)
        EXPECT_EQ(pairsheet::workbook::dumpSheet(fromBytes.sheets[i]),
                  pairsheet::workbook::dumpSheet(fromFile.sheets[i]));
    EXPECT_EQ(fromBytes.activeSheet, fromFile.activeSheet);
}

INSTANTIATE_TEST_SUITE_P(Cases, XlsxGoldenFile,
                         testing::ValuesIn(caseFolders(kDataDir, "input.xlsx")), caseName);

class XlsxRefusedFile : public testing::TestWithParam<std::string> {};

TEST_P(XlsxRefusedFile, throwsExpectedMessage) {
    const fs::path folder = kDataDir / "fail" / GetParam();
    try {
        xlsx::readXlsx(folder / "input.xlsx", kTestLimits);
        // Reached only when the read returns; an exception of another type passes the handler
        // below and fails the test as well.
        FAIL() << "read without error";
    } catch (const WorkbookError& error) {
        EXPECT_EQ(std::string(error.what()), expectedError(folder));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, XlsxRefusedFile,
                         testing::ValuesIn(caseFolders(kDataDir / "fail", "input.xlsx")), caseName);

TEST(XlsxReader, defaultLimitsReadTheZipBombCaseWithoutHarm) {
    // 100 MiB of padding stays under the default limits: the file is odd, not hostile.
    const Workbook book = xlsx::readXlsx(kDataDir / "fail" / "zip_bomb" / "input.xlsx");
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_TRUE(book.sheets[0].empty());
}

TEST(XlsxReader, missingFileIsReportedByName) {
    // The message names the file without its folder.
    EXPECT_EQ(
        messageOf<WorkbookError>([&] { xlsx::readXlsx(kDataDir / "does-not-exist.xlsx"); }),
        "Die Datei \"does-not-exist.xlsx\" kann nicht geöffnet werden. Sie ist nicht vorhanden.");
}

TEST(XlsxText, escapesRoundTrip) {
    // Every stored text must decode to its partner. In "_x005F_x0041_" the first escape yields the
    // underscore and is used up; what follows, "x0041_", has no leading underscore left and stays
    // as it is. The emoji is U+1F600, stored as the surrogate pair D83D and DE00, which must be
    // joined into one character.
    const struct {
        const char* decoded;
        const char* stored;
    } cases[] = {
        {"plain", "plain"},
        {"a\x01z", "a_x0001_z"},
        {"_x0041_", "_x005F_x0041_"},
        {"😀", "_xD83D__xDE00_"},
        {"_x41_ and _xZZZZ_", "_x41_ and _xZZZZ_"},
        // Only a lower-case x escapes: Excel stores what a user typed this way as it is.
        {"_X0000_ und Preis_X20AC_", "_X0000_ und Preis_X20AC_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xlsx::decodeEscapes(c.stored), c.decoded) << c.stored;
    // Half a surrogate pair is no character, so it becomes U+FFFD.
    EXPECT_EQ(xlsx::decodeEscapes("lone _xD800_ surrogate"), "lone \xEF\xBF\xBD surrogate");

    std::string prepared;
    // False means that nothing needed changing: "_x41_" has too few digits and "_X0041_" an
    // upper-case X.
    EXPECT_FALSE(xlsx::prepareForWriting("Grüße 😀 _x41_ _X0041_", prepared));
    // Three repairs in one text: the literal escape gets its underscore escaped, U+FFFE becomes an
    // escape, and the cut-off UTF-8 lead byte C3 becomes U+FFFD.
    ASSERT_TRUE(xlsx::prepareForWriting("_x0041_|\xEF\xBF\xBE|bad\xC3", prepared));
    EXPECT_EQ(prepared, "_x005F_x0041_|_xFFFE_|bad\xEF\xBF\xBD");
    EXPECT_EQ(xlsx::decodeEscapes("_x005F_x0041_"), "_x0041_");
}

TEST(XlsxText, countsUtf16Units) {
    EXPECT_EQ(pairsheet::workbook::utf16Length(""), 0u);
    // Seven bytes of UTF-8 but five units; the emoji below is one character but two units, a
    // surrogate pair.
    EXPECT_EQ(pairsheet::workbook::utf16Length("Grüße"), 5u);
    EXPECT_EQ(pairsheet::workbook::utf16Length("東京"), 2u);
    EXPECT_EQ(pairsheet::workbook::utf16Length("😀"), 2u);
}
