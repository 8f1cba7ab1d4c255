// How the HTML reader decides a file's encoding: byte-order mark, then <meta> declaration, then
// the CSV rule; Latin-1 read as Windows-1252 as browsers read it.
#include "formats/html/HtmlCharset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pairsheet::formats::html::htmlAsUtf8;

struct Decoding {
    const char* name;
    std::string bytes;
    std::string text;
};

class HtmlCharset : public testing::TestWithParam<Decoding> {};

TEST_P(HtmlCharset, decodesAsABrowserDoes) {
    EXPECT_EQ(htmlAsUtf8(GetParam().bytes), GetParam().text);
}

const std::string kMeta1252 = "<meta charset=\"windows-1252\">";

INSTANTIATE_TEST_SUITE_P(
    Files, HtmlCharset,
    testing::Values(
        Decoding{"meta_windows_1252", kMeta1252 + "\x80 M\xFCller", kMeta1252 + "€ Müller"},
        // Bytes that happen to form UTF-8 are still Windows-1252 when the file says so.
        Decoding{"meta_beats_valid_utf8", kMeta1252 + "\xC3\xBC", kMeta1252 + "Ã¼"},
        Decoding{"latin1_read_as_windows_1252",
                 "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-1\">\x80",
                 "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-1\">€"},
        Decoding{"meta_through_iconv", "<meta charset='iso-8859-15'>\xA4",
                 "<meta charset='iso-8859-15'>€"},
        Decoding{"byte_order_mark_beats_meta", "\xEF\xBB\xBF" + kMeta1252 + "\xC3\xBC",
                 kMeta1252 + "ü"},
        Decoding{"utf16_byte_order_mark", std::string("\xFF\xFE<\0b\0>\0\xFC\0", 10), "<b>ü"},
        Decoding{"unknown_charset_falls_back", "<meta charset=\"x-erfunden\">\xC3\xBC \xFC",
                 "<meta charset=\"x-erfunden\">ü ü"},
        Decoding{"no_declaration_csv_rule",
                 "<td>Gr\xFC\xDF"
                 "e</td>",
                 "<td>Grüße</td>"}),
    [](const testing::TestParamInfo<Decoding>& info) { return std::string(info.param.name); });

} // namespace
