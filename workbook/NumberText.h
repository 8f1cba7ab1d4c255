#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pairsheet::workbook {

// A number as workbook files store it: decimal with "." and an optional exponent ("1234.5",
// "-1.5E-7"), surrounded by blanks or not, with or without a leading "+". Writers that round to
// 15 or 16 significant digits store the largest number as "1.79769313486232E+308", a little
// beyond the largest double: such a value is the largest double (with its sign). Values too small
// for a double are 0. Anything else that is not a finite number gives nothing, unless nonFinite
// is Keep: then "inf", "-Infinity", "NaN" and the like (any case) give infinity or NaN, as some
// programs store the largest number typed into a cell and a result that is no number.
enum class NonFinite : bool { Refuse, Keep };
std::optional<double> parseStoredNumber(std::string_view text,
                                        NonFinite nonFinite = NonFinite::Refuse);

// A number in the 32-bit RK form of the binary workbooks (.xls, .xlsb): bit 1 set means the upper
// 30 bits are a signed integer, else they are the upper 30 bits of a double; bit 0 set means the
// value was stored multiplied by 100.
double rkNumber(std::uint32_t rk);

} // namespace pairsheet::workbook
