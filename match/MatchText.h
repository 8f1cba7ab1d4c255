#pragma once

#include "match/MatchOptions.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace pairsheet {

// The form in which the match compares a text under the options: the text itself unless
// changesTexts(); otherwise Unicode NFC, case-folded for ignoreCase, with German umlauts and ß
// written out for umlauts (a capital as "AE" beside another capital, else "Ae"; ẞ as "SS"), and
// for ignoreSpace without leading and trailing whitespace and with each inner run of whitespace
// (blank, tab, line breaks, no-break and other Unicode spaces) as one blank. Bytes that are not
// valid UTF-8 are kept as they are and compare only with themselves.
std::string normalizedForMatch(std::string_view text, const MatchOptions& options);

// Whether the occurrence text[begin, end) stands as a whole word: no letter, digit or combining
// mark directly before begin or at end.
bool standsAsWholeWord(std::string_view text, std::size_t begin, std::size_t end);

} // namespace pairsheet
