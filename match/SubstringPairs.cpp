#include "SubstringPairs.h"

#include <string_view>
#include <unordered_map>

namespace pairsheet {

SubstringPairs::SubstringPairs(std::span<const std::string_view> keys,
                               std::span<const std::string_view> targets, std::uint64_t pairLimit) {
    std::unordered_map<std::string_view, std::int32_t> entries;
    std::vector<std::uint64_t> rowsOfEntry;
    entryOfKey_.assign(keys.size(), -1);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (keys[k].empty())
            continue;
        auto [it, added] = entries.try_emplace(keys[k], static_cast<std::int32_t>(entries.size()));
        if (added)
            rowsOfEntry.push_back(0);
        ++rowsOfEntry[static_cast<std::size_t>(it->second)];
        entryOfKey_[k] = it->second;
    }
    std::vector<std::string_view> entryText(entries.size());
    for (const auto& [text, entry] : entries)
        entryText[static_cast<std::size_t>(entry)] = text;

    entryBegin_.assign(entries.size() + 1, 0);
    for (std::size_t e = 0; e < entryText.size(); ++e) {
        for (std::size_t t = 0; t < targets.size(); ++t) {
            if (targets[t].find(entryText[e]) == std::string_view::npos)
                continue;
            pairCount_ += rowsOfEntry[e];
            complete_ = complete_ && pairCount_ <= pairLimit;
            if (complete_)
                targetsOfEntry_.push_back(static_cast<std::int32_t>(t));
        }
        entryBegin_[e + 1] = targetsOfEntry_.size();
    }
    if (!complete_) {
        targetsOfEntry_ = {};
        entryBegin_.assign(entries.size() + 1, 0);
    }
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
