/*
 * Keeps places and values in two parallel vectors, places strictly rising, so that a lookup can
 * either go on from the previous one or fall back to a binary search.
 */
#include "automation/SparseBlock.h"

#include <algorithm>
#include <stdexcept>

namespace pairsheet::automation {

SparseBlock::SparseBlock(std::uint32_t rows, std::uint32_t columns)
    : rows_(rows), columns_(columns) {}

void SparseBlock::append(std::uint64_t place, Variant value) {
    if (value.type() == VariantType::Empty)
        throw std::invalid_argument("an Empty element takes no place in a sparse block");
    if (place >= elementCount() || (!places_.empty() && place <= places_.back()))
        throw std::invalid_argument("sparse element out of place");
    places_.push_back(place);
    values_.push_back(std::move(value));
}

const Variant& SparseBlock::at(std::uint64_t place) const {
    static const Variant empty;
    // The next value in row order is where the walk usually stands.
    const bool walking = next_ <= places_.size() && (next_ == 0 || places_[next_ - 1] < place) &&
                         (next_ == places_.size() || place <= places_[next_]);
    if (!walking)
        next_ = static_cast<std::size_t>(std::lower_bound(places_.begin(), places_.end(), place) -
                                         places_.begin());
    // next_ is now the first stored place not below the one asked for. In a gap it stays put, so
    // the following place still counts as walking.
    if (next_ == places_.size() || places_[next_] != place)
        return empty;
    // Stepping past the hit makes a repeated read of one place search again.
    return values_[next_++];
}

} // namespace pairsheet::automation
