#pragma once

#include "match/ResultGrid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pairsheet {

// Something about a finished run that the user may want to look at: a German line with its
// count, and the rows of the result (from 0) it is about, in the result's order.
struct MatchHint {
    enum class Kind {
        BroadKeys,     // keys pairing with more than kBroadKeyPairs table-2 rows
        SharedTargets, // table-2 rows paired by more than one key
        EmptyKeys,     // table-1 rows whose key is empty
        OuterSpaces,   // key cells with leading or trailing (also no-break) spaces
        NearMisses,    // unpaired keys that would pair with "Leerzeichen ignorieren" or
                       // "Groß-/Kleinschreibung ignorieren"
        NumberForms,   // unpaired keys that name a number another table writes with leading
                       // zeros or decimals
    };
    Kind kind;
    std::int64_t count;
    std::string text;
    std::vector<int> resultRows;
};

// A key pairing with more table-2 rows than this is worth a look.
inline constexpr std::int64_t kBroadKeyPairs = 10;
// The broad keys named in their hint's text, most pairs first, each text once.
inline constexpr std::size_t kBroadKeysNamed = 3;

// The hints of a run's result, in the order of Kind, each only when its count is above 0. Counts
// come from the result's own row lists; the near misses and number forms compare only the rest
// rows of both tables with each other, so their cost grows with the rests, not with the pairs.
// None for a grid that holds no run.
std::vector<MatchHint> matchHints(const ResultGrid& result);

// Short names of the kinds, for machine-readable output ("broadKeys", ...).
const char* hintName(MatchHint::Kind kind);

} // namespace pairsheet
