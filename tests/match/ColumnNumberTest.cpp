/*
 * Tests the reading of a 32-bit integer from typed text, and the error for text that is none. Each
 * ConversionCase pairs a text with its value or with nullopt, and one parameterised test expects
 * either that value or a ConversionError. A separate test checks the error's message, which quotes
 * the text unchanged.
 */
#include "match/ColumnNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pairsheet {
namespace {

struct ConversionCase {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    // A view with its own length, so that a text can hold a NUL: "embeddedNul" is two characters
    // long.
    std::string_view text;
    std::optional<std::int32_t> value; // nullopt: the conversion fails
};

// GoogleTest finds this overload through the type's namespace and prints the case's name instead
// of its bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseIntegerTextTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(ParseIntegerTextTest, ConvertsOrRefuses) {
    const ConversionCase& c = GetParam();
    if (c.value) {
        EXPECT_EQ(parseIntegerText(c.text), *c.value);
    } else {
        EXPECT_THROW(parseIntegerText(c.text), ConversionError);
    }
}

// Blanks and tabs may lead, but not trail or follow the sign. Hex digits after $, x or 0x are read
// as a 32-bit pattern: $FFFFFFFF is -1, a minus before it gives 1, and $100000000 fails because it
// needs a 33rd bit. Decimals have to lie between -2147483648 and 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseIntegerTextTest,
    testing::Values(
        ConversionCase{"plainDigits", "2", 2}, ConversionCase{"leadingZeros", "0007", 7},
        ConversionCase{"leadingBlank", " 2", 2}, ConversionCase{"leadingTabAndBlanks", "\t  2", 2},
        ConversionCase{"plusSign", "+7", 7}, ConversionCase{"minusSign", "-3", -3},
        ConversionCase{"blankBeforeSign", "  -3", -3}, ConversionCase{"dollarHex", "$1F", 31},
        ConversionCase{"xHexLowerDigits", "x1f", 31}, ConversionCase{"upperZeroXHex", "0X10", 16},
        ConversionCase{"lowerZeroXHex", "0xff", 255},
        ConversionCase{"signBeforeHexPrefix", "-$10", -16},
        ConversionCase{"hexManyLeadingZeros", "$000000000001", 1},
        ConversionCase{"largestInt", "2147483647", 2147483647},
        ConversionCase{"smallestInt", "-2147483648", INT32_MIN},
        ConversionCase{"hexAllBitsIsMinusOne", "$FFFFFFFF", -1},
        ConversionCase{"hexSignBitIsSmallest", "$80000000", INT32_MIN},
        ConversionCase{"negatedHexPattern", "-$FFFFFFFF", 1},
        ConversionCase{"emptyText", "", std::nullopt},
        ConversionCase{"onlyBlank", " ", std::nullopt},
        ConversionCase{"trailingBlank", "2 ", std::nullopt},
        ConversionCase{"trailingTab", "2\t", std::nullopt},
        ConversionCase{"blankAfterSign", "- 3", std::nullopt},
        ConversionCase{"decimalFraction", "1.5", std::nullopt},
        ConversionCase{"decimalComma", "1,5", std::nullopt},
        ConversionCase{"signOnly", "-", std::nullopt},
        ConversionCase{"twoSigns", "+-1", std::nullopt},
        ConversionCase{"zeroXWithoutDigits", "0x", std::nullopt},
        ConversionCase{"dollarWithoutDigits", "$", std::nullopt},
        ConversionCase{"hexDigitInDecimal", "1F", std::nullopt},
        ConversionCase{"nonHexAfterPrefix", "$1G", std::nullopt},
        ConversionCase{"zeroBeforeDollar", "0$1", std::nullopt},
        ConversionCase{"decimalJustAboveRange", "2147483648", std::nullopt},
        ConversionCase{"decimalJustBelowRange", "-2147483649", std::nullopt},
        ConversionCase{"decimalFarAboveRange", "99999999999999999999999", std::nullopt},
        ConversionCase{"hexBeyond32Bits", "$100000000", std::nullopt},
        ConversionCase{"fullWidthDigit", "２", std::nullopt},
        ConversionCase{"embeddedNul", std::string_view("1\0", 2), std::nullopt}),
    [](const testing::TestParamInfo<ConversionCase>& info) {
        return std::string(info.param.name);
    });

TEST(ConversionErrorTest, MessageQuotesTheTextAsTyped) {
    const std::pair<std::string_view, std::string> cases[] = {
        {"", "'' ist kein gültiger Integerwert"},
        {" 1.5 ", "' 1.5 ' ist kein gültiger Integerwert"},
        {"ä", "'ä' ist kein gültiger Integerwert"},
    };
    for (const auto& [text, message] : cases) {
        try {
            parseIntegerText(text);
            // Without this, a call that returns normally would pass unnoticed.
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const ConversionError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

} // namespace
} // namespace pairsheet
