#include "formats/xls/NumberFormatTable.h"

namespace pairsheet::formats::xls {

using workbook::NumberFormatKind;

void NumberFormatTable::addFormat(std::uint16_t id, std::string code) {
    formats_[id] = std::move(code);
    resolved_ = false;
}

void NumberFormatTable::addXf(std::uint16_t formatId) {
    xfFormats_.push_back(formatId);
    resolved_ = false;
}

NumberFormatKind NumberFormatTable::kindOfXf(std::uint16_t xfIndex) {
    if (!resolved_) {
        xfKinds_.clear();
        xfKinds_.reserve(xfFormats_.size());
        for (std::uint16_t id : xfFormats_)
            xfKinds_.push_back(kindOfFormat(id));
        resolved_ = true;
    }
    return xfIndex < xfKinds_.size() ? xfKinds_[xfIndex] : NumberFormatKind::General;
}

NumberFormatKind NumberFormatTable::kindOfFormat(std::uint16_t id) const {
    // A FORMAT record decides for its id, also for a built-in one: writers reuse the ids of
    // locale-specific built-in formats for formats of their own.
    const auto found = formats_.find(id);
    return found == formats_.end() ? workbook::classifyBuiltinFormat(id)
                                   : workbook::classifyFormatCode(found->second);
}

} // namespace pairsheet::formats::xls
