/*
 * Turns a variant into the text that a grid cell shows for it under given locale settings.
 * variantToText picks a formatter by the variant's type; types without a text end in a thrown
 * conversion error. Dates are split into a day number and seconds of the day, which are formatted
 * apart and joined again, and the leap day of 1900 enters that path with a fixed date. The
 * formatters share no state: the locale is handed down as a constant reference, and numbers become
 * digits through to_chars, which ignores the process locale.
 */
#include "automation/VariantText.h"

#include "automation/Dispatch.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace pairsheet::automation {

namespace {

// Being noreturn lets variantToText end in this call without returning a string.
[[noreturn]] void throwNotText(VariantType type) {
    throw AutomationError(kTypeMismatch, std::string("Variante des Typs (") +
                                             variantTypeName(type) +
                                             ") konnte nicht in Typ (String) konvertiert werden");
}

template <typename Int> std::string integerText(Int value) {
    // A 64-bit integer needs at most 20 characters including its sign, so the conversion always
    // fits and its error code is not looked at.
    std::array<char, 32> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// Takes the digits and the exponent from scientific notation and places the separator itself.
// 1234.5 gives "1.23450000000000e+03", so digits is "12345", exponent 3 and x 4, and the text is
// "1234", the separator and "5".
std::string doubleText(double value, const LocaleSettings& locale) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // Negative zero compares equal to 0.0 as well, so it shows without a sign.
    if (value == 0.0)
        return "0";

    // to_chars rounds correctly to the 15 significant digits: "d.dddddddddddddde±XX".
    std::array<char, 64> buffer{};
    // One digit before the point and 14 after it make 15. Rounding happens before the exponent is
    // read, so 999999999999999.9 becomes 1.00000000000000e+15 and shows as "1E15".
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                std::chars_format::scientific, 14);
    std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));

    std::string sign;
    if (text.front() == '-') {
        sign = "-";
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.')
            digits += c;
    // This also drops zeros of whole numbers: 1200 is left with "12", and the plain form below
    // puts two zeros back because x is 4.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string_view exponentText = text.substr(e + 1);
    // from_chars does not accept a leading plus and would leave the exponent at 0.
    if (exponentText.front() == '+')
        exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    // The value is 0.d1d2... x 10^x.
    const int x = exponent + 1;
    const int count = static_cast<int>(digits.size());
    if (x >= 1 && x <= 15) {
        if (count <= x)
            return sign + digits + std::string(static_cast<std::size_t>(x - count), '0');
        return sign + digits.substr(0, static_cast<std::size_t>(x)) + locale.decimalSeparator +
               digits.substr(static_cast<std::size_t>(x));
    }
    // Small values get -x zeros after the separator: 0.0001234 has exponent -4 and x -3, hence
    // "0", the separator, "000" and "1234".
    if (x >= -3 && x <= 0)
        return sign + "0" + locale.decimalSeparator +
               std::string(static_cast<std::size_t>(-x), '0') + digits;
    // The exponent is written without a plus or padding, so 1.5e-7 ends in "E-7".
    std::string out = sign + digits.substr(0, 1);
    if (count > 1)
        out += locale.decimalSeparator + digits.substr(1);
    return out + "E" + integerText(exponent);
}

std::string twoDigits(unsigned value, bool leadingZero) {
    std::string text = integerText(value);
    if (leadingZero && text.size() < 2)
        text.insert(0, "0");
    return text;
}

std::string dateText(int year, unsigned month, unsigned day, const LocaleSettings& locale) {
    const std::string y = integerText(year);
    const std::string m = twoDigits(month, locale.leadingZeroDayMonth);
    const std::string d = twoDigits(day, locale.leadingZeroDayMonth);
    const std::string& s = locale.dateSeparator;
    switch (locale.dateOrder) {
    case LocaleSettings::DateOrder::DayMonthYear:
        return d + s + m + s + y;
    case LocaleSettings::DateOrder::MonthDayYear:
        return m + s + d + s + y;
    case LocaleSettings::DateOrder::YearMonthDay:
        break;
    }
    return y + s + m + s + d;
}

// Expects 0 to 86399 seconds; both callers of withTimeOfDay keep to that range. 49500 seconds are
// hour 13, minute 45, second 0, which is "1:45:00 PM" on the English clock.
std::string timeText(long long secondsOfDay, const LocaleSettings& locale) {
    auto hour = static_cast<unsigned>(secondsOfDay / 3600);
    const auto minute = static_cast<unsigned>(secondsOfDay / 60 % 60);
    const auto second = static_cast<unsigned>(secondsOfDay % 60);
    std::string suffix;
    if (locale.twelveHourClock) {
        // The suffix must be chosen before the hour is reduced to 12-hour counting, in which hours
        // 0 and 12 both show as 12.
        suffix = " " + (hour < 12 ? locale.amText : locale.pmText);
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    const std::string& s = locale.timeSeparator;
    return twoDigits(hour, locale.leadingZeroHour) + s + twoDigits(minute, true) + s +
           twoDigits(second, true) + suffix;
}

// A date's text followed by the time of day, which midnight leaves out.
std::string withTimeOfDay(std::string dateText, long long seconds, const LocaleSettings& locale) {
    if (seconds != 0)
        dateText += " " + timeText(seconds, locale);
    return dateText;
}

std::string dateTimeText(double serial, const LocaleSettings& locale) {
    // Serial dates run from 1 January 100 to 31 December 9999.
    constexpr double firstSerial = -657434.0;
    constexpr double lastSerial = 2958466.0;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // lower bound lies one day further out because fractions count away from zero: -657434.75 is
    // still the first day, at 18:00.
    if (!(serial > firstSerial - 1.0 && serial < lastSerial))
        throwNotText(VariantType::Date);

    // The whole part counts days from 1899-12-30; the fraction is the time of day even before
    // that day, so -1.25 is 29 December 1899, 06:00.
    auto dayNumber = static_cast<long long>(std::trunc(serial));
    long long seconds = std::llround(std::fabs(serial - std::trunc(serial)) * 86400.0);
    // Rounding can fill up the whole day, which timeText would show as hour 24. For 1.999999 the
    // seconds round to 86400, so the result is day 2 at midnight.
    if (seconds == 86400) {
        seconds = 0;
        dayNumber += serial < 0 ? -1 : 1;
    }
    // Tested after the carry, so 0.999999 has already become day 1 and shows as 31 December 1899.
    // Serial 0 itself shows as midnight's time, not as an empty text.
    if (dayNumber == 0)
        return timeText(seconds, locale);

    using namespace std::chrono;
    const year_month_day date{sys_days{year{1899} / December / 30} + days{dayNumber}};
    return withTimeOfDay(dateText(static_cast<int>(date.year()),
                                  static_cast<unsigned>(date.month()),
                                  static_cast<unsigned>(date.day()), locale),
                         seconds, locale);
}

// The amount is held in ten-thousandths: 12345000 splits into 1234 and 5000, and the fraction is
// cut to "5".
std::string currencyText(Currency value, const LocaleSettings& locale) {
    // Work on the magnitude in unsigned arithmetic so the most negative amount has one, too.
    const bool negative = value.scaled < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value.scaled)
                                             : static_cast<std::uint64_t>(value.scaled);
    std::string text = (negative ? "-" : "") + integerText(magnitude / 10000);
    if (magnitude % 10000 != 0) {
        std::string fraction = integerText(magnitude % 10000);
        // The remainder loses its leading zeros as a number: 10500 leaves 500, which must become
        // "0500" and then "05", or 1.05 would read as 1.5.
        fraction.insert(0, 4 - fraction.size(), '0');
        // Ends before the string is empty, since the remainder is not zero here.
        while (fraction.back() == '0')
            fraction.pop_back();
        text += locale.decimalSeparator + fraction;
    }
    return text;
}

} // namespace

std::string leapDay1900Text(double timeOfDay, const LocaleSettings& locale) {
    // There is no carry into the next day here, so a time that rounds to 86400 seconds stays at
    // 23:59:59. The lower clamp turns a negative time into midnight.
    const long long seconds = std::min(std::llround(timeOfDay * 86400.0), 86399LL);
    return withTimeOfDay(dateText(1900, 2, 29, locale), std::max(seconds, 0LL), locale);
}

LocaleSettings LocaleSettings::german() {
    // amText and pmText stay empty, which is harmless while twelveHourClock is false because
    // timeText reads them only under it.
    LocaleSettings s;
    s.decimalSeparator = ",";
    s.dateOrder = DateOrder::DayMonthYear;
    s.dateSeparator = ".";
    s.leadingZeroDayMonth = true;
    s.twelveHourClock = false;
    s.leadingZeroHour = true;
    s.timeSeparator = ":";
    s.trueText = "Wahr";
    s.falseText = "Falsch";
    s.language = "de";
    return s;
}

LocaleSettings LocaleSettings::english() {
    LocaleSettings s;
    s.decimalSeparator = ".";
    s.dateOrder = DateOrder::MonthDayYear;
    s.dateSeparator = "/";
    s.leadingZeroDayMonth = false;
    s.twelveHourClock = true;
    s.leadingZeroHour = false;
    s.timeSeparator = ":";
    s.amText = "AM";
    s.pmText = "PM";
    s.trueText = "True";
    s.falseText = "False";
    s.language = "en";
    return s;
}

std::optional<std::string> LocaleSettings::environmentLocale() {
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LC_MONETARY", "LANG"}) {
        const char* value = std::getenv(name);
        // Copied into a string because the buffer behind getenv may change with a later change to
        // the environment.
        if (value != nullptr && *value != '\0')
            return std::string(value);
    }
    return std::nullopt;
}

LocaleSettings LocaleSettings::fromEnvironment() {
    const std::optional<std::string> name = environmentLocale();
    if (!name)
        return german();
    // The portable locale is no user's choice of language, only the absence of one.
    const std::string_view language = std::string_view(*name).substr(0, name->find('.'));
    // The codeset has been cut off, so "C.UTF-8" arrives here as "C"; a name without a dot is kept
    // whole because find returns npos.
    if (language == "C" || language == "POSIX" || language.starts_with("de"))
        return german();
    return english();
}

std::string variantToText(const Variant& value, const LocaleSettings& locale) {
    // Each case fixes the type before get is dereferenced, so the pointer it yields is for the
    // type actually held.
    switch (value.type()) {
    case VariantType::Empty:
        return {};
    case VariantType::Int16:
        return integerText(*value.get<std::int16_t>());
    case VariantType::Int32:
        return integerText(*value.get<std::int32_t>());
    case VariantType::Double:
        return doubleText(*value.get<double>(), locale);
    case VariantType::Currency:
        return currencyText(*value.get<Currency>(), locale);
    case VariantType::Date:
        return dateTimeText(value.get<Date>()->serial, locale);
    case VariantType::Boolean:
        return *value.get<bool>() ? locale.trueText : locale.falseText;
    case VariantType::String:
        return *value.get<std::string>();
    case VariantType::Error:
    case VariantType::Object:
    case VariantType::Array:
        break;
    }
    throwNotText(value.type());
}

} // namespace pairsheet::automation
