#include "match/SubstringPairs.h"

#include "match/MatchText.h"

#include <algorithm>
#include <array>
#include <string>

namespace pairsheet {

namespace {

// The distinct keys as an Aho-Corasick automaton. Nodes are numbered in breadth-first order, so
// the children of a node are consecutive nodes with ascending edge bytes: a node needs the range
// of its children, not a table of 256 successors. Node 0 is the root and never anybody's child,
// which lets 0 mean "no node". What one step of a scan reads of a node sits in one 16-byte record,
// so a step into a node costs one cache line for the record and one for its edge bytes.
class KeyAutomaton {
public:
    // Node numbers are 32 bits wide; each key byte adds at most one node to the root.
    static constexpr std::size_t kMaxTextBytes = 0xFFFFFFFEu;

    // distinctKeys: sorted, without duplicates, none empty, at most kMaxTextBytes together.
    // Entry e is distinctKeys[e].
    KeyAutomaton(const std::vector<std::string_view>& distinctKeys, std::size_t textBytes) {
        build(distinctKeys, textBytes + 1);
        linkSuffixes(distinctKeys.size());
        entryLength_.reserve(distinctKeys.size());
        for (const std::string_view key : distinctKeys)
            entryLength_.push_back(static_cast<std::uint32_t>(key.size()));
    }

    // Reports every distinct entry occurring in text to report(entry), each once per stamp:
    // stamps[entry] == stamp marks it as reported for this text.
    template <typename Report>
    void scan(std::string_view text, std::vector<std::int32_t>& stamps, std::int32_t stamp,
              Report&& report) const {
        std::uint32_t state = 0;
        for (const char ch : text) {
            state = step(state, static_cast<unsigned char>(ch));
            // Every entry that ends here is on one chain of ever shorter suffixes. A chain member
            // already reported for this text had its whole rest reported with it, so the walk
            // stops there: each entry costs one step per text, even for keys like a, aa, aaa.
            for (std::int32_t entry = nodes_[state].firstEntry;
                 entry >= 0 && stamps[static_cast<std::size_t>(entry)] != stamp;
                 entry = nextEntry_[static_cast<std::size_t>(entry)]) {
                stamps[static_cast<std::size_t>(entry)] = stamp;
                report(entry);
            }
        }
    }

    // Reports every occurrence of an entry in text that the mode admits to
    // report(entry, begin, end), with text[begin, end) the occurrence. An entry can be reported
    // more than once per text.
    template <typename Report>
    void scanOccurrences(std::string_view text, MatchMode mode, Report&& report) const {
        if (mode == MatchMode::Starts || mode == MatchMode::Equals) {
            // Occurrences at 0 lie on the path from the root; no failure link is needed.
            std::uint32_t state = 0;
            for (std::size_t depth = 1; depth <= text.size(); ++depth) {
                state = child(state, static_cast<unsigned char>(text[depth - 1]));
                if (state == 0)
                    return;
                const std::int32_t entry = nodes_[state].firstEntry;
                const bool endsHere = entry >= 0 && entryLength(entry) == depth;
                if (endsHere && (mode == MatchMode::Starts || depth == text.size()))
                    report(entry, std::size_t{0}, depth);
            }
            return;
        }
        std::uint32_t state = 0;
        for (std::size_t end = 1; end <= text.size(); ++end) {
            state = step(state, static_cast<unsigned char>(text[end - 1]));
            if (mode == MatchMode::Ends && end != text.size())
                continue;
            for (std::int32_t entry = nodes_[state].firstEntry; entry >= 0;
                 entry = nextEntry_[static_cast<std::size_t>(entry)])
                report(entry, end - entryLength(entry), end);
        }
    }

private:
    // Up to this many children are searched one by one; more by halving.
    static constexpr std::uint32_t kLinearSearchLimit = 8;

    // The automaton's move from state on byte, following failure links.
    std::uint32_t step(std::uint32_t state, unsigned char byte) const {
        for (;;) {
            const std::uint32_t next = child(state, byte);
            if (next != 0 || state == 0)
                return next;
            state = nodes_[state].failure;
        }
    }

    std::size_t entryLength(std::int32_t entry) const {
        return entryLength_[static_cast<std::size_t>(entry)];
    }

    std::uint32_t child(std::uint32_t node, unsigned char byte) const {
        if (node == 0)
            return rootChild_[byte];
        std::uint32_t first = nodes_[node].firstChild;
        const std::uint32_t last = first + nodes_[node].childCount;
        if (last - first > kLinearSearchLimit) {
            const auto* begin = edgeByte_.data() + first;
            const auto* found = std::lower_bound(begin, edgeByte_.data() + last, byte);
            first = static_cast<std::uint32_t>(found - edgeByte_.data());
            return first < last && edgeByte_[first] == byte ? first : 0;
        }
        for (; first < last; ++first)
            if (edgeByte_[first] == byte)
                return first;
        return 0;
    }

    // Breadth-first over ranges of the sorted keys: the keys of a node's range share its path,
    // and its children split the range by the next byte.
    void build(const std::vector<std::string_view>& keys, std::size_t maxNodes) {
        struct Range {
            std::uint32_t begin, end, depth;
        };
        std::vector<Range> ranges;
        ranges.reserve(maxNodes);
        edgeByte_.reserve(maxNodes);
        nodes_.reserve(maxNodes);
        ranges.push_back({0, static_cast<std::uint32_t>(keys.size()), 0});
        edgeByte_.push_back(0);
        for (std::size_t node = 0; node < ranges.size(); ++node) {
            auto [begin, end, depth] = ranges[node];
            Node& record = nodes_.emplace_back();
            record.firstChild = static_cast<std::uint32_t>(ranges.size());
            // Sorting puts the one key that ends here first in its range.
            if (begin < end && keys[begin].size() == depth)
                record.firstEntry = static_cast<std::int32_t>(begin++);
            while (begin < end) {
                const auto byte = static_cast<unsigned char>(keys[begin][depth]);
                std::uint32_t groupEnd = begin + 1;
                while (groupEnd < end && static_cast<unsigned char>(keys[groupEnd][depth]) == byte)
                    ++groupEnd;
                ranges.push_back({begin, groupEnd, depth + 1});
                edgeByte_.push_back(byte);
                begin = groupEnd;
            }
            record.childCount = static_cast<std::uint32_t>(ranges.size()) - record.firstChild;
        }
        rootChild_.fill(0);
        for (std::uint32_t c = nodes_[0].firstChild;
             c < nodes_[0].firstChild + nodes_[0].childCount; ++c)
            rootChild_[edgeByte_[c]] = c;
    }

    // Failure links in breadth-first order (a node's link is shorter, so already known), then
    // each node's first ending entry and each entry's next shorter one.
    void linkSuffixes(std::size_t entries) {
        nextEntry_.assign(entries, -1);
        for (std::uint32_t node = 0; node < nodes_.size(); ++node) {
            const std::uint32_t firstChild = nodes_[node].firstChild;
            for (std::uint32_t c = firstChild; c < firstChild + nodes_[node].childCount; ++c) {
                std::uint32_t link = 0;
                if (node != 0) {
                    for (std::uint32_t f = nodes_[node].failure;; f = nodes_[f].failure) {
                        link = child(f, edgeByte_[c]);
                        if (link != 0 || f == 0)
                            break;
                    }
                }
                nodes_[c].failure = link;
                const std::int32_t inherited = nodes_[link].firstEntry;
                if (nodes_[c].firstEntry >= 0)
                    nextEntry_[static_cast<std::size_t>(nodes_[c].firstEntry)] = inherited;
                else
                    nodes_[c].firstEntry = inherited;
            }
        }
    }

    std::array<std::uint32_t, 256> rootChild_{};
    struct Node {
        std::uint32_t firstChild = 0;
        std::uint32_t childCount = 0;
        std::uint32_t failure = 0;    // the node of the longest proper suffix that is a node
        std::int32_t firstEntry = -1; // the longest entry that is a suffix of this node, or -1
    };
    std::vector<Node> nodes_;
    std::vector<unsigned char> edgeByte_; // per node: the byte on the edge into it
    std::vector<std::int32_t> nextEntry_; // per entry: the next shorter entry that is a suffix
    std::vector<std::uint32_t> entryLength_;
};

constexpr std::size_t kHeadBytes = 16;

// A key to sort, with its first kHeadBytes bytes as a big-endian number (zero-padded): numbers
// that differ order their keys as the texts would, and equal numbers with equal lengths up to
// kHeadBytes mean equal keys.
struct SortKey {
    std::uint64_t high;
    std::uint64_t low;
    std::uint32_t length; // only compared up to kHeadBytes + 1
    std::int32_t key;

    bool sameHead(const SortKey& other) const { return high == other.high && low == other.low; }
    bool headBefore(const SortKey& other) const {
        return high != other.high ? high < other.high : low < other.low;
    }
};

std::uint64_t bigEndianWord(std::string_view text, std::size_t from) {
    std::uint64_t word = 0;
    for (std::size_t i = from; i < from + 8; ++i)
        word = word << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    return word;
}

SortKey sortKeyOf(std::string_view text, std::size_t key) {
    return {bigEndianWord(text, 0), bigEndianWord(text, 8),
            static_cast<std::uint32_t>(std::min(text.size(), kHeadBytes + 1)),
            static_cast<std::int32_t>(key)};
}

} // namespace

IndexTooLargeError::IndexTooLargeError()
    : std::runtime_error("Die Werte der gewählten Spalte von Tabelle 1 umfassen zusammen "
                         "4 GiB oder mehr; so viel Text kann der Abgleich nicht verarbeiten.") {}

SubstringPairs::SubstringPairs(std::span<const std::string_view> keys,
                               std::span<const std::string_view> targets, std::uint64_t pairLimit,
                               const MatchOptions& options, const Checkpoint& checkpoint) {
    // Equal keys become one entry: sorted, then numbered by distinct text. The sort compares
    // the first sixteen bytes held in the sort record, so most comparisons read no key text.
    std::vector<SortKey> order;
    order.reserve(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (!keys[k].empty())
            order.push_back(sortKeyOf(keys[k], k));
    std::sort(order.begin(), order.end(), [&](const SortKey& a, const SortKey& b) {
        if (!a.sameHead(b))
            return a.headBefore(b);
        if (a.length <= kHeadBytes || b.length <= kHeadBytes)
            return a.length < b.length;
        return keys[static_cast<std::size_t>(a.key)].substr(kHeadBytes) <
               keys[static_cast<std::size_t>(b.key)].substr(kHeadBytes);
    });

    entryOfKey_.assign(keys.size(), -1);
    std::vector<std::int32_t> firstKeyOfEntry;
    std::vector<std::uint64_t> keysOfEntry;
    std::size_t entryBytes = 0;
    for (std::size_t n = 0; n < order.size(); ++n) {
        const std::string_view key = keys[static_cast<std::size_t>(order[n].key)];
        if (n == 0 || !order[n].sameHead(order[n - 1]) || order[n].length != order[n - 1].length ||
            (key.size() > kHeadBytes && key != keys[static_cast<std::size_t>(order[n - 1].key)])) {
            firstKeyOfEntry.push_back(order[n].key);
            keysOfEntry.push_back(0);
            entryBytes += key.size();
        }
        ++keysOfEntry.back();
        entryOfKey_[static_cast<std::size_t>(order[n].key)] =
            static_cast<std::int32_t>(firstKeyOfEntry.size() - 1);
    }
    order = {};
    if (entryBytes > KeyAutomaton::kMaxTextBytes)
        throw IndexTooLargeError();

    // The distinct texts side by side: building the automaton reads them level by level, which
    // would jump between the table's rows otherwise.
    std::string entryBuffer;
    entryBuffer.reserve(entryBytes);
    for (const std::int32_t k : firstKeyOfEntry)
        entryBuffer += keys[static_cast<std::size_t>(k)];
    std::vector<std::string_view> entryText;
    entryText.reserve(firstKeyOfEntry.size());
    std::size_t offset = 0;
    for (const std::int32_t k : firstKeyOfEntry) {
        const std::size_t size = keys[static_cast<std::size_t>(k)].size();
        entryText.emplace_back(entryBuffer.data() + offset, size);
        offset += size;
    }
    firstKeyOfEntry = {};

    const KeyAutomaton automaton(entryText, entryBytes);

    // The entries found in each target, target by target. Their pairs are only counted once the
    // limit is passed.
    std::vector<std::int32_t> hitEntries;
    std::vector<std::size_t> hitsEnd(targets.size(), 0);
    std::vector<std::int32_t> stamps(entryText.size(), -1);
    entryMatched_.assign(entryText.size(), 0);
    targetMatched_.assign(targets.size(), 0);
    const bool everyOccurrenceCounts = options.mode == MatchMode::Contains && !options.wholeWords;
    for (std::size_t t = 0; t < targets.size(); ++t) {
        if (checkpoint && t % kTargetsPerCheckpoint == 0)
            checkpoint(t);
        const auto stamp = static_cast<std::int32_t>(t);
        const auto hit = [&](std::int32_t entry) {
            pairCount_ += keysOfEntry[static_cast<std::size_t>(entry)];
            entryMatched_[static_cast<std::size_t>(entry)] = 1;
            targetMatched_[t] = 1;
            if (complete_)
                hitEntries.push_back(entry);
        };
        if (everyOccurrenceCounts) {
            automaton.scan(targets[t], stamps, stamp, hit);
        } else {
            automaton.scanOccurrences(
                targets[t], options.mode,
                [&](std::int32_t entry, std::size_t begin, std::size_t end) {
                    auto& stampOfEntry = stamps[static_cast<std::size_t>(entry)];
                    if (stampOfEntry == stamp ||
                        (options.wholeWords && !standsAsWholeWord(targets[t], begin, end)))
                        return;
                    stampOfEntry = stamp;
                    hit(entry);
                });
        }
        if (complete_ && pairCount_ > pairLimit) {
            complete_ = false;
            hitEntries = {};
            hitsEnd = {};
        }
        if (complete_)
            hitsEnd[t] = hitEntries.size();
    }

    // Regrouped by entry; walking the targets in order keeps each entry's targets ascending.
    entryBegin_.assign(entryText.size() + 1, 0);
    if (!complete_)
        return;
    for (const std::int32_t entry : hitEntries)
        ++entryBegin_[static_cast<std::size_t>(entry) + 1];
    for (std::size_t e = 1; e < entryBegin_.size(); ++e)
        entryBegin_[e] += entryBegin_[e - 1];
    targetsOfEntry_.resize(hitEntries.size());
    std::vector<std::size_t> fill(entryBegin_.begin(), entryBegin_.end() - 1);
    std::size_t hit = 0;
    for (std::size_t t = 0; t < targets.size(); ++t)
        for (; hit < hitsEnd[t]; ++hit)
            targetsOfEntry_[fill[static_cast<std::size_t>(hitEntries[hit])]++] =
                static_cast<std::int32_t>(t);
}

namespace {

// The original characters that normalised bytes [begin, end) of text came from: normalising a
// longer start of the text never gives a shorter result, so the character boundaries are
// searched by halving for the last start whose form ends at or before begin and the first whose
// form reaches end.
KeyOccurrence originalSpan(std::string_view text, std::size_t begin, std::size_t end,
                           const MatchOptions& options) {
    if (!options.changesTexts())
        return {begin, end};
    std::vector<std::size_t> boundaries;
    for (std::size_t pos = 0; pos < text.size(); ++pos)
        if ((static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80)
            boundaries.push_back(pos);
    boundaries.push_back(text.size());
    const auto formLength = [&](std::size_t boundary) {
        return normalizedForMatch(text.substr(0, boundary), options).size();
    };
    const auto first =
        std::partition_point(boundaries.begin(), boundaries.end(),
                             [&](std::size_t boundary) { return formLength(boundary) <= begin; });
    const auto last =
        std::partition_point(boundaries.begin(), boundaries.end(),
                             [&](std::size_t boundary) { return formLength(boundary) < end; });
    const std::size_t from = first == boundaries.begin() ? 0 : *(first - 1);
    const std::size_t to = last == boundaries.end() ? text.size() : *last;
    return {from, std::max(from, to)};
}

} // namespace

std::vector<KeyOccurrence> keyOccurrences(std::string_view key, std::string_view target,
                                          const MatchOptions& options) {
    const std::string normalKey = normalizedForMatch(key, options);
    const std::string normalTarget = normalizedForMatch(target, options);
    std::vector<KeyOccurrence> found;
    if (normalKey.empty())
        return found;
    const KeyAutomaton automaton({normalKey}, normalKey.size());
    automaton.scanOccurrences(
        normalTarget, options.mode, [&](std::int32_t, std::size_t begin, std::size_t end) {
            if (options.wholeWords && !standsAsWholeWord(normalTarget, begin, end))
                return;
            found.push_back(originalSpan(target, begin, end, options));
        });
    return found;
}

std::span<const std::int32_t> SubstringPairs::targetsOf(std::size_t key) const {
    const std::int32_t entry = entryOfKey_[key];
    if (entry < 0)
        return {};
    const auto e = static_cast<std::size_t>(entry);
    return std::span(targetsOfEntry_).subspan(entryBegin_[e], entryBegin_[e + 1] - entryBegin_[e]);
}

bool SubstringPairs::keyMatched(std::size_t key) const {
    const std::int32_t entry = entryOfKey_[key];
    return entry >= 0 && entryMatched_[static_cast<std::size_t>(entry)] != 0;
}

std::size_t SubstringPairs::memoryBytes() const {
    return entryOfKey_.capacity() * sizeof(std::int32_t) +
           entryBegin_.capacity() * sizeof(std::size_t) +
           targetsOfEntry_.capacity() * sizeof(std::int32_t) + entryMatched_.capacity() +
           targetMatched_.capacity();
}

} // namespace pairsheet
