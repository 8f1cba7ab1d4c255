#pragma once

#include "automation/TextBlock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace pairsheet::automation {

// A block of texts with the values some of its elements stand for, as it arrives over the wire:
// the texts in their compact form, and beside them the places (counted in row order from 0) of
// the elements that stand for values, with those values.
class ValuedTexts : public TextCells {
public:
    struct Entry {
        std::uint64_t place;
        Value value;
    };

    // Throws std::invalid_argument unless the places rise, lie within the block and name elements
    // that hold a text that is not empty, and every kind is known.
    ValuedTexts(std::shared_ptr<const TextBlock> texts, std::vector<Entry> entries);

    std::uint32_t rows() const override { return texts_->rows(); }
    std::uint32_t columns() const override { return texts_->columns(); }
    std::optional<std::string_view> text(std::uint32_t row, std::uint32_t column) const override {
        return texts_->text(row, column);
    }
    std::optional<std::size_t> entryBytes() const override { return texts_->entryBytes(); }
    void rowTexts(std::uint32_t row,
                  std::span<std::optional<std::string_view>> texts) const override {
        texts_->rowTexts(row, texts);
    }
    bool mayHoldValues() const override { return !entries_.empty(); }
    // O(log values).
    std::optional<Value> value(std::uint32_t row, std::uint32_t column) const override;

    const TextBlock& texts() const { return *texts_; }
    std::span<const Entry> entries() const { return entries_; }

private:
    std::shared_ptr<const TextBlock> texts_;
    std::vector<Entry> entries_;
};

} // namespace pairsheet::automation
