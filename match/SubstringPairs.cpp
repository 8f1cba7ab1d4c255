#include "SubstringPairs.h"

#include <algorithm>
#include <array>

namespace pairsheet {

namespace {

// The distinct keys as an Aho-Corasick automaton. Nodes are numbered in breadth-first order, so
// the children of a node are consecutive nodes with ascending edge bytes: a node needs its edge
// byte and the number of its first child, not a table of 256 successors. Node 0 is the root and
// never anybody's child, which lets 0 mean "no node".
class KeyAutomaton {
public:
    // distinctKeys: sorted, without duplicates, none empty. Entry e is distinctKeys[e].
    explicit KeyAutomaton(const std::vector<std::string_view>& distinctKeys) {
        std::size_t textBytes = 0;
        for (const auto key : distinctKeys)
            textBytes += key.size();
        if (textBytes >= kNoNode)
            throw IndexTooLargeError();
        build(distinctKeys, textBytes + 1);
        linkSuffixes(distinctKeys.size());
    }

    // Reports every distinct entry occurring in text to report(entry), each once per stamp:
    // stamps[entry] == stamp marks it as reported for this text.
    template <typename Report>
    void scan(std::string_view text, std::vector<std::int32_t>& stamps, std::int32_t stamp,
              Report&& report) const {
        std::uint32_t state = 0;
        for (const char ch : text) {
            const auto byte = static_cast<unsigned char>(ch);
            for (;;) {
                const std::uint32_t next = child(state, byte);
                if (next != 0 || state == 0) {
                    state = next;
                    break;
                }
                state = failure_[state];
            }
            // Every entry that ends here is on one chain of ever shorter suffixes. A chain member
            // already reported for this text had its whole rest reported with it, so the walk
            // stops there: each entry costs one step per text, even for keys like a, aa, aaa.
            for (std::int32_t entry = firstEntry_[state];
                 entry >= 0 && stamps[static_cast<std::size_t>(entry)] != stamp;
                 entry = nextEntry_[static_cast<std::size_t>(entry)]) {
                stamps[static_cast<std::size_t>(entry)] = stamp;
                report(entry);
            }
        }
    }

private:
    static constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;
    // Up to this many children are searched one by one; more by halving.
    static constexpr std::uint32_t kLinearSearchLimit = 8;

    std::uint32_t child(std::uint32_t node, unsigned char byte) const {
        if (node == 0)
            return rootChild_[byte];
        std::uint32_t first = firstChild_[node];
        std::uint32_t last = firstChild_[node + 1];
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
        firstChild_.reserve(maxNodes + 1);
        firstEntry_.reserve(maxNodes);
        ranges.push_back({0, static_cast<std::uint32_t>(keys.size()), 0});
        edgeByte_.push_back(0);
        for (std::size_t node = 0; node < ranges.size(); ++node) {
            auto [begin, end, depth] = ranges[node];
            firstChild_.push_back(static_cast<std::uint32_t>(ranges.size()));
            firstEntry_.push_back(-1);
            // Sorting puts the one key that ends here first in its range.
            if (begin < end && keys[begin].size() == depth)
                firstEntry_.back() = static_cast<std::int32_t>(begin++);
            while (begin < end) {
                const auto byte = static_cast<unsigned char>(keys[begin][depth]);
                std::uint32_t groupEnd = begin + 1;
                while (groupEnd < end && static_cast<unsigned char>(keys[groupEnd][depth]) == byte)
                    ++groupEnd;
                ranges.push_back({begin, groupEnd, depth + 1});
                edgeByte_.push_back(byte);
                begin = groupEnd;
            }
        }
        firstChild_.push_back(static_cast<std::uint32_t>(ranges.size()));
        rootChild_.fill(0);
        for (std::uint32_t c = firstChild_[0]; c < firstChild_[1]; ++c)
            rootChild_[edgeByte_[c]] = c;
    }

    // Failure links in breadth-first order (a node's link is shorter, so already known), then
    // each node's first ending entry and each entry's next shorter one.
    void linkSuffixes(std::size_t entries) {
        const std::size_t nodes = edgeByte_.size();
        failure_.assign(nodes, 0);
        nextEntry_.assign(entries, -1);
        for (std::uint32_t node = 0; node < nodes; ++node) {
            for (std::uint32_t c = firstChild_[node]; c < firstChild_[node + 1]; ++c) {
                std::uint32_t link = 0;
                if (node != 0) {
                    for (std::uint32_t f = failure_[node];; f = failure_[f]) {
                        link = child(f, edgeByte_[c]);
                        if (link != 0 || f == 0)
                            break;
                    }
                }
                failure_[c] = link;
                const std::int32_t inherited = firstEntry_[link];
                if (firstEntry_[c] >= 0)
                    nextEntry_[static_cast<std::size_t>(firstEntry_[c])] = inherited;
                else
                    firstEntry_[c] = inherited;
            }
        }
    }

    std::array<std::uint32_t, 256> rootChild_{};
    std::vector<unsigned char> edgeByte_;    // per node: the byte on the edge into it
    std::vector<std::uint32_t> firstChild_;  // per node + 1: its children are [this, next node's)
    std::vector<std::uint32_t> failure_;     // per node: the node of its longest proper suffix
    std::vector<std::int32_t> firstEntry_;   // per node: the longest entry ending here, or -1
    std::vector<std::int32_t> nextEntry_;    // per entry: the next shorter entry that is a suffix
};

} // namespace

IndexTooLargeError::IndexTooLargeError()
    : std::runtime_error("Die Werte der gew\xC3\xA4hlten Spalte von Tabelle 1 umfassen zusammen "
                         "4 GiB oder mehr; so viel Text kann der Abgleich nicht verarbeiten.") {}

SubstringPairs::SubstringPairs(std::span<const std::string_view> keys,
                               std::span<const std::string_view> targets, std::uint64_t pairLimit) {
    // Equal keys become one entry: sorted, then numbered by distinct text.
    std::vector<std::int32_t> order;
    order.reserve(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (!keys[k].empty())
            order.push_back(static_cast<std::int32_t>(k));
    std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        const int byText = keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]);
        return byText != 0 ? byText < 0 : a < b;
    });
    entryOfKey_.assign(keys.size(), -1);
    std::vector<std::string_view> entryText;
    std::vector<std::uint64_t> keysOfEntry;
    for (const std::int32_t k : order) {
        const std::string_view key = keys[static_cast<std::size_t>(k)];
        if (entryText.empty() || entryText.back() != key) {
            entryText.push_back(key);
            keysOfEntry.push_back(0);
        }
        ++keysOfEntry.back();
        entryOfKey_[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(entryText.size() - 1);
    }
    order = {};

    const KeyAutomaton automaton(entryText);

    // The entries found in each target, target by target. Their pairs are only counted once the
    // limit is passed.
    std::vector<std::int32_t> hitEntries;
    std::vector<std::size_t> hitsEnd(targets.size(), 0);
    std::vector<std::int32_t> stamps(entryText.size(), -1);
    for (std::size_t t = 0; t < targets.size(); ++t) {
        automaton.scan(targets[t], stamps, static_cast<std::int32_t>(t), [&](std::int32_t entry) {
            pairCount_ += keysOfEntry[static_cast<std::size_t>(entry)];
            if (complete_)
                hitEntries.push_back(entry);
        });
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
            targetsOfEntry_[fill[static_cast<std::size_t>(hitEntries[hit])]++] = static_cast<std::int32_t>(t);
}

std::span<const std::int32_t> SubstringPairs::targetsOf(std::size_t key) const {
    const std::int32_t entry = entryOfKey_[key];
    if (entry < 0)
        return {};
    const auto e = static_cast<std::size_t>(entry);
    return std::span(targetsOfEntry_).subspan(entryBegin_[e], entryBegin_[e + 1] - entryBegin_[e]);
}

std::size_t SubstringPairs::memoryBytes() const {
    return entryOfKey_.capacity() * sizeof(std::int32_t) +
           entryBegin_.capacity() * sizeof(std::size_t) +
           targetsOfEntry_.capacity() * sizeof(std::int32_t);
}

} // namespace pairsheet
