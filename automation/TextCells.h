#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pairsheet::automation {

// A block whose elements are all texts or empty, indexed [row, column] from 1 like
// VariantArray, in whatever form its owner keeps them (a grid, the wire's compact form). Such a
// block travels without a variant per element.
class TextCells {
public:
    virtual ~TextCells() = default;
    virtual std::uint32_t rows() const = 0;
    virtual std::uint32_t columns() const = 0;
    // Element [row, column], both within the bounds: its text (possibly the empty text), or no
    // value for an Empty element. The view stays valid while the cells live unchanged.
    virtual std::optional<std::string_view> text(std::uint32_t row, std::uint32_t column) const = 0;
};

} // namespace pairsheet::automation
