#pragma once

#include <string_view>

namespace pairsheet {

// Where a key must occur in a target.
enum class MatchMode { Contains, Equals, Starts, Ends };

// How keys and targets are compared. The default is the window's literal match: byte for byte,
// case-sensitive, the key anywhere in the target. The options change only which rows pair; the
// result always holds the original texts.
struct MatchOptions {
    bool ignoreCase = false;  // Unicode case folding (Ä/ä, ß/ẞ/SS)
    bool ignoreSpace = false; // outer whitespace dropped, inner runs as one blank
    bool umlauts = false;     // ä=ae, ö=oe, ü=ue, ß=ss, and the capitals
    bool wholeWords = false;  // no letter or digit right before or after the key
    MatchMode mode = MatchMode::Contains;

    // Whether the texts are compared in a normalised form (NFC and the options above) rather
    // than as they are.
    bool changesTexts() const { return ignoreCase || ignoreSpace || umlauts; }
    // Whether anything differs from the literal match.
    bool isLiteral() const { return !changesTexts() && !wholeWords && mode == MatchMode::Contains; }

    bool operator==(const MatchOptions&) const = default;
};

// The name of a mode as pairsheet-match --mode takes it: "contains", "equals", "starts", "ends".
std::string_view modeName(MatchMode mode);

} // namespace pairsheet
