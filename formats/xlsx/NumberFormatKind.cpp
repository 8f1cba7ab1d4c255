/*
 * Decides whether a number format shows a date, a currency amount or a plain number, from the
 * format code's text or from a built-in id. The code is scanned once from left to right, with
 * quoted text, escapes, padding and brackets each taken as one step, so that letters inside them
 * are not mistaken for date fields. Currency symbols do count in quotes and escapes. Both findings
 * are collected up to the end, because a date outranks a currency.
 */
#include "NumberFormatKind.h"

#include <array>

namespace pairsheet::format_xlsx {

using workbook::CellKind;

namespace {

// The array size must match the number of entries: a spare element would be an empty view, which
// find() reports in every text, making every format with visible characters a currency.
constexpr std::array<std::string_view, 15> kCurrencySymbols = {"$",
                                                               "\xE2\x82\xAC" /* € */,
                                                               "\xC2\xA3" /* £ */,
                                                               "\xC2\xA5" /* ¥ */,
                                                               "\xC2\xA2" /* ¢ */,
                                                               "\xC2\xA4" /* ¤ */,
                                                               "\xE2\x82\xB9" /* ₹ */,
                                                               "\xE2\x82\xBD" /* ₽ */,
                                                               "\xE2\x82\xA9" /* ₩ */,
                                                               "\xE2\x82\xBA" /* ₺ */,
                                                               "\xE2\x82\xAA" /* ₪ */,
                                                               "\xE2\x82\xAB" /* ₫ */,
                                                               "\xE0\xB8\xBF" /* ฿ */,
                                                               "\xE2\x82\xB4" /* ₴ */,
                                                               "\xE2\x82\xB1" /* ₱ */};

bool hasCurrencySymbol(std::string_view text) {
    for (std::string_view symbol : kCurrencySymbols)
        if (text.find(symbol) != std::string_view::npos)
            return true;
    return false;
}

// A code such as "General" contains none of these letters and so stays a number.
bool isDateLetter(char c) {
    switch (c) {
    case 'd':
    case 'D':
    case 'm':
    case 'M':
    case 'y':
    case 'Y':
    case 'h':
    case 'H':
    case 's':
    case 'S':
        return true;
    default:
        return false;
    }
}

// The length of the UTF-8 character at the start of text (1 for anything malformed).
std::size_t characterLength(std::string_view text) {
    // Needs a text that is not empty; the callers check this first.
    const auto lead = static_cast<unsigned char>(text[0]);
    // The euro sign starts with 0xE2 and gives 3. A stray continuation byte or a character cut off
    // by the end gives 1, so the scan always moves on.
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length <= text.size() ? length : 1;
}

// [h], [mm], [ss]: elapsed time.
bool isElapsedTime(std::string_view inside) {
    if (inside.empty())
        return false;
    // Setting bit 0x20 turns an ASCII capital into its small letter, so [HH] passes like [hh].
    // Mixed letters such as [hm] and colours such as [Red] do not pass.
    const char first = static_cast<char>(inside[0] | 0x20);
    if (first != 'h' && first != 'm' && first != 's')
        return false;
    for (char c : inside)
        if (static_cast<char>(c | 0x20) != first)
            return false;
    return true;
}

} // namespace

CellKind classifyFormatCode(std::string_view code) {
    bool date = false;
    bool currency = false;
    std::size_t i = 0;
    while (i < code.size()) {
        const char c = code[i];
        if (c == '"') {
            // Without a closing quote the rest of the code counts as quoted and the scan ends.
            const std::size_t end = code.find('"', i + 1);
            const std::string_view quoted = code.substr(
                i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
            currency = currency || hasCurrencySymbol(quoted);
            i = end == std::string_view::npos ? code.size() : end + 1;
        } else if (c == '\\' && i + 1 < code.size()) {
            // An escape covers one whole character, not one byte: a backslash before a euro sign
            // takes 1 + 3 bytes. A backslash at the very end falls to the last branch.
            const std::size_t length = characterLength(code.substr(i + 1));
            currency = currency || hasCurrencySymbol(code.substr(i + 1, length));
            i += 1 + length;
        } else if ((c == '_' || c == '*') && i + 1 < code.size()) {
            // Padding and fill name a character only for its width; it is not shown.
            i += 1 + characterLength(code.substr(i + 1));
        } else if (c == '[') {
            // Colours and conditions such as [>100] match neither case below and are skipped
            // whole, as is an unclosed bracket with all that follows it.
            const std::size_t end = code.find(']', i + 1);
            const std::string_view inside = code.substr(
                i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
            if (!inside.empty() && inside[0] == '$') {
                // [$€-407] names a symbol; [$-407] only a locale.
                const std::string_view symbol = inside.substr(1, inside.find('-') - 1);
                // In "$€-407" the hyphen is at byte 4, so 3 bytes remain, the symbol itself; in
                // "$-407" it is at 1 and nothing remains. Without a hyphen the rest of the tag is
                // the symbol. Any text counts here, such as CHF, even if the table lacks it.
                currency = currency || !symbol.empty();
            } else if (isElapsedTime(inside)) {
                date = true;
            }
            i = end == std::string_view::npos ? code.size() : end + 1;
        } else {
            if (isDateLetter(c))
                date = true;
            // The whole character is taken at once, because a symbol of several bytes would not be
            // found in a single one.
            const std::size_t length = characterLength(code.substr(i));
            currency = currency || hasCurrencySymbol(code.substr(i, length));
            i += length;
        }
    }
    // A code with both a date field and a currency symbol is a date.
    if (date)
        return CellKind::Date;
    return currency ? CellKind::Currency : CellKind::Number;
}

CellKind classifyBuiltinFormat(std::uint32_t id) {
    // 14-22 and 45-47 are the date and time formats of every locale; 27-36 and 50-58 are the
    // dates of East Asian locales. 5-8 and the accounting formats 42 and 44 show the locale's
    // currency.
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) ||
        (id >= 50 && id <= 58))
        return CellKind::Date;
    if ((id >= 5 && id <= 8) || id == 42 || id == 44)
        return CellKind::Currency;
    // Ids outside these ranges, 0 among them, are plain numbers.
    return CellKind::Number;
}

} // namespace pairsheet::format_xlsx
