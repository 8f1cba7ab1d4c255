/*
 * Turns date serials and ISO 8601 texts into one common count of days from 1899-12-30, with the
 * time of day as a fraction. dateCell moves a workbook's serial off its date system, while
 * parseIsoDateTime reads a text piece by piece and gets its day from daysFrom18991230. The reading
 * helpers share a position that each one moves past what it has read, so they must be called in
 * the order of the text.
 */
#include "workbook/DateSerial.h"

namespace pairsheet::workbook {

namespace {

// Serials of the 1900 system: day 60 is the leap day that never existed, and from day 61 on its
// count agrees with the one from 1899-12-30.
constexpr double kLeapDay1900 = 60.0;
constexpr double kFirstMarch1900 = 61.0;
// Days from 1904-01-01, day 0 of the 1904 system, back to 1899-12-30.
constexpr double k1904Offset = 1462.0;

// Reads 1 to maxDigits digits at pos; false when there are none or more follow.
bool readDigits(std::string_view text, std::size_t& pos, std::int64_t& value,
                std::size_t maxDigits) {
    const std::size_t start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < maxDigits)
        value = value * 10 + (text[pos++] - '0');
    // A digit left over means the field is too long: "123" read with a limit of 2 fails instead of
    // giving 12.
    return pos > start && (pos == text.size() || text[pos] < '0' || text[pos] > '9');
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

// "HH:MM", "HH:MM:SS" or "HH:MM:SS.fff" at pos, as a fraction of a day.
std::optional<double> readTime(std::string_view text, std::size_t& pos) {
    std::int64_t hour = 0, minute = 0, second = 0;
    // Hour 24 is let through, so "24:00" gives 1.0, the midnight that ends the day.
    if (!readDigits(text, pos, hour, 2) || !expect(text, pos, ':') ||
        !readDigits(text, pos, minute, 2) || hour > 24 || minute > 59)
        return std::nullopt;
    double seconds = static_cast<double>(hour * 3600 + minute * 60);
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!readDigits(text, pos, second, 2) || second > 60)
            return std::nullopt;
        seconds += static_cast<double>(second);
        if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
            const std::size_t start = ++pos;
            double scale = 0.1;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                seconds += (text[pos++] - '0') * scale;
                scale /= 10;
            }
            // A separator must be followed by at least one digit, so "12:00:00." is rejected.
            if (pos == start)
                return std::nullopt;
        }
    }
    return seconds / 86400.0;
}

std::string_view withoutBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

// Years are counted from March, which puts the leap day at the end of a year, and grouped into
// eras of 400 years with 146097 days each. For 1 January 1900 the year is 1899, era 4, year of era
// 299 and day of year 306, which gives 2.
std::int64_t daysFrom18991230(std::int64_t year, unsigned month, unsigned day) {
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted first to round down: year -1
    // falls in era -1 as its year 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 days lead from 0000-03-01 to 1970-01-01, and 25569 from 1899-12-30 to 1970-01-01.
    return era * 146097 + dayOfEra - 719468 + 25569;
}

CellValue dateCell(double serial, DateSystem system) {
    if (system == DateSystem::Days1904)
        return CellValue::makeDate(serial + k1904Offset);
    // Below 1 the serial is only a time of day or negative, and it passes unchanged.
    if (serial >= kFirstMarch1900 || serial < 1.0)
        return CellValue::makeDate(serial);
    // The remainder is the time of day: 60.25 becomes the leap day at 0.25.
    if (serial >= kLeapDay1900)
        return CellValue::makeLeapDay1900(serial - kLeapDay1900);
    // The 1900 system counts 1 January 1900 as day 1, one day later than the count from
    // 1899-12-30; its phantom leap day closes the gap from 1 March 1900 on.
    return CellValue::makeDate(serial + 1.0);
}

std::optional<double> parseIsoDateTime(std::string_view text) {
    text = withoutBlanks(text);
    std::size_t pos = 0;
    double days = 0;
    // A colon in third place marks a time without a date, which leaves days at 0.
    const bool timeOnly = text.size() > 2 && text[2] == ':';
    if (!timeOnly) {
        // The sign is taken off here because readDigits accepts digits only.
        const bool negative = !text.empty() && text[0] == '-';
        pos += negative ? 1 : 0;
        std::int64_t year = 0, month = 0, day = 0;
        if (!readDigits(text, pos, year, 6) || !expect(text, pos, '-') ||
            !readDigits(text, pos, month, 2) || !expect(text, pos, '-') ||
            !readDigits(text, pos, day, 2) || month < 1 || month > 12 || day < 1 || day > 31)
            return std::nullopt;
        days = static_cast<double>(daysFrom18991230(
            negative ? -year : year, static_cast<unsigned>(month), static_cast<unsigned>(day)));
        if (pos == text.size())
            return days;
        if (text[pos] != 'T')
            return pos < text.size() && (text[pos] == 'Z' || text[pos] == '+' || text[pos] == '-')
                       ? std::optional<double>(days)
                       : std::nullopt;
        ++pos;
    }
    const auto time = readTime(text, pos);
    if (!time)
        return std::nullopt;
    // A zone may follow the time but does not shift it: "13:45:00+01:00" still gives 13:45.
    if (pos < text.size() && text[pos] != 'Z' && text[pos] != '+' && text[pos] != '-')
        return std::nullopt;
    return days + *time;
}

} // namespace pairsheet::workbook
