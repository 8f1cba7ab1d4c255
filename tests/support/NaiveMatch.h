#pragma once

#include "match/MatchOptions.h"
#include "match/MatchText.h"

#include <string_view>

namespace pairsheet::test {

// The oracle for the pair index under match options: whether key occurs in target where the
// options allow it, trying every position in turn. Both texts are given in their normalised form.
inline bool occursAnywhereAllowed(std::string_view key, std::string_view target,
                                  const MatchOptions& options) {
    if (key.empty())
        return false;
    for (std::size_t at = target.find(key); at != std::string_view::npos;
         at = target.find(key, at + 1)) {
        const std::size_t end = at + key.size();
        const bool placed = options.mode == MatchMode::Contains ||
                            (options.mode == MatchMode::Starts && at == 0) ||
                            (options.mode == MatchMode::Ends && end == target.size()) ||
                            (options.mode == MatchMode::Equals && key.size() == target.size());
        if (placed && (!options.wholeWords || standsAsWholeWord(target, at, end)))
            return true;
    }
    return false;
}

} // namespace pairsheet::test
