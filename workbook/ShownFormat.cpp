/*
 * Decides whether a cell's shown text can be kept as a typed number with a display format, and
 * spells such values as ISO 8601 texts and Excel format codes. typedCellFor reads a candidate
 * format from the text (numberFormatOf, dateFormatOf), renders the number in it with shownText and
 * accepts it only if that gives the same text. shownText and the ISO functions share
 * daysAndSeconds, so they round a serial to the same second.
 */
#include "workbook/ShownFormat.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

namespace pairsheet::workbook {

namespace {

// The 1900 date system shows serials from 61 (1 March 1900) on as the days counted from
// 1899-12-30; before, it counts a day that never was.
constexpr double kFirstSameSerial = 61.0;
// 31 December 9999, the last day a spreadsheet shows, is serial 2958465.
constexpr double kEndSerial = 2958466.0;
// Spreadsheets show at most 15 significant digits, the rest as zeros: a text that needs more
// (a currency amount of up to 19 digits) cannot come back.
constexpr std::size_t kMostDigits = 15;

// The digits of a number's text from its first digit that is not 0, up to its exponent.
std::size_t significantDigits(std::string_view text) {
    // Example: "0.0120E5" has 3 digits: the zeros before the 1 do not count, the one after the 2
    // does.
    std::size_t count = 0;
    for (const char c : text.substr(0, text.find('E'))) {
        if (c >= '1' && c <= '9')
            ++count;
        else if (c == '0' && count > 0)
            ++count;
    }
    return count;
}

std::string twoDigits(long long value) {
    return std::string(value < 10 ? "0" : "") + std::to_string(value);
}

// The decimal point of a number written by to_chars replaced by the locale's separator.
std::string withSeparator(std::string_view written, std::string_view separator) {
    std::string text;
    for (const char c : written) {
        if (c == '.')
            text += separator;
        else
            text += c;
    }
    return text;
}

std::string fixedText(double number, int decimals, std::string_view separator) {
    // In fixed notation a double can have 309 digits before the point, hence the large buffer.
    std::array<char, 400> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number,
                                   std::chars_format::fixed, decimals)
                         .ptr;
    return withSeparator(std::string_view(buffer.data(), end), separator);
}

// Rewrites what to_chars gives: with a comma as separator 1.5e-07 becomes "1,5E-7", and 1e+00
// becomes "1E0". The number must be finite, as "inf" has no exponent to split off; typedCellFor
// turns such numbers away first.
std::string scientificText(double number, int decimals, std::string_view separator) {
    std::array<char, 64> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number,
                                   std::chars_format::scientific, decimals)
                         .ptr;
    const std::string_view written(buffer.data(), end);
    const std::size_t e = written.find('e');
    std::string_view exponent = written.substr(e + 1);
    const bool negative = exponent.front() == '-';
    exponent.remove_prefix(1);
    while (exponent.size() > 1 && exponent.front() == '0')
        exponent.remove_prefix(1);
    return withSeparator(written.substr(0, e), separator) + "E" + (negative ? "-" : "") +
           std::string(exponent);
}

// Example: 61 days after 30 December 1899 is 1 March 1900, the first serial that needs no
// correction.
std::chrono::year_month_day dayOf(long long days) {
    using namespace std::chrono;
    return year_month_day{sys_days{year{1899} / December / 30} + std::chrono::days{days}};
}

std::string dayText(long long days) {
    const auto date = dayOf(days);
    return twoDigits(static_cast<unsigned>(date.day())) + "." +
           twoDigits(static_cast<unsigned>(date.month())) + "." +
           std::to_string(static_cast<int>(date.year()));
}

// A serial's day and its time of day in whole seconds, rounded as a spreadsheet shows them.
std::pair<long long, long long> daysAndSeconds(double serial) {
    auto days = static_cast<long long>(std::floor(serial));
    long long seconds = std::llround((serial - std::floor(serial)) * 86400.0);
    // Rounding can reach a full day: 45000.999999 gives 86,400 seconds, which becomes day 45001 at
    // 00:00:00 instead of 24:00:00.
    if (seconds == 86400) {
        seconds = 0;
        ++days;
    }
    return {days, seconds};
}

// seconds lies within one day: 45,296 gives "12:34:56".
std::string clockText(long long seconds) {
    return twoDigits(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" +
           twoDigits(seconds % 60);
}

// The format a number's text was written in: its digits after the separator, and whether it has
// an exponent. Nothing for a text that is no plain decimal number ("INF", "NAN").
std::optional<ShownFormat> numberFormatOf(std::string_view text, std::string_view separator) {
    std::size_t at = text.starts_with('-') ? 1 : 0;
    // Moves at past a run of digits and returns its length, so each check below continues where
    // the last one stopped.
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at - start;
    };
    if (digits() == 0)
        return std::nullopt;
    std::size_t decimals = 0;
    // An empty separator would match anywhere and then refuse whole numbers for having no digits
    // after it.
    if (!separator.empty() && text.substr(at).starts_with(separator)) {
        at += separator.size();
        decimals = digits();
        if (decimals == 0)
            return std::nullopt;
    }
    ShownFormat format{ShownFormat::Kind::Fixed, 0};
    if (at < text.size() && text[at] == 'E') {
        ++at;
        if (at < text.size() && text[at] == '-')
            ++at;
        if (digits() == 0)
            return std::nullopt;
        format.kind = ShownFormat::Kind::Scientific;
    }
    // Anything left over refuses the text, such as the grouping point in "1.234,50" when the
    // separator is a comma.
    if (at != text.size() || significantDigits(text) > kMostDigits)
        return std::nullopt;
    format.decimals = static_cast<std::uint8_t>(decimals);
    return format;
}

// The text tells which parts are shown: a '.' means a date, a ':' a time. A time without a date is
// taken only for serials from 0 to below 1, as the text would hide the days of a larger one.
std::optional<ShownFormat> dateFormatOf(double serial, std::string_view text) {
    const bool hasDate = text.find('.') != std::string_view::npos;
    const bool hasTime = text.find(':') != std::string_view::npos;
    if (!hasDate)
        return hasTime && serial >= 0.0 && serial < 1.0
                   ? std::optional(ShownFormat{ShownFormat::Kind::Time, 0})
                   : std::nullopt;
    if (!(serial >= kFirstSameSerial && serial < kEndSerial))
        return std::nullopt;
    return ShownFormat{hasTime ? ShownFormat::Kind::DateTime : ShownFormat::Kind::Date, 0};
}

} // namespace

std::string shownText(const ShownFormat& format, double number,
                      const ShownConventions& conventions) {
    switch (format.kind) {
    case ShownFormat::Kind::Fixed:
        return fixedText(number, format.decimals, conventions.decimalSeparator);
    case ShownFormat::Kind::Scientific:
        return scientificText(number, format.decimals, conventions.decimalSeparator);
    case ShownFormat::Kind::Boolean:
        return std::string(number != 0.0 ? conventions.trueText : conventions.falseText);
    case ShownFormat::Kind::Date:
    case ShownFormat::Kind::DateTime:
    case ShownFormat::Kind::Time:
        break;
    }
    const auto [days, seconds] = daysAndSeconds(number);
    if (format.kind == ShownFormat::Kind::Time)
        return clockText(seconds);
    if (format.kind == ShownFormat::Kind::Date)
        return dayText(days);
    return dayText(days) + " " + clockText(seconds);
}

std::optional<TypedCell> typedCellFor(CellKind kind, double number, std::string_view text,
                                      const ShownConventions& conventions) {
    if (!std::isfinite(number) || text.empty())
        return std::nullopt;
    std::optional<ShownFormat> format;
    switch (kind) {
    case CellKind::Number:
    case CellKind::Currency:
        format = numberFormatOf(text, conventions.decimalSeparator);
        // A currency amount becomes an ordinary number; the decimals it was shown with live on in
        // the format.
        kind = CellKind::Number;
        break;
    case CellKind::Date:
        format = dateFormatOf(number, text);
        break;
    case CellKind::Boolean:
        format = ShownFormat{ShownFormat::Kind::Boolean, 0};
        break;
    case CellKind::Empty:
    case CellKind::Text:
    case CellKind::Error:
        break;
    }
    // The exact comparison decides; the format functions only propose. Example: the number 7 shown
    // as "007" proposes Fixed with 0 decimals, which gives "7", so there is no typed cell.
    if (!format || shownText(*format, number, conventions) != text)
        return std::nullopt;
    return TypedCell{kind, number, *format};
}

// Example: 61.5 gives "1900-03-01T12:00:00".
std::string isoDateValue(double serial) {
    const auto [days, seconds] = daysAndSeconds(serial);
    const auto date = dayOf(days);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

// Gives the time of day as an ISO 8601 duration and drops whole days: 0.5 gives "PT12H00M00S".
std::string isoTimeValue(double serial) {
    const long long seconds = daysAndSeconds(serial).second;
    char text[64];
    std::snprintf(text, sizeof text, "PT%02lldH%02lldM%02lldS", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

std::string excelFormatCode(const ShownFormat& format, const ShownConventions& conventions) {
    // Format codes are written with "." whatever separator the conventions name: 2 decimals give
    // "0.00".
    const std::string mantissa =
        format.decimals == 0 ? std::string("0") : "0." + std::string(format.decimals, '0');
    switch (format.kind) {
    case ShownFormat::Kind::Fixed:
        return mantissa;
    case ShownFormat::Kind::Scientific:
        // E- shows a sign for negative exponents only, as scientificText does.
        return mantissa + "E-0";
    case ShownFormat::Kind::Date:
        return "dd.mm.yyyy";
    case ShownFormat::Kind::DateTime:
        return "dd.mm.yyyy hh:mm:ss";
    case ShownFormat::Kind::Time:
        return "hh:mm:ss";
    case ShownFormat::Kind::Boolean:
        break;
    }
    // The sections of a format code apply to positive, negative and zero values in this order, so
    // a number other than 0 shows the true text, as in shownText.
    const std::string trueText = "\"" + std::string(conventions.trueText) + "\"";
    return trueText + ";" + trueText + ";\"" + std::string(conventions.falseText) + "\"";
}

} // namespace pairsheet::workbook
