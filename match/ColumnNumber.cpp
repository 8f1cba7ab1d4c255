#include "ColumnNumber.h"

#include <string>

namespace pairsheet {

ConversionError::ConversionError(std::string_view text)
    : std::runtime_error("'" + std::string(text) + "' ist kein g\xC3\xBCltiger Integerwert") {}

namespace {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::int32_t parseIntegerText(std::string_view text) {
    std::size_t pos = 0;
    // A tab is as invisible as a space in a pasted field, so both count as leading blanks.
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;

    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    const std::string_view rest = text.substr(pos);
    std::size_t hexPrefix = 0;
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X'))
        hexPrefix = 1;
    else if (rest.starts_with("0x") || rest.starts_with("0X"))
        hexPrefix = 2;

    const std::string_view digits = rest.substr(hexPrefix);
    if (digits.empty())
        throw ConversionError(text);

    if (hexPrefix > 0) {
        std::uint64_t value = 0;
        for (char c : digits) {
            const int digit = hexDigitValue(c);
            if (digit < 0)
                throw ConversionError(text);
            value = value * 16 + static_cast<std::uint64_t>(digit);
            if (value > 0xFFFFFFFFu)
                throw ConversionError(text);
        }
        // The digits are a bit pattern, not a magnitude: the sign negates its two's complement.
        auto bits = static_cast<std::uint32_t>(value);
        if (negative)
            bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }

    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            throw ConversionError(text);
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > limit)
            throw ConversionError(text);
    }
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                    : static_cast<std::int32_t>(value);
}

} // namespace pairsheet
