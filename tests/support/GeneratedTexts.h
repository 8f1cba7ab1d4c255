#pragma once

#include "automation/TextCells.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pairsheet::test {

// A block of texts whose element [row, column] (from 1) is made when asked for: a text, or
// std::nullopt for an Empty element. Not a TextBlock, so it travels entry by entry.
class GeneratedTexts : public automation::TextCells {
public:
    using Element = std::function<std::optional<std::string>(std::uint32_t, std::uint32_t)>;
    GeneratedTexts(std::uint32_t rows, std::uint32_t columns, Element element)
        : rows_(rows), columns_(columns), element_(std::move(element)) {}
    std::uint32_t rows() const override { return rows_; }
    std::uint32_t columns() const override { return columns_; }
    std::optional<std::string_view> text(std::uint32_t row, std::uint32_t column) const override {
        scratch_ = element_(row, column);
        if (!scratch_)
            return std::nullopt;
        return *scratch_;
    }
    // A whole row is made at once and kept until the next row is asked for, as the readers of
    // whole rows need.
    void rowTexts(std::uint32_t row,
                  std::span<std::optional<std::string_view>> texts) const override {
        scratchRow_.clear();
        for (std::uint32_t column = 1; column <= texts.size(); ++column)
            scratchRow_.push_back(element_(row, column));
        for (std::size_t i = 0; i < texts.size(); ++i)
            texts[i] =
                scratchRow_[i] ? std::optional<std::string_view>(*scratchRow_[i]) : std::nullopt;
    }

private:
    std::uint32_t rows_;
    std::uint32_t columns_;
    Element element_;
    mutable std::optional<std::string> scratch_;
    mutable std::vector<std::optional<std::string>> scratchRow_;
};

// Elements listed row by row.
inline GeneratedTexts listedTexts(std::uint32_t rows, std::uint32_t columns,
                                  std::vector<std::optional<std::string>> elements) {
    return GeneratedTexts(
        rows, columns,
        [elements = std::move(elements), columns](std::uint32_t row, std::uint32_t column) {
            return elements[std::size_t{row - 1} * columns + (column - 1)];
        });
}

} // namespace pairsheet::test
