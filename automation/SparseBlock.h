#pragma once

#include "automation/LargeBlockAllocator.h"
#include "automation/Variant.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pairsheet::automation {

// A block of variants that holds only its non-empty elements, each with its place, so that a
// large area with few values costs in proportion to those values. Places count in row order
// from 0: element [row, column] is (row - 1) * columns + (column - 1).
class SparseBlock {
public:
    SparseBlock(std::uint32_t rows, std::uint32_t columns);

    std::uint32_t rows() const { return rows_; }
    std::uint32_t columns() const { return columns_; }
    std::uint64_t elementCount() const { return std::uint64_t{rows_} * columns_; }

    // Adds a non-empty element behind all earlier ones. Throws std::invalid_argument for an
    // Empty value, a place outside the block or one not after the previous place.
    void append(std::uint64_t place, Variant value);

    // The element at the place, within the block: the value, or an Empty variant. Reading in row
    // order costs O(1) each, elsewhere O(log values). Not for several threads at once: it
    // remembers where the last element was found.
    const Variant& at(std::uint64_t place) const;

    // The non-empty elements in row order, and their places.
    std::span<const std::uint64_t> places() const { return places_; }
    std::span<const Variant> values() const { return values_; }

private:
    std::uint32_t rows_;
    std::uint32_t columns_;
    std::vector<std::uint64_t> places_;
    std::vector<Variant, LargeBlockAllocator<Variant>> values_;
    mutable std::size_t next_ = 0;
};

} // namespace pairsheet::automation
