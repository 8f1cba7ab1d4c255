#pragma once

#include "workbook/CellValue.h"
#include "workbook/DateSerial.h"

#include <cstdint>
#include <string_view>

namespace pairsheet::workbook {

// What a number format shows a stored number as. Date, Time and DateTime numbers are date serials;
// Currency numbers are amounts; Boolean formats show the number as a truth value (LibreOffice keeps
// a formula's truth value as a number with such a format). The rest are plain numbers.
enum class NumberFormatKind : std::uint8_t {
    General,
    Number,
    Percent,
    Date,
    Time,
    DateTime,
    Currency,
    Boolean,
    Text
};

// The kind of a format code as the workbook formats store it ("dd.mm.yyyy", "#,##0.00 [$€-407]",
// "[h]:mm", "\"TRUE\";\"TRUE\";\"FALSE\""). Date and time letters (d, m, y, h, s, AM/PM, elapsed
// [h] [m] [s]) count outside quotes, escapes and brackets; an "m" next to an hour or before a
// second is a minute. A currency symbol anywhere (also quoted or escaped) or a [$symbol-locale]
// tag makes Currency; "%" Percent; "@" alone Text; "General" alone or an empty code General.
// Boolean for codes whose sections are only a quoted TRUE/WAHR first and FALSE/FALSCH last.
NumberFormatKind classifyFormatCode(std::string_view code);

// The kind of a built-in format id that a workbook uses without storing its code (0 General,
// 5-8 and 42/44 Currency, 9-10 Percent, 14-17 Date, 18-21 and 45-47 Time, 22 DateTime, 27-36 and
// 50-58 the East Asian dates, 49 Text). Unknown ids are Number.
NumberFormatKind classifyBuiltinFormat(std::uint32_t id);

// The cell a stored number becomes under a format of this kind: Date for dates and times (through
// dateCell in the workbook's date system), Currency, Boolean (any number but 0 is true), else
// Number. Infinity, which other programs store for the largest number typed into a cell, is that
// largest number (with its sign) under any format; NaN is the error #NUM!.
CellValue numberCell(double value, NumberFormatKind kind, DateSystem system);

} // namespace pairsheet::workbook
