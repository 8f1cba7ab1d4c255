// The UTF-8 check that decides how a CSV file is read: one byte out of place anywhere in the
// text, at every offset against the eight-byte steps of plain ASCII, makes the text invalid.
#include "workbook/Utf8.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using pairsheet::workbook::isValidUtf8;

// The bytes under test and whether they are valid on their own; the letters put around them cannot
// change that.
struct Insert {
    const char* name;
    std::string bytes;
    bool valid;
};

class Utf8Check : public ::testing::TestWithParam<Insert> {};

TEST_P(Utf8Check, holdsAtEveryOffsetInPlainText) {
    // Up to 17 letters in front put the bytes at every position within an eight-byte step, and
    // also behind two full steps. The counts after them let the text end right there, just before
    // a full step, on it or just past it.
    for (std::size_t before = 0; before <= 17; ++before)
        for (std::size_t after : {0, 1, 7, 8, 9}) {
            const std::string text =
                std::string(before, 'a') + GetParam().bytes + std::string(after, 'z');
            EXPECT_EQ(isValidUtf8(text), GetParam().valid)
                << GetParam().name << " after " << before << " bytes, before " << after;
        }
}

// "overlong" spells U+0000 in two bytes and "surrogate" encodes U+D800; both have well-formed lead
// and continuation bytes, yet UTF-8 forbids them.
INSTANTIATE_TEST_SUITE_P(Sequences, Utf8Check,
                         ::testing::Values(Insert{"nothing", "", true},
                                           Insert{"two bytes", "ä", true},
                                           Insert{"three bytes", "€", true},
                                           Insert{"four bytes", "😀", true},
                                           Insert{"Windows-1252 byte", "\xE4", false},
                                           Insert{"byte never in UTF-8", "\xFF", false},
                                           Insert{"lone continuation", "\x80", false},
                                           Insert{"overlong", "\xC0\x80", false},
                                           Insert{"surrogate", "\xED\xA0\x80", false},
                                           Insert{"cut short", "\xE2\x82", false}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in test
                             // names, so "two bytes" becomes "two_bytes". Names must still differ
                             // after that.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
