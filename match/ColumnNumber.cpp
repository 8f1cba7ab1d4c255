/*
 * Reads a column field strictly from left to right as blanks, sign, prefix and digits; whatever
 * does not fit throws ConversionError with the whole text.
 */
#include "match/ColumnNumber.h"

#include <charconv>
#include <string>

namespace pairsheet {

ConversionError::ConversionError(std::string_view text)
    : std::runtime_error("'" + std::string(text) + "' ist kein gültiger Integerwert") {}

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
        // The digits are a bit pattern, not a magnitude: the sign negates its two's complement.
        std::uint32_t bits = 0;
        const char* last = digits.data() + digits.size();
        // Reading into an unsigned value accepts no second sign, so "$-1" fails; more than 32 bits
        // set error, and stray characters leave end short of last.
        const auto [end, error] = std::from_chars(digits.data(), last, bits, 16);
        if (error != std::errc() || end != last)
            throw ConversionError(text);
        if (negative)
            bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }

    // The negative side reaches one further. Testing after each digit keeps value below 22
    // billion, so 64 bits cannot overflow however long the text is.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            throw ConversionError(text);
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > limit)
            throw ConversionError(text);
    }
    // Negated in 64 bits, since 2147483648 itself does not fit the 32-bit result.
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                    : static_cast<std::int32_t>(value);
}

} // namespace pairsheet
