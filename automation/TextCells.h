#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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
    // The bytes the block's entries take as it travels (see TextBlock), when known without
    // spelling them.
    virtual std::optional<std::size_t> entryBytes() const { return std::nullopt; }
    // The elements [row, 1] to [row, texts.size()] of a row within the bounds, as text() gives
    // them; for readers that take a whole row at a time.
    virtual void rowTexts(std::uint32_t row,
                          std::span<std::optional<std::string_view>> texts) const {
        for (std::uint32_t column = 1; column <= texts.size(); ++column)
            texts[column - 1] = text(row, column);
    }
};

} // namespace pairsheet::automation
