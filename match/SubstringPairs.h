#pragma once

#include "match/MatchOptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace pairsheet {

// The keys hold too much text together for the index (4 GiB or more).
class IndexTooLargeError : public std::runtime_error {
public:
    IndexTooLargeError();
};

// Every pair (key k, target t) where keys[k] occurs in targets[t] as a contiguous byte substring:
// case-sensitive, no trimming, and an empty key never occurs. The options' mode and wholeWords
// narrow the occurrences that count (at 0, at the end, the whole target; not inside a word);
// the texts are compared as given, so callers normalise them first. Byte-wise matching is exact for
// UTF-8 texts. The pairs of key k are targetsOf(k), ascending, so walking the keys in order gives
// the pairs in ascending key, then ascending target order.
//
// Cost grows with the text sizes plus the number of (distinct key, target) hits, not with
// keys.size() * targets.size(): one Aho-Corasick automaton over the distinct keys reads every
// target once (checking every occurrence of a key when wholeWords or the mode Ends asks for
// positions, so then also with the occurrences). Equal keys share their target list, so memory
// grows with the distinct hits, not with the pairs. The views must stay valid during construction
// only. Both lists hold fewer than 2^31 texts (grid rows).
class SubstringPairs {
public:
    // Called with the number of targets read so far, every kTargetsPerCheckpoint targets; it
    // may throw to stop the work, and the exception passes on.
    using Checkpoint = std::function<void(std::size_t targetsDone)>;
    static constexpr std::size_t kTargetsPerCheckpoint = 1024;

    // Collects at most pairLimit pairs. Beyond that it stops storing and only counts, so a result
    // that is too large to keep is measured without being held: complete() is then false.
    // Throws IndexTooLargeError when the distinct keys hold 4 GiB of text or more together.
    SubstringPairs(std::span<const std::string_view> keys,
                   std::span<const std::string_view> targets,
                   std::uint64_t pairLimit = std::numeric_limits<std::uint64_t>::max(),
                   const MatchOptions& options = {}, const Checkpoint& checkpoint = {});

    // The exact number of pairs, also when they were not all kept.
    std::uint64_t pairCount() const { return pairCount_; }
    // Whether every pair was kept (pairCount() <= pairLimit).
    bool complete() const { return complete_; }
    // The targets that contain keys[key], ascending; empty when the pairs were not all kept.
    std::span<const std::int32_t> targetsOf(std::size_t key) const;
    // Whether keys[key] occurs in some target, and whether targets[target] contains some key;
    // also when the pairs were not all kept.
    bool keyMatched(std::size_t key) const;
    bool targetMatched(std::size_t target) const { return targetMatched_[target] != 0; }
    // Bytes held by the kept pairs.
    std::size_t memoryBytes() const;

private:
    std::vector<std::int32_t> entryOfKey_; // per key: its distinct-key entry, or -1 (empty key)
    std::vector<std::size_t> entryBegin_;  // per entry + 1: offsets into targetsOfEntry_
    std::vector<std::int32_t> targetsOfEntry_;
    std::vector<char> entryMatched_;
    std::vector<char> targetMatched_;
    std::uint64_t pairCount_ = 0;
    bool complete_ = true;
};

// Where the key occurs in the target as the match above finds it under the options: each
// occurrence that counts, as [begin, end) in bytes of the original target (the texts are
// normalised here, and an occurrence in the normalised target is widened to the whole original
// characters it came from). Occurrences may overlap; none for an empty key.
struct KeyOccurrence {
    std::size_t begin;
    std::size_t end;
    bool operator==(const KeyOccurrence&) const = default;
};
std::vector<KeyOccurrence> keyOccurrences(std::string_view key, std::string_view target,
                                          const MatchOptions& options);

} // namespace pairsheet
