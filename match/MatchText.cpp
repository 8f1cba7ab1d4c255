#include "match/MatchText.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <new>
#include <vector>

namespace pairsheet {

namespace {

constexpr utf8proc_int32_t kInvalid = -1;

struct CodePoint {
    utf8proc_int32_t value; // kInvalid for a byte that starts no valid UTF-8 sequence
    std::size_t bytes;
};

CodePoint codePointAt(std::string_view text, std::size_t pos) {
    utf8proc_int32_t value = kInvalid;
    const utf8proc_ssize_t bytes =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos),
                         static_cast<utf8proc_ssize_t>(text.size() - pos), &value);
    if (bytes <= 0)
        return {kInvalid, 1};
    return {value, static_cast<std::size_t>(bytes)};
}

bool isUpperCase(utf8proc_int32_t value) {
    if (value == kInvalid)
        return false;
    const utf8proc_category_t category = utf8proc_category(value);
    return category == UTF8PROC_CATEGORY_LU || category == UTF8PROC_CATEGORY_LT;
}

bool isLetter(utf8proc_int32_t value) {
    if (value == kInvalid)
        return false;
    const utf8proc_category_t category = utf8proc_category(value);
    return category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_LO;
}

bool isWordCharacter(utf8proc_int32_t value) {
    if (value == kInvalid)
        return false;
    // Letters, combining marks (a decomposed "ü" is "u" and a mark) and digits.
    const utf8proc_category_t category = utf8proc_category(value);
    return category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_NO;
}

bool isWhitespace(utf8proc_int32_t value) {
    if (value == kInvalid)
        return false;
    if (value < 0x80)
        return value == ' ' || (value >= 0x09 && value <= 0x0D);
    if (value == 0x85)
        return true;
    const utf8proc_category_t category = utf8proc_category(value);
    return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
           category == UTF8PROC_CATEGORY_ZP;
}

bool isAsciiByte(char ch) {
    return static_cast<unsigned char>(ch) < 0x80;
}

char foldedAscii(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Appends the NFC form, case-folded on request, of a stretch of valid UTF-8. The code points
// stay on the stack for the short stretches the caller hands over.
void appendComposed(std::string& out, std::string_view stretch, utf8proc_option_t options) {
    std::array<utf8proc_int32_t, 64> onStack;
    std::vector<utf8proc_int32_t> onHeap;
    utf8proc_int32_t* buffer = onStack.data();
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(stretch.data());
    const auto size = static_cast<utf8proc_ssize_t>(stretch.size());
    utf8proc_ssize_t count = utf8proc_decompose(
        bytes, size, buffer, static_cast<utf8proc_ssize_t>(onStack.size()), options);
    if (count > static_cast<utf8proc_ssize_t>(onStack.size())) {
        onHeap.resize(static_cast<std::size_t>(count));
        buffer = onHeap.data();
        count = utf8proc_decompose(bytes, size, buffer, count, options);
    }
    if (count >= 0)
        count = utf8proc_normalize_utf32(buffer, count, options);
    // The stretch is valid UTF-8, so only running out of memory fails.
    if (count < 0)
        throw std::bad_alloc();
    for (utf8proc_ssize_t i = 0; i < count; ++i) {
        utf8proc_uint8_t encoded[4];
        const utf8proc_ssize_t length = utf8proc_encode_char(buffer[i], encoded);
        out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
    }
}

// NFC, case-folded on request. ASCII letters are starters that never combine with what follows
// them, so only each run of other bytes, with the one ASCII letter before it that a combining
// mark may join, goes through utf8proc; bytes that are not valid UTF-8 are copied between the
// valid stretches.
std::string composed(std::string_view text, bool foldCase) {
    const auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE |
                                                        (foldCase ? UTF8PROC_CASEFOLD : 0));
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const bool nonAsciiFollows = pos + 1 < text.size() && !isAsciiByte(text[pos + 1]);
        if (isAsciiByte(text[pos]) && !nonAsciiFollows) {
            out += foldCase ? foldedAscii(text[pos]) : text[pos];
            ++pos;
            continue;
        }
        std::size_t valid = pos;
        std::size_t end = isAsciiByte(text[pos]) ? pos + 1 : pos;
        while (end < text.size() && !isAsciiByte(text[end])) {
            const CodePoint next = codePointAt(text, end);
            if (next.value != kInvalid) {
                end += next.bytes;
                continue;
            }
            if (end > valid)
                appendComposed(out, text.substr(valid, end - valid), options);
            out += text[end++];
            valid = end;
        }
        if (end > valid)
            appendComposed(out, text.substr(valid, end - valid), options);
        pos = end;
    }
    return out;
}

// A capital umlaut is written "AE" inside capitals ("MÜLLER" as "MUELLER"), else "Ae": the
// next letter decides, or the previous one when no letter follows.
bool writtenInCapitals(std::string_view text, std::size_t pos, std::size_t bytes,
                       utf8proc_int32_t previous) {
    if (pos + bytes < text.size()) {
        const utf8proc_int32_t next = codePointAt(text, pos + bytes).value;
        if (isLetter(next))
            return isUpperCase(next);
    }
    return isUpperCase(previous);
}

struct Transcription {
    utf8proc_int32_t value;
    std::string_view text;
    bool capital; // a capital umlaut, whose second letter follows the letters around it
};

constexpr Transcription kTranscriptions[] = {
    {0xE4, "ae", false}, {0xF6, "oe", false}, {0xFC, "ue", false}, {0xDF, "ss", false},
    {0xC4, "AE", true},  {0xD6, "OE", true},  {0xDC, "UE", true},  {0x1E9E, "SS", false},
};

std::string transcribedUmlauts(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    utf8proc_int32_t previous = kInvalid;
    for (std::size_t pos = 0; pos < text.size();) {
        if (isAsciiByte(text[pos])) {
            previous = static_cast<unsigned char>(text[pos]);
            out += text[pos++];
            continue;
        }
        const auto [value, bytes] = codePointAt(text, pos);
        const auto* found = std::find_if(
            std::begin(kTranscriptions), std::end(kTranscriptions),
            [codePoint = value](const Transcription& t) { return t.value == codePoint; });
        if (found == std::end(kTranscriptions)) {
            out.append(text, pos, bytes);
        } else if (found->capital && !writtenInCapitals(text, pos, bytes, previous)) {
            out += found->text[0];
            out += static_cast<char>(found->text[1] - 'A' + 'a');
        } else {
            out += found->text;
        }
        previous = value;
        pos += bytes;
    }
    return out;
}

std::string collapsedSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool spaceBefore = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [value, bytes] = isAsciiByte(text[pos])
                                        ? CodePoint{static_cast<unsigned char>(text[pos]), 1}
                                        : codePointAt(text, pos);
        if (isWhitespace(value)) {
            spaceBefore = !out.empty();
        } else {
            if (spaceBefore)
                out += ' ';
            spaceBefore = false;
            out.append(text, pos, bytes);
        }
        pos += bytes;
    }
    return out;
}

} // namespace

std::string normalizedForMatch(std::string_view text, const MatchOptions& options) {
    if (!options.changesTexts())
        return std::string(text);
    std::string out = composed(text, options.ignoreCase);
    if (options.umlauts)
        out = transcribedUmlauts(out);
    if (options.ignoreSpace)
        out = collapsedSpaces(out);
    return out;
}

bool standsAsWholeWord(std::string_view text, std::size_t begin, std::size_t end) {
    if (end < text.size() && isWordCharacter(codePointAt(text, end).value))
        return false;
    if (begin == 0)
        return true;
    // The code point before begin starts at most three continuation bytes earlier.
    std::size_t start = begin - 1;
    while (start > 0 && begin - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    const CodePoint before = codePointAt(text, start);
    return start + before.bytes != begin || !isWordCharacter(before.value);
}

} // namespace pairsheet
