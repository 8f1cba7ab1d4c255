#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pairsheet {

// One matched pair: a data row of table 1 and a data row of table 2 (grid row indexes).
struct RowPair {
    int row1;
    int row2;
    bool operator==(const RowPair&) const = default;
};

// Every pair (i, j) where keys[i] occurs in targets[j] as a contiguous byte substring
// (case-sensitive, no trimming; an empty key never occurs), in ascending i, then ascending j.
// Indexes in the result are positions in keys/targets. Cost grows with the text sizes plus the
// number of pairs, not with keys.size() * targets.size().
std::vector<RowPair> findSubstringPairs(const std::vector<std::string_view>& keys,
                                        const std::vector<std::string_view>& targets);

} // namespace pairsheet
