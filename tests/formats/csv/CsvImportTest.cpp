// Golden-file tests of the CSV reader: every folder under tests/data/csv holds a file whose
// expected dump was computed by Python's csv module; every folder under tests/data/csv/fail holds a
// refused file and a part of the message it must produce.
#include "formats/csv/CsvReader.h"
#include "tests/support/GoldenCases.h"
#include "workbook/SheetDump.h"
#include "workbook/WorkbookError.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pairsheet::test;
using pairsheet::formats::csv::readCsv;
using pairsheet::formats::csv::readCsvBytes;
using pairsheet::workbook::dumpSheet;
using pairsheet::workbook::WorkbookError;

namespace {

const fs::path kDataDir = fs::path(PAIRSHEET_TEST_DATA_DIR) / "csv";

// Parses from memory instead of from a file. Tests further down use this dump as the reference for
// what readCsv must get from a file holding the same bytes.
std::string dumpOf(std::string_view bytes) {
    const auto book = readCsvBytes(bytes, "x.csv");
    return dumpSheet(book.sheets.at(0));
}

class CsvGoldenImport : public testing::TestWithParam<std::string> {};

TEST_P(CsvGoldenImport, sheetMatchesExpectedDump) {
    const fs::path folder = kDataDir / GetParam();
    const auto book = readCsv(folder / "input.csv");
    // Asserted rather than expected, since the lines below index sheets[0] and must not run on an
    // empty list.
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.activeSheet, 0u);
    EXPECT_EQ(book.sheets[0].name, "input");
    EXPECT_EQ(dumpSheet(book.sheets[0]), readFile(folder / "expected.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvGoldenImport,
                         testing::ValuesIn(caseFolders(kDataDir, "input.csv")), caseName);

class CsvRefusedImport : public testing::TestWithParam<std::string> {};

TEST_P(CsvRefusedImport, failsWithExpectedMessage) {
    expectReadRefused(kDataDir / "fail" / GetParam(), "input.csv",
                      [](const fs::path& file) { readCsv(file); });
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvRefusedImport,
                         testing::ValuesIn(caseFolders(kDataDir / "fail", "input.csv")), caseName);

TEST(CsvImport, sheetIsNamedAfterTheFileStem) {
    EXPECT_EQ(readCsvBytes("a", "Kunden 2024.csv").sheets.at(0).name, "Kunden 2024");
}

TEST(CsvImport, encodingsAndTheirEdges) {
    struct Case {
        const char* name;
        std::string_view bytes;
        // The dump starts with rows x columns, then has one line for each row with "|" between
        // cells; a text cell is marked "t:" and an empty cell prints nothing.
        const char* dump;
    };
    using namespace std::string_view_literals;
    // Literals with embedded zero bytes carry the sv suffix, because a string_view made from a
    // plain pointer would end at the first zero. In the surrogate case 0xD800 has no partner, so
    // it becomes U+FFFD and the separator after it still counts.
    const Case cases[] = {
        // "Ã¤" is valid UTF-8 for "ä"; the stray 0xE4 and 0x80 are read as Windows-1252 alone.
        {"stray bytes beside valid UTF-8", "ä;x\n\xE4;\x80\n", "2x2\nt:ä|t:x\nt:ä|t:€\n"},
        {"a cut-off sequence at the end", "a;\xC3", "1x2\nt:a|t:Ã\n"},
        {"a BOM and a stray byte", "\xEF\xBB\xBF\xFC;ü", "1x2\nt:ü|t:ü\n"},
        {"UTF-16 with only its BOM", "\xFF\xFE", "0x0\n"},
        {"UTF-16 cut off in a character",
         "\xFF\xFE"
         "a\x00;\x00"
         "b"sv,
         "1x2\nt:a|t:\xEF\xBF\xBD\n"},
        {"UTF-16 with a lone surrogate", "\xFE\xFF\xD8\x00\x00;\x00x"sv,
         "1x2\nt:\xEF\xBF\xBD|t:x\n"},
        {"one character of UTF-16 without BOM", "x\x00"sv, "1x1\nt:x\n"},
        {"one control character in a table", "a;b\x01\nc;d\n", "2x2\nt:a|t:b\x01\nt:c|t:d\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dumpOf(c.bytes), c.dump) << c.name;
}

TEST(CsvImport, edgeCasesOfLinesAndFields) {
    struct Case {
        const char* name;
        std::string_view bytes;
        const char* dump;
    };
    // A line break ends a row and does not open another: "a\n\n\n" has three rows, not four. A
    // separator does open a field, so "a;" has two. In the vote for the separator, two tabs beat
    // one comma, and commas within quotes are not counted.
    const Case cases[] = {
        {"empty file", "", "0x0\n"},
        {"only a BOM", "\xEF\xBB\xBF", "0x0\n"},
        {"one line break", "\n", "1x1\n\n"},
        {"separator at the very end", "a;", "1x2\nt:a|\n"},
        {"empty lines at the end count once each", "a\n\n\n", "3x1\nt:a\n\n\n"},
        {"unclosed quote takes the rest", "a;\"b\nc", "1x2\nt:a|t:b\\nc\n"},
        {"text after a closing quote is kept", "\"ab\"cd;e", "1x2\nt:abcd|t:e\n"},
        {"quote inside an unquoted field is literal", "a\"b;c", "1x2\nt:a\"b|t:c\n"},
        {"numbers and dates stay text", "007;1.5;1,5;01.02.2024;=1+2",
         "1x5\nt:007|t:1.5|t:1,5|t:01.02.2024|t:=1+2\n"},
        {"mixed line ends", "a\r\nb\rc\nd", "4x1\nt:a\nt:b\nt:c\nt:d\n"},
        {"tab wins over fewer commas", "a\tb\tc,d\n", "1x3\nt:a|t:b|t:c,d\n"},
        {"separators inside quotes do not vote", "\"a,b,c\";d\n", "1x2\nt:a,b,c|t:d\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dumpOf(c.bytes), c.dump) << c.name;
}

TEST(CsvImport, limitsOfTheSheet) {
    // The format has no limit of rows or columns: a table past a workbook's 1,048,576 x 16,384
    // is read whole.
    const std::string pastWorkbookRows(1048577, '\n');
    // The 1,048,577 line breaks each end an empty row, so the text after them lands in row
    // 1,048,578, counted from 1.
    const auto tall = readCsvBytes(pastWorkbookRows + "letzte", "x.csv").sheets.at(0);
    EXPECT_EQ(tall.lastRow(), 1048578u);
    EXPECT_EQ(tall.cell(1048578, 1)->text, "letzte");
    const std::string pastWorkbookColumns(16384, ';');
    // Row 2 starts with 16,384 separators, which puts its text in column 16,385. Row 1 has just
    // one field, so lastColumn follows the widest row.
    const auto wide = readCsvBytes("a\n" + pastWorkbookColumns + "XFE", "x.csv").sheets.at(0);
    EXPECT_EQ(wide.lastColumn(), 16385u);
    EXPECT_EQ(wide.cell(2, 16385)->text, "XFE");
    // 32,767 UTF-16 units: an emoji counts twice.
    const std::string longest = std::string(32765, 'x') + "😀";
    // 32,765 letters and the emoji's two units make exactly 32,767, which must still be accepted.
    EXPECT_EQ(readCsvBytes(longest, "x.csv").sheets.at(0).cell(1, 1)->text, longest);

    // One more letter gives 32,768 units, and the "a;" in front moves the text to B1, the cell the
    // message must name.
    const struct {
        std::string bytes;
        const char* message;
    } refused[] = {
        {"a;" + longest + "x", "Die Datei \"lang.csv\" enthält in Zelle B1 einen Text mit mehr als "
                               "32.767 Zeichen; eine Zelle fasst höchstens 32.767 Zeichen."},
    };
    for (const auto& r : refused) {
        try {
            readCsvBytes(r.bytes, "lang.csv");
            // Reached only when no error was thrown. An exception of another type passes the catch
            // below and fails the test through GoogleTest.
            ADD_FAILURE() << "no error for " << r.message;
        } catch (const WorkbookError& error) {
            EXPECT_STREQ(error.what(), r.message);
        }
    }
}

// Lines of plain, quoted and multi-line fields, many megabytes of them: files are read in parts
// that are handed back as parsing passes them, and a field may straddle any such border.
std::string largeCsvText() {
    std::string text;
    // The loop stops after the first line that takes the text to 10 MiB. The run of x grows from 0
    // to 60 letters and starts over, so line lengths vary and part borders fall at differing
    // places within a line.
    for (int line = 0; text.size() < (std::size_t{10} << 20); ++line)
        text += "K-" + std::to_string(line) + ";\"Zeile " + std::to_string(line) +
                "\nmit \"\"Umbruch\"\"\";Köln;" + std::to_string(line % 977) + ",50;;" +
                std::string(static_cast<std::size_t>(line % 61), 'x') + "\r\n";
    return text;
}

TEST(CsvImport, filesReadAsTheirBytes) {
    const std::string text = largeCsvText();
    std::string utf16 = "\xFF\xFE";
    // A zero byte after an ASCII byte gives its UTF-16 little-endian form. Bytes of other
    // characters are skipped, so "Köln" becomes "Kln"; that does not matter, because the expected
    // dump is made from the same bytes.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x80)
            utf16 += {c, '\0'};
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"utf8", text},
        {"utf8WithBom", "\xEF\xBB\xBF" + text},
        {"windows1252Byte", text + "\xE4"},
        {"utf16", utf16},
    };
    const fs::path file = fs::temp_directory_path() / ("csv-import-" + std::to_string(getpid()));
    for (const auto& c : cases) {
        // Each pass overwrites the file, and the unnamed stream closes it before readCsv opens it.
        std::ofstream(file, std::ios::binary) << c.bytes;
        const auto book = readCsv(file);
        EXPECT_GT(book.sheets.at(0).lastRow(), 100000u) << c.name;
        EXPECT_EQ(dumpSheet(book.sheets.at(0)), dumpOf(c.bytes)) << c.name;
    }
    // mkfifo below refuses a name that exists, so the regular file has to go first.
    fs::remove(file);

    // A pipe has no size and cannot be mapped: it is read to its end.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    // Opening a pipe for writing waits until a reader opens it, so the writer needs its own
    // thread; on this one it would block before readCsv is reached.
    std::thread writer([&] { std::ofstream(file, std::ios::binary) << text; });
    const auto piped = readCsv(file);
    writer.join();
    fs::remove(file);
    EXPECT_EQ(dumpSheet(piped.sheets.at(0)), dumpOf(text));
}

// Read from a file, the fields are views of its text: quotes, line breaks inside them and the
// end of the file without a line break must bound each field as the parse of a copy does.
TEST(CsvImport, fieldsOfAFileAreBoundedAsWritten) {
    using namespace std::string_view_literals;
    struct Case {
        const char* name;
        std::string_view bytes;
        const char* dump;
    };
    // In the case with the separator at the end, a third, empty field follows it. A row with fewer
    // fields than the widest is filled up in the dump: "c" alone prints as "t:c|".
    const Case cases[] = {
        {"quoted field ends the file", "a;\"b c\"", "1x2\nt:a|t:b c\n"},
        {"unquoted field ends the file", "a;\"b\"\nc", "2x2\nt:a|t:b\nt:c|\n"},
        {"line break inside quotes", "\"a\r\nb\";c\n", "1x2\nt:a\r\\nb|t:c\n"},
        {"doubled quote", "\"a\"\"b\";\"\"\"\"\n", "1x2\nt:a\"b|t:\"\n"},
        {"text after a closing quote", "\"ab\"cd;\"e\"", "1x2\nt:abcd|t:e\n"},
        {"empty quoted field", "\"\";x\n", "1x2\n|t:x\n"},
        {"unclosed quote", "a;\"b;c\nd", "1x2\nt:a|t:b;c\\nd\n"},
        {"separator at the end", "a;\"b\";", "1x3\nt:a|t:b|\n"},
        {"UTF-16", "\xFF\xFE\"\0a\0\"\0;\0b\0"sv, "1x2\nt:a|t:b\n"},
        {"a Windows-1252 byte", "\"\xE4\";b", "1x2\nt:ä|t:b\n"},
    };
    const fs::path file = fs::temp_directory_path() / ("csv-fields-" + std::to_string(getpid()));
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary) << c.bytes;
        EXPECT_EQ(dumpSheet(readCsv(file).sheets.at(0)), c.dump) << c.name;
        // The same bytes parsed from memory must give the same dump as the file did.
        EXPECT_EQ(dumpOf(c.bytes), c.dump) << c.name;
    }
    fs::remove(file);
}

TEST(CsvImport, unreadableFilesNameTheFile) {
    // The second path does exist, since it holds the refused cases, but it is a folder.
    const struct {
        fs::path file;
        const char* message;
    } cases[] = {
        {kDataDir / "nicht-vorhanden.csv",
         "Die Datei \"nicht-vorhanden.csv\" kann nicht geöffnet werden. Sie ist nicht vorhanden."},
        {kDataDir / "fail", "Die Datei \"fail\" kann nicht geöffnet werden. Es ist ein Ordner."},
    };
    for (const auto& c : cases) {
        try {
            readCsv(c.file);
            ADD_FAILURE() << c.file;
        } catch (const WorkbookError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

} // namespace
