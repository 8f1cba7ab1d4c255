/*
 * Turns the two stored forms of a number, decimal text and the packed 32-bit RK value, into a
 * double. Text is trimmed and read by std::from_chars, which does not depend on the locale. Only a
 * value outside a double's range is read a second time, as long double, to choose between 0, the
 * largest double and nothing.
 */
#include "workbook/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace pairsheet::workbook {

namespace {

// The largest double rounded up to 15 significant digits, the widest a writer rounds it to.
constexpr long double kLargestRoundedUp = 1.79769313486232e308L;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::optional<double> parseStoredNumber(std::string_view text, NonFinite nonFinite) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    // std::from_chars does not accept a leading "+".
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // Also catches text that is no number at all, for which end stays at first.
    if (end != last)
        return std::nullopt;
    if (error == std::errc())
        return std::isfinite(value) || nonFinite == NonFinite::Keep ? std::optional<double>(value)
                                                                    : std::nullopt;
    if (error != std::errc::result_out_of_range)
        return std::nullopt;
    // Beyond the range of a double: read with the wider type to tell too large from too small.
    long double wide = 0;
    const auto [wideEnd, wideError] = std::from_chars(first, last, wide);
    if (wideError != std::errc() || wideEnd != last)
        return std::nullopt;
    // Out of range and yet below 1 means too small for a double, as 1E-400 is.
    if (std::fabs(wide) < 1.0L)
        return 0.0;
    // 1.79769313486232E+308 still passes and becomes the largest double; 1E+309 does not.
    if (std::fabs(wide) <= kLargestRoundedUp)
        return std::copysign(std::numeric_limits<double>::max(), static_cast<double>(wide));
    return std::nullopt;
}

double rkNumber(std::uint32_t rk) {
    double value;
    if (rk & 0x02) {
        // The shift drops the two flag bits and keeps the sign: 49383 has both flags set and gives
        // 12345, then 123.45.
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        // The lower 34 bits of the double become zero: 0x3FF00000 gives 1.0.
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100.0 : value;
}

} // namespace pairsheet::workbook
