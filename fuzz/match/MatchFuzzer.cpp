// The column-number conversion against a straightforward reference, and the pair index against
// the naive search of every pair, on the same input: "keys|Otargets" with one text per line on
// each side, where the byte O after the bar picks the match options (bit 0 case, 1 space,
// 2 umlauts, 3 whole words, bits 4-5 the mode). Under options both sides compare the normalised
// texts, as the differential test does.
#include "match/ColumnNumber.h"
#include "match/MatchText.h"
#include "match/SubstringPairs.h"
#include "tests/support/NaiveMatch.h"
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>
using namespace pairsheet;

// Works out the expected number independently: leading blanks, one sign, one hex prefix, then
// digits to the end. An empty result stands for input on which parseIntegerText must throw
// ConversionError.
static std::optional<std::int32_t> reference(std::string_view t) {
    size_t p = t.find_first_not_of(" \t");
    if (p == std::string_view::npos)
        return std::nullopt;
    t = t.substr(p);
    bool neg = false;
    if (t[0] == '+' || t[0] == '-') {
        neg = t[0] == '-';
        t = t.substr(1);
    }
    int base = 10;
    if (t.starts_with("0x") || t.starts_with("0X")) {
        base = 16;
        t = t.substr(2);
    } else if (t.starts_with("$") || t.starts_with("x") || t.starts_with("X")) {
        base = 16;
        t = t.substr(1);
    }
    // A sign or prefix alone, such as "-" or "0x", is no number.
    if (t.empty())
        return std::nullopt;
    // Trailing blanks and a second sign fail here: "12 " and "--5" give no number.
    for (char c : t)
        if (!(base == 16 ? std::isxdigit((unsigned char)c) : std::isdigit((unsigned char)c)))
            return std::nullopt;
    unsigned long long v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v, base);
    // Digits beyond 64 bits come back as an out-of-range error.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        return std::nullopt;
    if (base == 16) {
        if (v > 0xFFFFFFFFull)
            return std::nullopt;
        // Hex digits are a 32-bit pattern, not a magnitude: "$FFFFFFFF" gives -1, and "-$FFFFFFFF"
        // wraps round to 1.
        uint32_t bits = (uint32_t)v;
        if (neg)
            bits = 0u - bits;
        return (int32_t)bits;
    }
    if (neg) {
        // The negative side reaches one further, to -2147483648; negating as long long keeps that
        // value from overflowing.
        if (v > 2147483648ull)
            return std::nullopt;
        return (int32_t)(-(long long)v);
    }
    if (v > 2147483647ull)
        return std::nullopt;
    return (int32_t)v;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view all((const char*)data, size);
    std::optional<std::int32_t> got;
    try {
        // A throw leaves got empty, which is how the reference reports a refusal.
        got = parseIntegerText(all.substr(0, 40));
    } catch (const ConversionError&) {
    }
    if (got != reference(all.substr(0, 40)))
        abort();

    // keys | options byte, targets; each list split at '\n'
    size_t bar = all.find('|');
    if (bar == std::string_view::npos || bar + 1 == all.size())
        return 0;
    const auto optionBits = static_cast<unsigned char>(all[bar + 1]);
    MatchOptions options;
    options.ignoreCase = optionBits & 1;
    options.ignoreSpace = optionBits & 2;
    options.umlauts = optionBits & 4;
    options.wholeWords = optionBits & 8;
    // For example, the byte 0x25 sets ignoreCase and umlauts and picks mode 2.
    options.mode = static_cast<MatchMode>((optionBits >> 4) & 3);
    std::vector<std::string> keys, targets;
    auto split = [&options](std::string_view s, std::vector<std::string>& out) {
        size_t b = 0;
        // Running to s.size() inclusive also emits the last line, so "a\n" gives "a" and "", and
        // an empty side still gives one empty text.
        for (size_t i = 0; i <= s.size(); ++i)
            if (i == s.size() || s[i] == '\n') {
                out.push_back(normalizedForMatch(s.substr(b, i - b), options));
                b = i + 1;
            }
    };
    split(all.substr(0, bar), keys);
    split(all.substr(bar + 2), targets);
    // The views point into keys and targets, so neither list may change from here on.
    const std::vector<std::string_view> keyViews(keys.begin(), keys.end());
    const std::vector<std::string_view> targetViews(targets.begin(), targets.end());
    // Some inputs get a small limit to exercise the incomplete case: size 21 allows 8 pairs, size
    // 91 none, size 20 is unlimited.
    const uint64_t limit = size % 7 == 0 ? size % 13 : UINT64_MAX;
    SubstringPairs pairs(keyViews, targetViews, limit, options);
    uint64_t count = 0;
    for (size_t k = 0; k < keys.size(); ++k) {
        std::vector<int32_t> expect;
        for (size_t t = 0; t < targets.size(); ++t)
            if (test::occursAnywhereAllowed(keys[k], targets[t], options))
                expect.push_back((int32_t)t);
        count += expect.size();
        // Lists are compared only when the index is complete; they must name targets in ascending
        // order without duplicates, as expect does.
        if (pairs.complete()) {
            auto f = pairs.targetsOf(k);
            if (std::vector<int32_t>(f.begin(), f.end()) != expect)
                abort();
        }
    }
    // The pair count must be the full total even when it exceeds the limit.
    if (count != pairs.pairCount())
        abort();
    // Exactly limit pairs still count as complete; one more does not.
    if (pairs.complete() != (count <= limit))
        abort();
    return 0;
}
