#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace pairsheet {

// A column field whose text is not an integer. The message is
// "'<text>' ist kein gültiger Integerwert" with the text exactly as typed.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(std::string_view text);
};

// Reads a column field as a signed 32-bit integer: leading spaces and tabs are skipped, then one
// optional "+" or "-", then either decimal digits or hexadecimal digits (either case) after "$",
// "x", "X", "0x" or "0X". Decimal values must lie in -2147483648..2147483647. Hexadecimal digits
// give a 32-bit pattern read as two's complement, so "$FFFFFFFF" is -1 and "-$1" is -1 as well;
// more than 32 bits fail. Anything else fails: trailing blanks, other characters, a sign or prefix
// without digits, an empty or all-blank text.
// Throws ConversionError carrying the whole text.
std::int32_t parseIntegerText(std::string_view text);

} // namespace pairsheet
