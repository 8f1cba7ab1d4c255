#pragma once

#include "automation/Variant.h"

#include <optional>
#include <string>

namespace pairsheet::automation {

// The parts of the user's locale that turning a value into text depends on.
struct LocaleSettings {
    enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

    std::string decimalSeparator;
    DateOrder dateOrder = DateOrder::DayMonthYear;
    std::string dateSeparator;
    bool leadingZeroDayMonth = true; // "05.03.2026" rather than "5.3.2026"
    bool twelveHourClock = false;    // "1:45:00 PM" rather than "13:45:00"
    bool leadingZeroHour = true;
    std::string timeSeparator;
    std::string amText;
    std::string pmText;
    std::string trueText;
    std::string falseText;
    std::string language; // "de" or "en", the language of the texts above and of error names

    // German settings: "1234,5", "15.12.2026 13:45:00", "Wahr"/"Falsch".
    static LocaleSettings german();
    // US English settings: "1234.5", "12/15/2026 1:45:00 PM", "True"/"False".
    static LocaleSettings english();
    // The texts of the locale that environmentLocale() names: English for a real locale of
    // another language ("en_GB.UTF-8"), German for one that starts with "de", and German also
    // under "C" or "POSIX" (with or without a codeset) or when no locale is set at all, so that
    // a job started with an empty environment gets the same cell texts as the user's session.
    static LocaleSettings fromEnvironment();
    // The locale named by LC_ALL, else LC_NUMERIC, else LC_MONETARY, else LANG (the first one set
    // and not empty); nothing when none is.
    static std::optional<std::string> environmentLocale();
};

// The text of a value as a grid cell shows it:
//   Empty -> ""; Smallint, Integer -> decimal digits with a leading "-" when negative;
//   Double -> the general format: 15 significant digits without trailing zeros, no thousands
//     separator, plain from 0,0001 up to below 10^15, else "1,5E-7", "1E15"; "INF", "-INF", "NAN";
//   Currency -> the amount with the decimal separator and up to its four decimals, trailing zeros
//     dropped, without symbol or thousands separator ("1234,56", "1234,5679", "-3");
//   Date -> date, date and time, or time alone for serials between -1 and 1 exclusive;
//     midnight shows the date alone;
//   Boolean -> trueText / falseText; String -> unchanged.
// Throws AutomationError with the conversion message "Variante des Typs (Error) konnte nicht in
// Typ (String) konvertiert werden" for Error, Dispatch and Array values, and for dates outside
// the years 100 to 9999.
std::string variantToText(const Variant& value, const LocaleSettings& locale);

// The text a Date value of 29 February 1900 would have at this time of day (0 to below 1): a day
// the 1900 date system of spreadsheets counts, and shows, although it never existed, so that no
// Date value can hold it ("29.02.1900", "02/29/1900 6:00:00 AM").
std::string leapDay1900Text(double timeOfDay, const LocaleSettings& locale);

} // namespace pairsheet::automation
