// The walk through the table of input formats: which format claims a file by its first bytes, and
// what is refused before any reader runs.
#include "server/InputFormatReaders.h"
#include "tests/support/ThrownMessage.h"
#include "workbook/WorkbookError.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

using namespace std::string_literals;
using pairsheet::formats::package::ZipPackage;
using pairsheet::server::detectInputFormat;
using pairsheet::test::messageOf;
using pairsheet::workbook::InputFormat;
using pairsheet::workbook::WorkbookError;

// No head below starts like a zip archive, so no package is ever opened.
ZipPackage& noPackage() {
    // A detection that asked for a package would leave through this exception instead of returning
    // a format, so a test with a plain head cannot pass by way of a package.
    throw std::logic_error("a package test for a head that is no zip archive");
}

// Works for ASCII alone, where the high byte of a code unit is zero: "<W" becomes FF FE 3C 00 57
// 00.
std::string utf16le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    // Low byte first, then the zero byte. The zero is added as a char, since as a string literal
    // it would count as an empty text and add nothing.
    for (const char c : ascii)
        out += std::string(1, c) + '\0';
    return out;
}

// The head is a std::string because the OLE2 and UTF-16 heads contain zero bytes, at which a C
// string would end.
struct Claim {
    const char* name;
    std::string head;
    InputFormat format;
};

class ClaimedHead : public testing::TestWithParam<Claim> {};

// The last argument is the file name that refusals quote, as RefusedHead shows; a claimed head
// never brings it up.
TEST_P(ClaimedHead, goesToTheFormatWhoseTestClaimsIt) {
    EXPECT_EQ(detectInputFormat(GetParam().head, noPackage, "x"), GetParam().format);
}

// Binds the spreadsheet namespace both as default and as ss. The refused root "urn:other" below
// has the same element name without it.
const std::string kXml2003Root = "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                                 "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">";

// The ole2 head is the 8-byte signature filled up with 504 zeros to 512 bytes, the size of a
// compound file's header. Two heads start with a UTF-8 byte order mark, which must not hide the
// markup behind it, and "<5;" shows that a leading "<" does not yet make a text markup.
INSTANTIATE_TEST_SUITE_P(
    Heads, ClaimedHead,
    testing::Values(
        Claim{"ole2", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s + std::string(504, '\0'),
              InputFormat::Xls},
        Claim{"xml2003",
              "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n" +
                  kXml2003Root,
              InputFormat::Xml2003},
        Claim{"xml2003_utf16",
              utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kXml2003Root),
              InputFormat::Xml2003},
        Claim{"flat_ods",
              "\xEF\xBB\xBF<?xml version=\"1.0\"?><office:document "
              "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
              "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">",
              InputFormat::FlatOds},
        Claim{"html_doctype", "<!DOCTYPE html>\n<html><body>", InputFormat::Html},
        Claim{"html_comment_first", "<!-- Export vom 01.03.2019 -->\r\n<HTML>", InputFormat::Html},
        Claim{"html_fragment", "\xEF\xBB\xBF  <table border=1><tr><td>1</td></tr>",
              InputFormat::Html},
        Claim{"html_meta_first", "<meta http-equiv=\"Content-Type\" content=\"text/html\">",
              InputFormat::Html},
        Claim{"csv", "Name;Wert\r\nAnna;1\r\n", InputFormat::Csv},
        Claim{"csv_with_less_than", "<5;kleiner als fünf\n", InputFormat::Csv}),
    [](const testing::TestParamInfo<Claim>& info) { return std::string(info.param.name); });

// Zip packages go to the package format whose content test claims the opened package.
struct PackageClaim {
    const char* name;
    const char* file; // below the test data
    InputFormat format;
};

class ClaimedPackage : public testing::TestWithParam<PackageClaim> {};

// The head is the same for all packages, so the content of the opened file has to decide.
TEST_P(ClaimedPackage, goesToTheFormatWhoseTestClaimsIt) {
    const std::string file = std::string(PAIRSHEET_TEST_DATA_DIR) + "/" + GetParam().file;
    // Filled at the first request and kept for later ones. It lives outside the lambda because the
    // lambda hands out a reference into it.
    std::optional<ZipPackage> package;
    const auto open = [&]() -> ZipPackage& {
        if (!package)
            package = ZipPackage::openFile(file);
        return *package;
    };
    // The four bytes are the signature of a zip entry's local header; they are given here and not
    // read from the file.
    EXPECT_EQ(detectInputFormat("PK\x03\x04", open, "x"), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(
    Packages, ClaimedPackage,
    testing::Values(PackageClaim{"xlsx", "xlsx/unicode_texts/input.xlsx", InputFormat::Xlsx},
                    PackageClaim{"xlsb", "xlsb/value_kinds/input.xlsb", InputFormat::Xlsb},
                    PackageClaim{"ods", "load/one-text-cell/input.ods", InputFormat::Ods}),
    [](const testing::TestParamInfo<PackageClaim>& info) { return std::string(info.param.name); });

struct Refusal {
    const char* name;
    std::string head;
    std::string message;
};

class RefusedHead : public testing::TestWithParam<Refusal> {};

// Nearly any text could pass as CSV, so markup of an unsupported kind has to end in an error and
// not in a table of tags.
TEST_P(RefusedHead, isNeverReadAsCsv) {
    EXPECT_EQ(messageOf<WorkbookError>(
                  [&] { detectInputFormat(GetParam().head, noPackage, "export.xls"); }),
              GetParam().message);
}

const std::string kNotATable =
    "Die Datei \"export.xls\" ist keine Tabelle (Excel, OpenDocument oder CSV).";

// The empty file has a message of its own. The flat text document carries the same root element as
// the flat_ods head above and differs in its mimetype, which ends in "text" instead of
// "spreadsheet".
INSTANTIATE_TEST_SUITE_P(
    Heads, RefusedHead,
    testing::Values(
        Refusal{"empty", "", "Die Datei \"export.xls\" ist leer."},
        Refusal{"other_xml", "<?xml version=\"1.0\"?><rss version=\"2.0\">", kNotATable},
        Refusal{"xml2003_root_without_its_namespace", "<Workbook xmlns=\"urn:other\">", kNotATable},
        Refusal{"flat_text_document",
                "<office:document "
                "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                "office:mimetype=\"application/vnd.oasis.opendocument.text\">",
                kNotATable},
        Refusal{"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\">", kNotATable}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

} // namespace
