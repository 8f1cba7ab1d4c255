// The 8-bit texts of BIFF5 workbooks in the code pages their CODEPAGE record names.
#include "formats/xls/CodepageDecoder.h"

#include <gtest/gtest.h>

#include <string>

using pairsheet::formats::xls::CodepageDecoder;

namespace {

// One row of the table below: the raw bytes of a text and the UTF-8 text they must decode to. The
// bytes are a std::string because UTF-16 input contains zero bytes, at which a plain char pointer
// would end.
struct CodepageCase {
    const char* name;
    std::uint16_t codepage;
    std::string bytes;
    std::string utf8;
};

class CodepageDecoding : public testing::TestWithParam<CodepageCase> {};

TEST_P(CodepageDecoding, givesTheCharactersOfTheCodePage) {
    EXPECT_EQ(CodepageDecoder(GetParam().codepage).decode(GetParam().bytes), GetParam().utf8);
}

// Some literals are split because a hex escape takes in every hex digit after it: \xDF and a
// following e in one literal would form a single number too large for a char. The UTF-16 case
// passes its length of 6, since the literal alone would end at its first zero byte. Its
// little-endian pairs 47 00, FC 00 and AC 20 are G, ü and €.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodepageDecoding,
    testing::Values(
        CodepageCase{"westEuropean1252", 1252,
                     "Gr\xFC\xDF"
                     "e \x80 \x84x\x93",
                     "Grüße € „x“"},
        CodepageCase{"centralEuropean1250", 1250,
                     "\xB3\xF3"
                     "d\xBF",
                     "łódż"},
        CodepageCase{"cyrillic1251", 1251, "\xC6\xE0\xF0", "Жар"},
        CodepageCase{"greek1253", 1253, "\xE1\xE2", "αβ"},
        CodepageCase{"turkish1254", 1254, "\xFD\xF0", "ığ"},
        CodepageCase{"hebrew1255", 1255, "\xE0\xE1", "אב"},
        CodepageCase{"arabic1256", 1256, "\xC7\xC8", "اب"},
        CodepageCase{"baltic1257", 1257, "\xE0\xE8", "ąč"},
        CodepageCase{"vietnamese1258", 1258, "\xF5", "ơ"},
        CodepageCase{"dos437", 437, "\x81\x84", "üä"},
        CodepageCase{"dos850", 850, "\xE1\x94", "ßö"},
        CodepageCase{"macRoman", 10000, "\x8A\x9A", "äö"},
        CodepageCase{"japanese932", 932,
                     "\x93\xFA\x96\x7B"
                     "abc",
                     "日本abc"},
        CodepageCase{"unknownReadAs1252", 12345, "\xE4\x80", "ä€"},
        // Code page 1200 in BIFF5: ASCII texts as single bytes, the others as UTF-16.
        CodepageCase{"declared1200Ascii", 1200, "abcd", "abcd"},
        CodepageCase{"declared1200Utf16", 1200, std::string("G\0\xFC\0\xAC\x20", 6), "Gü€"},
        CodepageCase{"undefinedByteBecomesReplacement", 1253, "a\xAA", "a\xEF\xBF\xBD"}),
    [](const testing::TestParamInfo<CodepageCase>& info) { return info.param.name; });

} // namespace
