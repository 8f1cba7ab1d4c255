/*
 * Pins down how stored cell data turns into cell values: format codes and built-in ids become a
 * format kind, and that kind together with the workbook's date system decides what a stored number
 * becomes. Further tables cover the texts that files hold for dates, numbers and error values. The
 * tests share no state; each one runs a table of inputs against expected results and, where
 * several rows share one test, mostly prints the input so that a failure names its row.
 */
#include "workbook/CellError.h"
#include "workbook/DateSerial.h"
#include "workbook/NumberFormatKind.h"
#include "workbook/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace pairsheet::workbook;

namespace {

struct FormatCase {
    // The format code as a file stores it, with its quotes, backslashes and bracketed parts.
    const char* code;
    NumberFormatKind kind;
};

class FormatCodeKind : public testing::TestWithParam<FormatCase> {};

// The code is streamed into the message because the generated test names carry just an index.
TEST_P(FormatCodeKind, classifiesTheCode) {
    EXPECT_EQ(classifyFormatCode(GetParam().code), GetParam().kind) << GetParam().code;
}

// Several codes differ from a neighbour in one detail. A quoted percent sign or an escaped s is
// literal text and leaves a Number, yet a quoted or escaped currency sign still makes Currency.
// [$-407] names a locale without a symbol, so it is no Currency, while [$€-407] is. The letter m
// means minutes in "mm:ss.0" but months in "mmm yy". [h] and [mm] are elapsed times, [hm] is not.
// Boolean needs the true text twice and then the false text: "TRUE";"FALSE";0 stays a Number.
INSTANTIATE_TEST_SUITE_P(
    Codes, FormatCodeKind,
    testing::Values(
        FormatCase{"", NumberFormatKind::General}, FormatCase{"General", NumberFormatKind::General},
        FormatCase{"GENERAL", NumberFormatKind::General},
        FormatCase{"0.00", NumberFormatKind::Number},
        FormatCase{"#,##0.00;[Red]-#,##0.00", NumberFormatKind::Number},
        FormatCase{"0.00E+00", NumberFormatKind::Number},
        FormatCase{"0 \"Stück\"", NumberFormatKind::Number},
        FormatCase{"0\\s", NumberFormatKind::Number},
        FormatCase{"_-* #,##0_-", NumberFormatKind::Number},
        FormatCase{"[$-407]0.00", NumberFormatKind::Number},
        FormatCase{"0%", NumberFormatKind::Percent},
        FormatCase{"0.00\" %\"", NumberFormatKind::Number}, FormatCase{"@", NumberFormatKind::Text},
        FormatCase{"DD.MM.YYYY", NumberFormatKind::Date},
        FormatCase{"dd\\.mm\\.yyyy", NumberFormatKind::Date},
        FormatCase{"mmm yy", NumberFormatKind::Date},
        FormatCase{"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", NumberFormatKind::Date},
        FormatCase{"hh:mm", NumberFormatKind::Time}, FormatCase{"mm:ss.0", NumberFormatKind::Time},
        FormatCase{"[h]:mm", NumberFormatKind::Time}, FormatCase{"[hm]", NumberFormatKind::Number},
        FormatCase{"[mm]:ss", NumberFormatKind::Time},
        FormatCase{"h AM/PM", NumberFormatKind::Time},
        FormatCase{"[$-F400]h:mm:ss\\ AM/PM", NumberFormatKind::Time},
        FormatCase{"d/m/yy h:mm", NumberFormatKind::DateTime},
        FormatCase{"dd.mm.yyyy hh:mm:ss", NumberFormatKind::DateTime},
        FormatCase{"#,##0.00 [$€-407]", NumberFormatKind::Currency},
        FormatCase{"#,##0.00\\ [$₺-41F]", NumberFormatKind::Currency},
        FormatCase{"[$฿-41E]#,##0.00", NumberFormatKind::Currency},
        FormatCase{"#,##0\"¢\"", NumberFormatKind::Currency},
        FormatCase{"[$EUR] #,##0.00", NumberFormatKind::Currency},
        FormatCase{"$#,##0.00_);($#,##0.00)", NumberFormatKind::Currency},
        FormatCase{"#,##0.00 \"€\"", NumberFormatKind::Currency},
        FormatCase{"#,##0.00\\ \\€", NumberFormatKind::Currency},
        FormatCase{"£0.00", NumberFormatKind::Currency},
        FormatCase{"[$¥-411]#,##0", NumberFormatKind::Currency},
        FormatCase{"\"TRUE\";\"TRUE\";\"FALSE\"", NumberFormatKind::Boolean},
        FormatCase{"\"WAHR\";\"WAHR\";\"FALSCH\"", NumberFormatKind::Boolean},
        FormatCase{"BOOLEAN", NumberFormatKind::Boolean},
        FormatCase{"\"TRUE\";\"FALSE\";0", NumberFormatKind::Number}));

TEST(BuiltinFormatKind, classifiesTheIds) {
    // The ids sit mostly at the edges of ranges, where an off-by-one would show: 17 is still a
    // Date and 18 a Time, 21 is a Time and 22 a DateTime, 8 is Currency and 9 Percent. 164 lies
    // beyond the built-in ids and falls back to Number.
    const struct {
        std::uint32_t id;
        NumberFormatKind kind;
    } cases[] = {
        {0, NumberFormatKind::General},   {1, NumberFormatKind::Number},
        {4, NumberFormatKind::Number},    {5, NumberFormatKind::Currency},
        {8, NumberFormatKind::Currency},  {9, NumberFormatKind::Percent},
        {10, NumberFormatKind::Percent},  {11, NumberFormatKind::Number},
        {14, NumberFormatKind::Date},     {17, NumberFormatKind::Date},
        {18, NumberFormatKind::Time},     {21, NumberFormatKind::Time},
        {22, NumberFormatKind::DateTime}, {27, NumberFormatKind::Date},
        {37, NumberFormatKind::Number},   {41, NumberFormatKind::Number},
        {42, NumberFormatKind::Currency}, {44, NumberFormatKind::Currency},
        {45, NumberFormatKind::Time},     {47, NumberFormatKind::Time},
        {48, NumberFormatKind::Number},   {49, NumberFormatKind::Text},
        {58, NumberFormatKind::Date},     {164, NumberFormatKind::Number},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyBuiltinFormat(c.id), c.kind) << c.id;
}

// The kind selects the type of the cell and leaves the value alone, apart from the date
// conversion.
TEST(NumberCell, followsTheFormatKind) {
    EXPECT_EQ(numberCell(1.5, NumberFormatKind::General, DateSystem::Days1900),
              CellValue::makeNumber(1.5));
    // A percentage keeps its stored fraction: 0.25 stays 0.25 and does not become 25.
    EXPECT_EQ(numberCell(0.25, NumberFormatKind::Percent, DateSystem::Days1900),
              CellValue::makeNumber(0.25));
    // A Text format does not turn a stored number into a text.
    EXPECT_EQ(numberCell(7, NumberFormatKind::Text, DateSystem::Days1900),
              CellValue::makeNumber(7));
    EXPECT_EQ(numberCell(1234.56, NumberFormatKind::Currency, DateSystem::Days1900),
              CellValue::makeCurrency(1234.56));
    EXPECT_EQ(numberCell(1, NumberFormatKind::Boolean, DateSystem::Days1900),
              CellValue::makeBoolean(true));
    EXPECT_EQ(numberCell(0, NumberFormatKind::Boolean, DateSystem::Days1900),
              CellValue::makeBoolean(false));
    EXPECT_EQ(numberCell(46371.5, NumberFormatKind::DateTime, DateSystem::Days1900),
              CellValue::makeDate(46371.5));
    // A time of day is a date value below 1: 0.5 is noon.
    EXPECT_EQ(numberCell(0.5, NumberFormatKind::Time, DateSystem::Days1900),
              CellValue::makeDate(0.5));
    // Date values count days from 1899-12-30 whatever the workbook's system, so day 0 of the 1904
    // system, 1 January 1904, becomes 1462.
    EXPECT_EQ(numberCell(0, NumberFormatKind::Date, DateSystem::Days1904),
              CellValue::makeDate(1462));
}

// Infinity stands for the largest number typed into a cell, under every format; NaN is #NUM!.
TEST(NumberCell, infinityIsTheLargestNumberAndNanTheErrorNum) {
    constexpr double kLargest = std::numeric_limits<double>::max();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // One kind for each type of cell that a finite number could become, to show that non-finite
    // values are handled before the kind is looked at.
    for (const auto kind : {NumberFormatKind::General, NumberFormatKind::Date,
                            NumberFormatKind::Currency, NumberFormatKind::Boolean}) {
        EXPECT_EQ(numberCell(kInfinity, kind, DateSystem::Days1900),
                  CellValue::makeNumber(kLargest));
        // The 1904 system must not matter either: no 1462 days are added, and the result is a
        // plain number.
        EXPECT_EQ(numberCell(-kInfinity, kind, DateSystem::Days1904),
                  CellValue::makeNumber(-kLargest));
        EXPECT_EQ(numberCell(std::numeric_limits<double>::quiet_NaN(), kind, DateSystem::Days1900),
                  CellValue::makeError(CellErrorCode::Num));
    }
}

struct SerialCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // The day number as stored, counted in the system given next; its fraction is the time of day.
    double serial;
    DateSystem system;
    // The expected value, whose date counts from 1899-12-30 instead.
    CellValue cell;
};

class DateSerialCell : public testing::TestWithParam<SerialCase> {};

// The 1900 system counts a 29 February 1900 that never existed. Serials from 1 up to that day
// therefore move up by one (59 gives 60), serial 60 becomes a leap-day value of its own that keeps
// just the time (60.75 gives 0.75), and from 61 on both counts agree. Serials below 1 stay as they
// are. The 1904 system adds 1462 throughout: 44909 gives 46371.
TEST_P(DateSerialCell, showsTheApplicationsDay) {
    EXPECT_EQ(dateCell(GetParam().serial, GetParam().system), GetParam().cell);
}

// Days from 1899-12-30: 2 is 1 January 1900, 60 is 28 February 1900, 61 is 1 March 1900.
INSTANTIATE_TEST_SUITE_P(
    Serials, DateSerialCell,
    testing::Values(
        SerialCase{"timeAlone", 0.5, DateSystem::Days1900, CellValue::makeDate(0.5)},
        SerialCase{"zero", 0, DateSystem::Days1900, CellValue::makeDate(0)},
        SerialCase{"firstJanuary1900", 1, DateSystem::Days1900, CellValue::makeDate(2)},
        SerialCase{"firstJanuaryNoon", 1.5, DateSystem::Days1900, CellValue::makeDate(2.5)},
        SerialCase{"lastFebruaryDay", 59, DateSystem::Days1900, CellValue::makeDate(60)},
        SerialCase{"leapDay", 60, DateSystem::Days1900, CellValue::makeLeapDay1900(0)},
        SerialCase{"leapDayEvening", 60.75, DateSystem::Days1900, CellValue::makeLeapDay1900(0.75)},
        SerialCase{"firstMarch1900", 61, DateSystem::Days1900, CellValue::makeDate(61)},
        SerialCase{"december2026", 46371, DateSystem::Days1900, CellValue::makeDate(46371)},
        SerialCase{"firstJanuary1904", 0, DateSystem::Days1904, CellValue::makeDate(1462)},
        SerialCase{"december2026In1904", 44909, DateSystem::Days1904, CellValue::makeDate(46371)}),
    [](const testing::TestParamInfo<SerialCase>& info) { return std::string(info.param.name); });

TEST(IsoDateTime, readsDatesAndTimes) {
    // The result is days from 1899-12-30 plus the fraction of the day: 06:00 adds 6/24 = 0.25, and
    // earlier dates are negative. A time alone gives just its fraction. A zone is accepted but not
    // applied, so 12:00 with Z or +01:00 gives the same 0.5 as without. Spaces around the text are
    // ignored, but a stray letter behind the date or a part out of range refuses the whole text.
    const struct {
        const char* text;
        std::optional<double> days;
    } cases[] = {
        {"2026-12-15", 46371.0},
        {" 2026-12-15 ", 46371.0},
        {"2026-12-15T12:00:00", 46371.5},
        {"2026-12-15T12:00:00Z", 46371.5},
        {"2026-12-15T12:00:00+01:00", 46371.5},
        {"2026-12-15T06:00", 46371.25},
        {"2026-12-15T00:00:00.5", 46371 + 0.5 / 86400},
        {"1899-12-30", 0.0},
        {"1899-12-31", 1.0},
        {"1900-03-01", 61.0},
        {"-0001-12-30", -693961.0},
        {"12:00:00", 0.5},
        {"2026-13-01", std::nullopt},
        {"2026-12-32", std::nullopt},
        {"2026-12-15T25:00:00", std::nullopt},
        {"2026-12-15X", std::nullopt},
        {"15.12.2026", std::nullopt},
        {"", std::nullopt},
    };
    // The comparison is exact, with no tolerance, also for the half second.
    for (const auto& c : cases)
        EXPECT_EQ(parseIsoDateTime(c.text), c.days) << c.text;
}

TEST(StoredNumber, readsEveryFiniteDouble) {
    constexpr double kLargest = std::numeric_limits<double>::max();
    // The two ends of the range differ: 1E-400 is too small for a double and becomes 0, while
    // 1E309 is refused. Just above the largest double, rounded forms such as 1.79769313486232E+308
    // are pulled back to it, but 1.8E308 is too far off. The decimal separator is the point, so
    // "12,5" is no number.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1234.5", 1234.5},
        {" +1.5E-7 ", 1.5e-7},
        {"-0", -0.0},
        {"1.7976931348623157E+308", kLargest},
        {"-1.7976931348623157E308", -kLargest},
        // Writers that keep 15 or 16 digits round the largest number up past it.
        {"1.79769313486232E+308", kLargest},
        {"-1.797693134862316E+308", -kLargest},
        {"4.9E-324", std::numeric_limits<double>::denorm_min()},
        {"5E-324", std::numeric_limits<double>::denorm_min()},
        {"1E-300", 1e-300},
        {"1E-400", 0.0},
        {"1.8E308", std::nullopt},
        {"1E309", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"12,5", std::nullopt},
        {"zwölf", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseStoredNumber(c.text), c.value) << c.text;
}

TEST(StoredNumber, keepsInfinityAndNanWhenAsked) {
    // Without the second argument parseStoredNumber refuses these same words, as the test above
    // shows.
    const auto keep = [](std::string_view text) {
        return parseStoredNumber(text, NonFinite::Keep);
    };
    EXPECT_EQ(keep("inf"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(keep(" -Infinity"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(keep("+INF"), std::numeric_limits<double>::infinity());
    // Stops the test here when there is no value, because the next line dereferences the optional.
    ASSERT_TRUE(keep("NaN"));
    // NaN is unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(*keep("NaN")));
    EXPECT_EQ(keep("1.5"), 1.5);
    // Numbers beyond the range stay refused: they are no infinity a program wrote.
    EXPECT_EQ(keep("1E309"), std::nullopt);
    // A word that merely starts like an accepted one must not be read as "inf".
    EXPECT_EQ(keep("infinit"), std::nullopt);
}

// Each row is checked in both directions, from code to name and back from name and number to code,
// so a swapped entry shows up. The German name is checked from the code only.
TEST(CellErrorNames, nameAndNumberEveryErrorValue) {
    const struct {
        CellErrorCode code;
        const char* name;
        const char* german;
        std::uint32_t number;
    } cases[] = {
        {CellErrorCode::Null, "#NULL!", "#NULL!", 0x00},
        {CellErrorCode::Div0, "#DIV/0!", "#DIV/0!", 0x07},
        {CellErrorCode::Value, "#VALUE!", "#WERT!", 0x0F},
        {CellErrorCode::Ref, "#REF!", "#BEZUG!", 0x17},
        {CellErrorCode::Name, "#NAME?", "#NAME?", 0x1D},
        {CellErrorCode::Num, "#NUM!", "#ZAHL!", 0x24},
        {CellErrorCode::NA, "#N/A", "#NV", 0x2A},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorName(c.code), c.name);
        EXPECT_EQ(germanErrorName(c.code), c.german);
        EXPECT_EQ(errorCodeNamed(c.name), c.code) << c.name;
        EXPECT_EQ(errorCodeNumbered(c.number), c.code) << c.number;
    }
    // Names and numbers outside the table give no code instead of a substitute; 0x2B is the number
    // right after #N/A.
    EXPECT_EQ(errorCodeNamed("#SPILL!"), std::nullopt);
    EXPECT_EQ(errorCodeNumbered(0x2B), std::nullopt);
}

} // namespace
