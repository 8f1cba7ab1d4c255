/*
 * Checks how a variant becomes text under German and English settings, and how the process
 * environment selects those settings. A table of cases drives variantToText over numbers, dates,
 * currency amounts, booleans and strings, while separate tests cover 29 February 1900 and the
 * values that have no text. The environment test changes variables that the whole process shares,
 * so a guard object clears them before each case and puts the earlier values back afterwards.
 */
#include "automation/VariantText.h"
#include "automation/Dispatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>

using namespace pairsheet::automation;

namespace {

enum class Locale { German, English };

// One value and its expected text. The locale is kept as an enum and turned into settings when the
// test runs; the name serves as test suffix and as printed form.
struct TextCase {
    const char* name;
    Variant value;
    Locale locale;
    std::string text;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of TextCase. Without it, failures would show the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

LocaleSettings settingsFor(Locale locale) {
    return locale == Locale::German ? LocaleSettings::german() : LocaleSettings::english();
}

// 15 December 2026 counted from 30 December 1899, and times of day as fractions.
constexpr double kDec15 = 46371.0;
// 13:45 is 49500 seconds, or about 0.5729 of a day. The divisor is a double because integer
// division would give 0.
constexpr double k1345 = (13 * 3600 + 45 * 60) / 86400.0;
constexpr double k0905 = (9 * 3600 + 5 * 60) / 86400.0;

constexpr double kInf = std::numeric_limits<double>::infinity();

class VariantTextTest : public testing::TestWithParam<TextCase> {};

// Dates split into a day and a time of day that runs forward even before day 0: -1.25 is day -1 at
// 06:00. Midnight shows the date alone, and day 0 shows the time alone. 0.9999999 of a day is
// under 0.01 seconds short of midnight and rounds into the next date. Currency divides by 10000
// and drops trailing zeros, so 12345000 gives 1234,5. Its lowest value has no positive counterpart
// in 64 bits, so simply negating it would overflow.
TEST_P(VariantTextTest, givesTheLocaleText) {
    EXPECT_EQ(variantToText(GetParam().value, settingsFor(GetParam().locale)), GetParam().text);
}

// Doubles are rounded to 15 significant digits first, and only then is the form chosen. Plain
// digits serve from 0.0001 up to below 1E15, the exponent form outside that range. So
// 999999999999999.9 rounds up to 1E15 and takes an exponent, while 99999999999999.99 rounds to
// 1E14 and stays plain. Negative zero loses its sign. For dates, day 2 is 1 January 1900, and 31 +
// 28 days later day 61 is 1 March.
const TextCase kCases[] = {
    {"empty", Variant(), Locale::German, ""},
    {"int16Negative", Variant(std::int16_t{-4167}), Locale::German, "-4167"},
    {"int32", Variant(100), Locale::German, "100"},
    {"int32Min", Variant(std::numeric_limits<std::int32_t>::min()), Locale::German, "-2147483648"},

    // The general number format, with the examples the users know.
    {"wholeDouble", Variant(42.0), Locale::German, "42"},
    {"fraction", Variant(1234.5), Locale::German, "1234,5"},
    {"fractionEnglish", Variant(1234.5), Locale::English, "1234.5"},
    {"oneAndAHalf", Variant(1.5), Locale::German, "1,5"},
    {"hundredth", Variant(0.05), Locale::German, "0,05"},
    {"lastPlainSmall", Variant(0.0001), Locale::German, "0,0001"},
    {"firstExponentSmall", Variant(0.00001), Locale::German, "1E-5"},
    {"smallWithDigits", Variant(1.5e-7), Locale::German, "1,5E-7"},
    {"smallWithDigitsEnglish", Variant(1.5e-7), Locale::English, "1.5E-7"},
    {"firstExponentLarge", Variant(1e15), Locale::German, "1E15"},
    {"lastPlainLarge", Variant(1e14), Locale::German, "100000000000000"},
    {"noThousandsSeparator", Variant(1234567.25), Locale::English, "1234567.25"},
    {"zero", Variant(0.0), Locale::German, "0"},
    {"negativeZero", Variant(-0.0), Locale::German, "0"},
    {"negative", Variant(-1234.5), Locale::German, "-1234,5"},
    {"negativeSmall", Variant(-0.00025), Locale::German, "-0,00025"},
    {"negativeExponent", Variant(-2.5e20), Locale::German, "-2,5E20"},
    {"infinity", Variant(kInf), Locale::German, "INF"},
    {"negativeInfinity", Variant(-kInf), Locale::German, "-INF"},
    {"notANumber", Variant(std::numeric_limits<double>::quiet_NaN()), Locale::German, "NAN"},
    {"roundsBinaryNoise", Variant(0.1 + 0.2), Locale::German, "0,3"},
    {"fifteenDigitsOfAThird", Variant(1.0 / 3.0), Locale::German, "0,333333333333333"},
    {"roundsTo15Digits", Variant(123456789012345678.0), Locale::German, "1,23456789012346E17"},
    {"roundingCarriesIntoExponent", Variant(999999999999999.9), Locale::German, "1E15"},
    {"roundingKeepsPlain", Variant(99999999999999.99), Locale::German, "100000000000000"},
    {"fifteenDigitsPlain", Variant(123456789.123456789), Locale::German, "123456789,123457"},
    {"tinyDenormal", Variant(5e-324), Locale::German, "4,94065645841247E-324"},
    {"largest", Variant(std::numeric_limits<double>::max()), Locale::German,
     "1,79769313486232E308"},

    {"dateGerman", Variant(Date{kDec15}), Locale::German, "15.12.2026"},
    {"dateEnglish", Variant(Date{kDec15}), Locale::English, "12/15/2026"},
    {"dateTimeGerman", Variant(Date{kDec15 + k1345}), Locale::German, "15.12.2026 13:45:00"},
    {"dateTimeEnglish", Variant(Date{kDec15 + k1345}), Locale::English, "12/15/2026 1:45:00 PM"},
    {"morningGerman", Variant(Date{46086.0 + k0905}), Locale::German, "05.03.2026 09:05:00"},
    {"morningEnglish", Variant(Date{46086.0 + k0905}), Locale::English, "3/5/2026 9:05:00 AM"},
    {"timeOnlyGerman", Variant(Date{k1345}), Locale::German, "13:45:00"},
    {"timeOnlyEnglish", Variant(Date{k1345}), Locale::English, "1:45:00 PM"},
    {"midnightOnlyEnglish", Variant(Date{0.0}), Locale::English, "12:00:00 AM"},
    {"midnightOnlyGerman", Variant(Date{0.0}), Locale::German, "00:00:00"},
    {"secondsRoundUpToNextDay", Variant(Date{kDec15 + 0.9999999}), Locale::German, "16.12.2026"},
    {"beforeTheEpochKeepsTimeOfDay", Variant(Date{-1.25}), Locale::German, "29.12.1899 06:00:00"},
    {"leapDay", Variant(Date{46812.0}), Locale::German, "29.02.2028"},
    // Days count on the real calendar: 1900 has no 29 February.
    {"march1900", Variant(Date{61.0}), Locale::German, "01.03.1900"},
    {"firstDate", Variant(Date{-657434.0}), Locale::German, "01.01.100"},
    {"firstJanuary1900", Variant(Date{2.0}), Locale::German, "01.01.1900"},
    {"lastDate", Variant(Date{2958465.0}), Locale::English, "12/31/9999"},

    // The variant text of a currency value: up to its four decimals, no symbol, no grouping.
    {"currencyGerman", Variant(Currency{12345600}), Locale::German, "1234,56"},
    {"currencyEnglish", Variant(Currency{12345600}), Locale::English, "1234.56"},
    {"currencyAllFourDecimals", Variant(Currency{12345679}), Locale::German, "1234,5679"},
    {"currencyTrailingZerosDropped", Variant(Currency{12345000}), Locale::German, "1234,5"},
    {"currencyWhole", Variant(Currency{30000}), Locale::German, "3"},
    {"currencyNegative", Variant(Currency{-12345600}), Locale::German, "-1234,56"},
    {"currencyNegativeSmall", Variant(Currency{-1}), Locale::German, "-0,0001"},
    {"currencyZero", Variant(Currency{0}), Locale::German, "0"},
    {"currencyMillions", Variant(Currency{12345678900000}), Locale::German, "1234567890"},
    {"currencyMostNegative", Variant(Currency{std::numeric_limits<std::int64_t>::min()}),
     Locale::English, "-922337203685477.5808"},
    {"currencyLargest", Variant(Currency{std::numeric_limits<std::int64_t>::max()}), Locale::German,
     "922337203685477,5807"},

    {"trueGerman", Variant(true), Locale::German, "Wahr"},
    {"falseGerman", Variant(false), Locale::German, "Falsch"},
    {"trueEnglish", Variant(true), Locale::English, "True"},
    {"falseEnglish", Variant(false), Locale::English, "False"},

    {"stringUnchanged", Variant("Übernommen 1,5 ✓ 😀"), Locale::English, "Übernommen 1,5 ✓ 😀"},
};

// The table must stand above this line: objects in one source file are initialized in order, and
// ValuesIn reads the table while the tests are being registered.
INSTANTIATE_TEST_SUITE_P(Cases, VariantTextTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TextCase>& info) {
                             return info.param.name;
                         });

// The argument is only the time of day, as the day itself is fixed. Zero shows the date without a
// time, and 0.25 adds 06:00:00. Unlike variantToText, which moves on to the next date, rounding up
// to midnight is held at 23:59:59.
TEST(LeapDay1900TextTest, showsTheDayInTheLocaleDateOrder) {
    EXPECT_EQ(leapDay1900Text(0.0, LocaleSettings::german()), "29.02.1900");
    EXPECT_EQ(leapDay1900Text(0.0, LocaleSettings::english()), "2/29/1900");
    EXPECT_EQ(leapDay1900Text(0.25, LocaleSettings::german()), "29.02.1900 06:00:00");
    EXPECT_EQ(leapDay1900Text(k1345, LocaleSettings::english()), "2/29/1900 1:45:00 PM");
    // A time that rounds to the next midnight stays on the day.
    EXPECT_EQ(leapDay1900Text(0.9999999, LocaleSettings::german()), "29.02.1900 23:59:59");
}

TEST(VariantTextFailureTest, valuesWithoutTextThrowTheConversionMessage) {
    struct Case {
        Variant value;
        std::string message;
    };
    // The type alone decides for errors, arrays and objects, even for a null object pointer. Dates
    // fail by value: 3,000,000 lies beyond 2,958,465, the last day of 9999, and NaN names no day.
    const Case cases[] = {
        {Variant(ErrorValue{0x800A07FA}),
         "Variante des Typs (Error) konnte nicht in Typ (String) konvertiert werden"},
        {Variant::missing(),
         "Variante des Typs (Error) konnte nicht in Typ (String) konvertiert werden"},
        {Variant(std::make_shared<VariantArray>(1, 1)),
         "Variante des Typs (Array) konnte nicht in Typ (String) konvertiert werden"},
        {Variant(std::shared_ptr<DispatchObject>()),
         "Variante des Typs (Dispatch) konnte nicht in Typ (String) konvertiert werden"},
        {Variant(Date{3e6}),
         "Variante des Typs (Date) konnte nicht in Typ (String) konvertiert werden"},
        {Variant(Date{std::numeric_limits<double>::quiet_NaN()}),
         "Variante des Typs (Date) konnte nicht in Typ (String) konvertiert werden"},
    };
    for (const Case& c : cases) {
        // The conversion message stays German under either setting.
        for (const LocaleSettings& locale : {LocaleSettings::german(), LocaleSettings::english()}) {
            // Caught by hand, because both the message and the code of the same exception are
            // compared.
            try {
                variantToText(c.value, locale);
                // Reached only when nothing was thrown; without it such a case would pass
                // unnoticed.
                ADD_FAILURE() << "no error for " << c.message;
            } catch (const AutomationError& error) {
                EXPECT_EQ(error.what(), c.message);
                EXPECT_EQ(error.code(), kTypeMismatch);
            }
        }
    }
}

// Sets the locale variables for one test and restores them afterwards.
class LocaleEnvironment {
public:
    // The old value is copied into a string before unsetenv, since the pointer from getenv need
    // not stay valid once the environment changes. An absent variable is stored as nullopt, which
    // keeps it apart from one set to an empty text.
    LocaleEnvironment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    // Variables that were absent are removed again rather than set to an empty text, so later
    // tests find the environment as it was.
    ~LocaleEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    // Each variable that a case sets has to be listed here; otherwise its value would survive into
    // the next case.
    static constexpr const char* kNames[] = {"LC_ALL", "LC_NUMERIC", "LC_MONETARY", "LANG"};

private:
    // Plain pointers suffice for the names, because they point to the string literals in kNames,
    // which live as long as the program.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(LocaleSettingsTest, environmentChoosesGermanOrEnglishAndTheLackOfALocaleIsGerman) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> variables;
        std::string trueText;
    };
    // LC_ALL outranks the others but is passed over when empty, so the empty one leaves the choice
    // to LC_NUMERIC=de_CH. C and POSIX count as having no locale and give German, also when LANG
    // says en_US. Only the exact name counts: "Cymraeg" starts with C and still gives English, as
    // does French. LC_MONETARY is heeded before LANG.
    const Case cases[] = {
        {{}, "Wahr"},
        {{{"LANG", "de_DE.UTF-8"}}, "Wahr"},
        {{{"LANG", "en_US.UTF-8"}}, "True"},
        {{{"LANG", "en_GB.UTF-8"}}, "True"},
        {{{"LANG", "C"}}, "Wahr"},
        {{{"LANG", "POSIX"}}, "Wahr"},
        {{{"LC_ALL", "C.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "Wahr"},
        {{{"LC_ALL", "de_AT.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "Wahr"},
        {{{"LC_ALL", "C.UTF-8"}, {"LC_NUMERIC", "de_DE.UTF-8"}}, "Wahr"},
        {{{"LC_ALL", "fr_FR.UTF-8"}}, "True"},
        {{{"LANG", "Cymraeg"}}, "True"},
        {{{"LC_ALL", ""}, {"LC_NUMERIC", "de_CH.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, "Wahr"},
        {{{"LC_MONETARY", "de_DE"}, {"LANG", "en_US"}}, "Wahr"},
    };
    for (const Case& c : cases) {
        // Built anew in each round: the constructor clears what the surrounding shell has set, and
        // the destructor restores it before the next case.
        LocaleEnvironment environment;
        std::string description;
        for (const auto& [name, value] : c.variables) {
            setenv(name, value, 1);
            description += std::string(name) + "=" + value + " ";
        }
        const LocaleSettings settings = LocaleSettings::fromEnvironment();
        EXPECT_EQ(settings.trueText, c.trueText) << description;
        EXPECT_EQ(settings.language, c.trueText == "Wahr" ? "de" : "en") << description;
        // The decimal separator has to follow the same choice as the words for true and false.
        EXPECT_EQ(variantToText(Variant(1.5), settings), c.trueText == "Wahr" ? "1,5" : "1.5")
            << description;
    }
}

} // namespace
