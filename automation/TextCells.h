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
    // What an element stands for besides its text when it was loaded from a value: a number, a
    // date (serial day number counted from 1899-12-30, fraction = time of day), a currency
    // amount or a truth value (1 or 0).
    struct Value {
        enum class Kind : std::uint8_t { Number = 1, Date, Currency, Boolean };
        Kind kind = Kind::Number;
        double number = 0.0;
        bool operator==(const Value&) const = default;
    };

    virtual ~TextCells() = default;
    virtual std::uint32_t rows() const = 0;
    virtual std::uint32_t columns() const = 0;
    // Element [row, column], both within the bounds: its text (possibly the empty text), or no
    // value for an Empty element. The view stays valid while the cells live unchanged.
    virtual std::optional<std::string_view> text(std::uint32_t row, std::uint32_t column) const = 0;
    // Whether some element may stand for a value; a block that says no travels without its
    // elements being asked.
    virtual bool mayHoldValues() const { return false; }
    // The value element [row, column] (within the bounds, holding a text that is not empty)
    // stands for; no value for a plain text.
    virtual std::optional<Value> value(std::uint32_t row, std::uint32_t column) const {
        static_cast<void>(row);
        static_cast<void>(column);
        return std::nullopt;
    }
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
