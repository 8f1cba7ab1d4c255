// The rule of which loaded cells a sheet saves as values, and under which format: the format is
// read off the cell's text, and the value is saved only where it shows that text again.
#include "workbook/ShownFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace pairsheet::workbook {
namespace {

// The decimal separator, then the words for true and false.
constexpr ShownConventions kGerman{",", "Wahr", "Falsch"};
constexpr ShownConventions kEnglish{".", "True", "False"};

// One loaded cell, given by its kind, number and shown text, with the result typedCellFor should
// have for it.
struct TypedCase {
    const char* name;
    CellKind kind;
    double number;
    const char* text;
    ShownConventions conventions;
    // The format code the cell is saved under, or nullptr for a cell saved as text.
    const char* code;
};

class TypedCellRule : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedCellRule, SavesAValueOnlyWhereItsFormatShowsTheLoadedText) {
    const TypedCase& c = GetParam();
    const std::optional<TypedCell> typed = typedCellFor(c.kind, c.number, c.text, c.conventions);
    // A cell saved as text has no typed cell at all, so there is nothing further to compare.
    if (c.code == nullptr) {
        EXPECT_EQ(typed, std::nullopt);
        return;
    }
    ASSERT_TRUE(typed.has_value());
    // The code is written with a point whatever the conventions are: "1234,5" under the German
    // ones gives "0.0".
    EXPECT_EQ(excelFormatCode(typed->format, c.conventions), c.code);
    // The way back: the format read off the text, applied to the number, must show that same text.
    EXPECT_EQ(shownText(typed->format, typed->number, c.conventions), c.text);
    // Compared exactly, because the text only picks the format and must not round the number: 0.1
    // + 0.2 is shown as "0,3" but keeps its last bits.
    EXPECT_EQ(typed->number, c.number);
    // Currency comes back as a plain number; the other kinds stay as they are.
    EXPECT_EQ(typed->kind, c.kind == CellKind::Currency ? CellKind::Number : c.kind);
}

// Serial 46371 is 15 December 2026; .5729166... is 13:45:00.
constexpr double kDay = 46371.0;
constexpr double kAfternoon = 13.75 / 24.0;

// The cases without a code mark where the rule gives way to text. The currency amount
// 123456789012,3456 has 16 digits, one more than the fifteen that still pass. Serial 15 counted
// from 1899-12-30 is 14 January 1900, and before March 1900 the 1900 date system numbers days
// differently. For booleans the three sections of the code stand for positive, negative and zero,
// so 1 shows "Wahr" and 0 shows "Falsch".
INSTANTIATE_TEST_SUITE_P(
    Cells, TypedCellRule,
    testing::Values(
        TypedCase{"integer", CellKind::Number, 42.0, "42", kGerman, "0"},
        TypedCase{"decimals", CellKind::Number, 1234.5, "1234,5", kGerman, "0.0"},
        TypedCase{"sumOfTenths", CellKind::Number, 0.1 + 0.2, "0,3", kGerman, "0.0"},
        TypedCase{"small", CellKind::Number, 0.0001, "0,0001", kGerman, "0.0000"},
        TypedCase{"negative", CellKind::Number, -3.25, "-3,25", kGerman, "0.00"},
        TypedCase{"tinyExponent", CellKind::Number, 1.5e-7, "1,5E-7", kGerman, "0.0E-0"},
        TypedCase{"largeExponent", CellKind::Number, 1e15, "1E15", kGerman, "0E-0"},
        TypedCase{"fifteenDigits", CellKind::Number, 123456789012345.0, "123456789012345", kGerman,
                  "0"},
        TypedCase{"currency", CellKind::Currency, 1234.56, "1234,56", kGerman, "0.00"},
        TypedCase{"currencyBeyondFifteenDigits", CellKind::Currency, 123456789012.3456,
                  "123456789012,3456", kGerman, nullptr},
        TypedCase{"textDisagrees", CellKind::Number, 2.0, "1,5", kGerman, nullptr},
        TypedCase{"infinity", CellKind::Number, std::numeric_limits<double>::infinity(), "INF",
                  kGerman, nullptr},
        TypedCase{"englishSeparator", CellKind::Number, 1.5, "1.5", kEnglish, "0.0"},
        TypedCase{"germanTextUnderEnglishRules", CellKind::Number, 1.5, "1,5", kEnglish, nullptr},
        TypedCase{"date", CellKind::Date, kDay, "15.12.2026", kGerman, "dd.mm.yyyy"},
        TypedCase{"dateAndTime", CellKind::Date, kDay + kAfternoon, "15.12.2026 13:45:00", kGerman,
                  "dd.mm.yyyy hh:mm:ss"},
        TypedCase{"time", CellKind::Date, kAfternoon, "13:45:00", kGerman, "hh:mm:ss"},
        TypedCase{"dayBeforeMarch1900", CellKind::Date, 15.0, "14.01.1900", kGerman, nullptr},
        TypedCase{"negativeTime", CellKind::Date, -0.25, "06:00:00", kGerman, nullptr},
        TypedCase{"englishDate", CellKind::Date, kDay, "12/15/2026", kEnglish, nullptr},
        TypedCase{"true", CellKind::Boolean, 1.0, "Wahr", kGerman, "\"Wahr\";\"Wahr\";\"Falsch\""},
        TypedCase{"false", CellKind::Boolean, 0.0, "Falsch", kGerman,
                  "\"Wahr\";\"Wahr\";\"Falsch\""},
        TypedCase{"text", CellKind::Text, 0.0, "0042", kGerman, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShownFormatTest, IsoValuesRoundToTheSecondAsTheShownTextDoes) {
    EXPECT_EQ(isoDateValue(kDay + kAfternoon), "2026-12-15T13:45:00");
    // 0.9999999 of a day is less than a hundredth of a second before midnight, so rounding carries
    // into the next date and not just into the time.
    EXPECT_EQ(isoDateValue(kDay + 0.9999999), "2026-12-16T00:00:00");
    EXPECT_EQ(isoTimeValue(kAfternoon), "PT13H45M00S");
}

} // namespace
} // namespace pairsheet::workbook
