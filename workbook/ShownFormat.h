#pragma once

#include "workbook/CellValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pairsheet::workbook {

// The number format a writer gives a cell it saves as a value, so that a spreadsheet shows the
// value as the text the cell was loaded with.
struct ShownFormat {
    enum class Kind : std::uint8_t { Fixed, Scientific, Date, DateTime, Time, Boolean };
    Kind kind = Kind::Fixed;
    // Digits after the decimal separator, for Fixed and Scientific.
    std::uint8_t decimals = 0;

    bool operator==(const ShownFormat&) const = default;
};

// A cell saved as a value: a Number (currency amounts too), a Date (serial day number counted
// from 1899-12-30, fraction = time of day) or a Boolean (number 1 or 0), with its format.
struct TypedCell {
    CellKind kind = CellKind::Number;
    double number = 0.0;
    ShownFormat format;
};

// The locale's parts that the shown texts depend on (German: ",", "Wahr", "Falsch"). Dates and
// times are shown the German way, "15.12.2026 13:45:00".
struct ShownConventions {
    std::string_view decimalSeparator;
    std::string_view trueText;
    std::string_view falseText;
};

// The text a spreadsheet shows for number under format: Fixed rounds to its decimals, without
// thousands separator ("1234,50"); Scientific shows one digit, its decimals and the exponent
// with a "-" only when negative ("1,5E-7", "1E15"); Date "DD.MM.YYYY", DateTime "DD.MM.YYYY
// hh:mm:ss", Time "hh:mm:ss" of a serial from 1899-12-30; Boolean the true text for any number
// but 0, else the false text, as the program shows truth values.
std::string shownText(const ShownFormat& format, double number,
                      const ShownConventions& conventions);

// How a cell loaded as kind (Number, Currency, Date or Boolean) with number and shown as text is
// saved as a value: the format read off the text (its decimals, its exponent, its date and time
// parts), when number under it shows exactly text again. Nothing when no format does (a text
// of more than 15 digits, a negative time, a day before 1 March 1900, which the 1900 date system
// of spreadsheets counts differently) or for any other kind: the cell is then saved as text, so
// nothing of what the user saw is lost. A currency amount is saved as a Number.
std::optional<TypedCell> typedCellFor(CellKind kind, double number, std::string_view text,
                                      const ShownConventions& conventions);

// A date serial from 1899-12-30 as OpenDocument stores dates, to the second as shownText rounds
// it: "2026-12-15T13:45:00"; a time of day (serial 0 to below 1) as "PT13H45M00S".
std::string isoDateValue(double serial);
std::string isoTimeValue(double serial);

// The format's code as .xls and .xlsx store it: "0", "0.00", "0.0E-0", "dd.mm.yyyy",
// "dd.mm.yyyy hh:mm:ss", "hh:mm:ss", and for Boolean the texts quoted as sections for true,
// true and false: "\"Wahr\";\"Wahr\";\"Falsch\"".
std::string excelFormatCode(const ShownFormat& format, const ShownConventions& conventions);

} // namespace pairsheet::workbook
