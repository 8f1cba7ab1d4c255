/*
 * Decides from a number format what a stored number stands for and builds the cell to match. A
 * format code is scanned once from left to right into a FormatScan, which collects the date and
 * time letters, some flags and the literal text of each section. classifyFormatCode() then weighs
 * these findings in a fixed order, dates and times first and plain numbers last. Built-in ids need
 * no scan and are mapped by ranges. The resulting kind is what numberCell() takes together with
 * the value and the date system.
 */
#include "workbook/NumberFormatKind.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace pairsheet::workbook {

namespace {

constexpr std::array<std::string_view, 24> kCurrencySymbols = {
    "$", "¢", "£", "¤", "¥", "֏", "฿", "₡", "₣", "₦", "₩", "₪",
    "₫", "€", "₭", "₮", "₱", "₲", "₴", "₵", "₸", "₹", "₺", "₽",
};

bool hasCurrencySymbol(std::string_view text) {
    // A plain byte search is enough, because in UTF-8 the bytes of one character never occur
    // inside another.
    for (std::string_view symbol : kCurrencySymbols)
        if (text.find(symbol) != std::string_view::npos)
            return true;
    return false;
}

char lower(char c) {
    // Changes ASCII letters only, so the bytes of longer UTF-8 characters pass through as they
    // are.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i]))
            return false;
    return true;
}

// The length of the UTF-8 character at the start of text (1 for anything malformed).
std::size_t characterLength(std::string_view text) {
    // text must not be empty; scanFormatCode() calls this only with at least one byte left.
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A character cut off by the end of the code counts as one byte, so the scan does not step
    // past the end.
    return length <= text.size() ? length : 1;
}

// What one pass over a format code found.
struct FormatScan {
    // The date and time letters in order: 'd', 'y', 'm', 'h', 's'; 'M' for an elapsed minute.
    std::vector<char> letters;
    bool clockTime = false; // AM/PM, A/P, or an elapsed [h] or [s]
    bool systemDate = false;
    bool systemTime = false;
    bool currency = false;
    bool percent = false;
    bool textPlaceholder = false;
    bool digitPlaceholder = false;
    bool general = false;
    // Per section: the literal text it shows, and whether it shows anything but literals.
    std::vector<std::string> sectionLiterals{1};
    // Both vectors start with one entry for the first section (the {1} above is a count, this
    // {false} a value) and grow together at each ";", so back() is the section being scanned.
    std::vector<bool> sectionHasPlaceholder{false};

    void placeholder() { sectionHasPlaceholder.back() = true; }
    void literal(std::string_view text) {
        sectionLiterals.back() += text;
        currency = currency || hasCurrencySymbol(text);
    }
};

// [$€-407] names a symbol, [$-407] only a locale; the locales F800 and F400 are the system's long
// date and time. [h], [mm], [ss]: elapsed time.
void scanBracket(std::string_view inside, FormatScan& scan) {
    if (!inside.empty() && inside[0] == '$') {
        const std::size_t dash = inside.find('-');
        // "$€-407" gives the symbol "€" and the locale "407"; "$-407" gives an empty symbol and so
        // no currency. Any symbol counts here, also one such as "CHF" that kCurrencySymbols lacks.
        const std::string_view symbol =
            inside.substr(1, dash == std::string_view::npos ? std::string_view::npos : dash - 1);
        const std::string_view locale =
            dash == std::string_view::npos ? std::string_view() : inside.substr(dash + 1);
        scan.currency = scan.currency || !symbol.empty();
        scan.systemDate = scan.systemDate || startsWithNoCase(locale, "F800");
        scan.systemTime = scan.systemTime || startsWithNoCase(locale, "F400");
        scan.sectionLiterals.back() += symbol;
        return;
    }
    if (inside.empty())
        return;
    const char first = lower(inside[0]);
    if (first != 'h' && first != 'm' && first != 's')
        return;
    // [Red] and [>100] are already out by their first character; [Magenta] gets this far and fails
    // at its "a".
    for (char c : inside)
        if (lower(c) != first)
            return;
    // The capital keeps an elapsed minute out of the month-or-minute test in classifyFormatCode(),
    // so [mm] is a time even with no hour or second beside it.
    scan.letters.push_back(first == 'm' ? 'M' : first);
    scan.clockTime = true;
    scan.placeholder();
}

FormatScan scanFormatCode(std::string_view code) {
    FormatScan scan;
    std::size_t i = 0;
    while (i < code.size()) {
        const char c = code[i];
        if (c == '"') {
            // Without a closing quote the literal runs to the end of the code; i then lies one
            // past the end, which stops the loop. An unclosed bracket is treated the same way.
            const std::size_t end = code.find('"', i + 1);
            const std::size_t stop = end == std::string_view::npos ? code.size() : end;
            scan.literal(code.substr(i + 1, stop - i - 1));
            i = stop + 1;
        } else if (c == '\\' && i + 1 < code.size()) {
            // Takes the whole UTF-8 character, so that an escaped "€" reaches the currency test in
            // one piece.
            const std::size_t length = characterLength(code.substr(i + 1));
            scan.literal(code.substr(i + 1, length));
            i += 1 + length;
        } else if ((c == '_' || c == '*') && i + 1 < code.size()) {
            // Padding and fill name a character only for its width; it is not shown.
            i += 1 + characterLength(code.substr(i + 1));
        } else if (c == '[') {
            const std::size_t end = code.find(']', i + 1);
            const std::size_t stop = end == std::string_view::npos ? code.size() : end;
            scanBracket(code.substr(i + 1, stop - i - 1), scan);
            i = stop + 1;
        } else if (c == ';') {
            scan.sectionLiterals.emplace_back();
            scan.sectionHasPlaceholder.push_back(false);
            ++i;
        } else if (startsWithNoCase(code.substr(i), "General")) {
            scan.general = true;
            scan.placeholder();
            i += 7;
        } else if (startsWithNoCase(code.substr(i), "AM/PM") ||
                   startsWithNoCase(code.substr(i), "A/P")) {
            // Has to be tested before the single letters, or the "M" would be taken for a month or
            // a minute.
            scan.clockTime = true;
            scan.placeholder();
            i += code[i + 1] == '/' ? 3 : 5;
        } else {
            const char letter = lower(c);
            if (letter == 'd' || letter == 'y' || letter == 'm' || letter == 'h' || letter == 's') {
                // A run of one letter is one token: "yyyy", "mm".
                while (i < code.size() && lower(code[i]) == letter)
                    ++i;
                scan.letters.push_back(letter);
                scan.placeholder();
                // i already stands behind the run, so the step at the end of this branch must not
                // follow.
                continue;
            }
            if (c == '0' || c == '#' || c == '?') {
                scan.digitPlaceholder = true;
                scan.placeholder();
            } else if (c == '%') {
                scan.percent = true;
                scan.placeholder();
            } else if (c == '@') {
                scan.textPlaceholder = true;
                scan.placeholder();
            }
            // Characters shown without quotes are tested for currency but do not join the
            // section's literals, so isBooleanFormat() sees only quoted, escaped or tagged text.
            const std::size_t length = characterLength(code.substr(i));
            scan.currency = scan.currency || hasCurrencySymbol(code.substr(i, length));
            i += length;
        }
    }
    return scan;
}

bool isOneOf(const std::string& text, std::initializer_list<std::string_view> words) {
    // Equal length turns the prefix test into a comparison of the whole word.
    for (std::string_view word : words)
        if (text.size() == word.size() && startsWithNoCase(text, word))
            return true;
    return false;
}

// "TRUE";"TRUE";"FALSE" and its translations: sections of nothing but a truth value's name.
bool isBooleanFormat(const FormatScan& scan) {
    if (scan.sectionLiterals.size() < 2)
        return false;
    for (bool placeholder : scan.sectionHasPlaceholder)
        if (placeholder)
            return false;
    // Only the first and last sections are compared; those between need only be free of
    // placeholders.
    return isOneOf(scan.sectionLiterals.front(), {"TRUE", "WAHR"}) &&
           isOneOf(scan.sectionLiterals.back(), {"FALSE", "FALSCH"});
}

} // namespace

NumberFormatKind classifyFormatCode(std::string_view code) {
    if (code.empty())
        return NumberFormatKind::General;
    // The scan finds nothing it knows in this word and would lead to Number.
    if (startsWithNoCase(code, "BOOLEAN") && code.size() == 7)
        return NumberFormatKind::Boolean;
    const FormatScan scan = scanFormatCode(code);
    bool date = scan.systemDate;
    bool time = scan.systemTime || scan.clockTime;
    const std::vector<char>& letters = scan.letters;
    for (std::size_t k = 0; k < letters.size(); ++k) {
        const char letter = letters[k];
        if (letter == 'm') {
            // The neighbours are the nearest date or time letters, whatever separators stand
            // between. "dd.mm.yyyy hh:mm" gives d, m, y, h, m: the first m lies between d and y
            // and is a month, the second follows h and is a minute, so the result is DateTime.
            const bool minute = (k > 0 && letters[k - 1] == 'h') ||
                                (k + 1 < letters.size() && letters[k + 1] == 's');
            (minute ? time : date) = true;
        } else {
            (letter == 'd' || letter == 'y' ? date : time) = true;
        }
    }
    if (date && time)
        return NumberFormatKind::DateTime;
    if (date)
        return NumberFormatKind::Date;
    if (time)
        return NumberFormatKind::Time;
    if (isBooleanFormat(scan))
        return NumberFormatKind::Boolean;
    // A currency symbol outranks "%" and the text and digit placeholders, but not a date or time,
    // which has returned above.
    if (scan.currency)
        return NumberFormatKind::Currency;
    if (scan.percent)
        return NumberFormatKind::Percent;
    // A digit placeholder in any section wins: "0;-0;0;@" is Number although its last section
    // shows text.
    if (scan.textPlaceholder && !scan.digitPlaceholder)
        return NumberFormatKind::Text;
    if (scan.general && !scan.digitPlaceholder)
        return NumberFormatKind::General;
    return NumberFormatKind::Number;
}

NumberFormatKind classifyBuiltinFormat(std::uint32_t id) {
    // The ranges do not overlap, so the order of the tests is free. Ids in none of them, such as 1
    // to 4, 41 or 43, end as Number.
    if (id == 0)
        return NumberFormatKind::General;
    if ((id >= 5 && id <= 8) || id == 42 || id == 44)
        return NumberFormatKind::Currency;
    if (id == 9 || id == 10)
        return NumberFormatKind::Percent;
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return NumberFormatKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return NumberFormatKind::Time;
    if (id == 22)
        return NumberFormatKind::DateTime;
    if (id == 49)
        return NumberFormatKind::Text;
    return NumberFormatKind::Number;
}

CellValue numberCell(double value, NumberFormatKind kind, DateSystem system) {
    // NaN and infinity are settled before the kind is looked at, so neither reaches dateCell().
    if (std::isnan(value))
        return CellValue::makeError(CellErrorCode::Num);
    if (std::isinf(value))
        return CellValue::makeNumber(std::copysign(std::numeric_limits<double>::max(), value));
    switch (kind) {
    case NumberFormatKind::Date:
    case NumberFormatKind::Time:
    case NumberFormatKind::DateTime:
        return dateCell(value, system);
    case NumberFormatKind::Currency:
        return CellValue::makeCurrency(value);
    case NumberFormatKind::Boolean:
        return CellValue::makeBoolean(value != 0.0);
    // General, Number, Percent and Text keep the bare value: 0.19 shown as 19% stays 0.19.
    default:
        return CellValue::makeNumber(value);
    }
}

} // namespace pairsheet::workbook
