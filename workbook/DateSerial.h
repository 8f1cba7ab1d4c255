#pragma once

#include "workbook/CellValue.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace pairsheet::workbook {

// How a workbook counts its date serials: from 1900 (serial 1 is 1 January 1900, and serial 60 the
// 29 February 1900 that this system counts although the year had none) or from 1904 (serial 0 is
// 1 January 1904).
enum class DateSystem : std::uint8_t { Days1900, Days1904 };

// Days from 1899-12-30 to the given day of the proleptic Gregorian calendar.
std::int64_t daysFrom18991230(std::int64_t year, unsigned month, unsigned day);

// The Date cell of a stored serial, showing the day the spreadsheet application shows for it:
// in the 1900 system serials 1 to 59 are 1 January to 28 February 1900, 60 is the leap day
// 29 February 1900, and from 61 (1 March 1900) on the serial is the day count from 1899-12-30.
// Serials below 1 (times alone) are kept as they are. The fraction is the time of day.
CellValue dateCell(double serial, DateSystem system);

// An ISO 8601 date, date and time, or time of day as workbook files store them ("2024-02-29",
// "-0044-03-15", "2024-02-29T13:30:00.5Z", "13:30:00") as days from 1899-12-30 with the time of
// day as fraction. A time zone is ignored. Nothing for anything else.
std::optional<double> parseIsoDateTime(std::string_view text);

} // namespace pairsheet::workbook
