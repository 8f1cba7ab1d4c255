/*
 * Converts cell texts between plain UTF-8 and the form with "_xHHHH_" escapes. Both directions
 * rest on escapeAt, so writing protects exactly those underscores that reading would take for the
 * start of an escape. decodeEscapes builds a new text, while prepareForWriting copies nothing
 * until it meets the first character it has to change.
 */
#include "formats/xlsx/XlsxText.h"

#include "workbook/Utf8.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace pairsheet::formats::xlsx {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The code unit of an escape at the start of text, if there is one. Only a lower-case "x" makes
// one: Excel writes "_X0000_" as a user typed it, unescaped.
std::optional<std::uint16_t> escapeAt(std::string_view text) {
    if (text.size() < 7 || text[0] != '_' || text[1] != 'x' || text[6] != '_')
        return std::nullopt;
    const char* digits = text.data() + 2;
    std::uint16_t unit = 0;
    const auto [end, error] = std::from_chars(digits, digits + 4, unit, 16);
    // from_chars stops at the first character that is no hex digit, so the end position shows
    // whether all four were digits. Four hex digits always fit into 16 bits.
    if (error != std::errc() || end != digits + 4)
        return std::nullopt;
    return unit;
}

} // namespace

std::string decodeEscapes(std::string_view text) {
    if (text.find("_x") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto unit = escapeAt(text.substr(i));
        if (!unit) {
            out += text[i++];
            continue;
        }
        // The closing underscore is used up with its escape and cannot open another:
        // "_x0041_x0042_" gives "Ax0042_".
        i += 7;
        if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            const auto low = escapeAt(text.substr(i));
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                i += 7;
                // For "_xD83D__xDE00_" this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, a single
                // character.
                workbook::appendUtf8(out, 0x10000 + ((*unit - 0xD800u) << 10) + (*low - 0xDC00u));
            } else {
                // Only the high surrogate is used up; whatever follows it is decoded on its own in
                // the next round.
                out += kReplacement;
            }
        } else if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
            out += kReplacement;
        } else {
            workbook::appendUtf8(out, *unit);
        }
    }
    return out;
}

bool prepareForWriting(std::string_view text, std::string& out) {
    bool changed = false;
    std::string result;
    std::size_t copiedUpTo = 0;
    // Copies the untouched stretch since the last replacement, then the substitute. Calls must
    // come with rising positions, as copiedUpTo only moves forward.
    const auto replace = [&](std::size_t at, std::size_t length, std::string_view with) {
        if (!changed) {
            result.reserve(text.size() + 16);
            changed = true;
        }
        result.append(text.substr(copiedUpTo, at - copiedUpTo));
        result.append(with);
        copiedUpTo = at + length;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '_' && escapeAt(text.substr(i))) {
            // Only the underscore is replaced: "a_x0041_b" becomes "a_x005F_x0041_b", with the
            // rest copied later as plain text.
            replace(i, 1, "_x005F_");
            ++i;
        } else if (c == '\0') {
            replace(i, 1, "_x0000_");
            ++i;
        } else if (static_cast<unsigned char>(c) < 0x80) {
            ++i;
        } else {
            const workbook::Utf8Char decoded = workbook::decodeUtf8(text.substr(i));
            if (decoded.length == 0) {
                // A length of 0 marks invalid UTF-8. One byte is replaced at a time, so the scan
                // picks up again at the next byte.
                replace(i, 1, kReplacement);
                ++i;
            } else if (decoded.codePoint == 0xFFFE || decoded.codePoint == 0xFFFF) {
                replace(i, decoded.length, decoded.codePoint == 0xFFFE ? "_xFFFE_" : "_xFFFF_");
                i += decoded.length;
            } else {
                i += decoded.length;
            }
        }
    }
    if (!changed)
        return false;
    result.append(text.substr(copiedUpTo));
    out = std::move(result);
    return true;
}

} // namespace pairsheet::formats::xlsx
