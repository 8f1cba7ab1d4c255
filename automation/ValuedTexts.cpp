/*
 * Joins a block of texts with a sorted list of the values behind some of them. The constructor
 * checks the whole list once, and value() relies on the rising order it establishes to find a
 * place by binary search.
 */
#include "automation/ValuedTexts.h"

#include <algorithm>
#include <stdexcept>

namespace pairsheet::automation {

ValuedTexts::ValuedTexts(std::shared_ptr<const TextBlock> texts, std::vector<Entry> entries)
    : texts_(std::move(texts)), entries_(std::move(entries)) {
    const std::uint64_t columns = texts_->columns();
    const std::uint64_t cells = std::uint64_t{texts_->rows()} * columns;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        // Strictly rising places also rule out duplicates. A block without elements fails here for
        // any entry, before the division by columns below.
        if (entry.place >= cells || (i > 0 && entry.place <= entries_[i - 1].place))
            throw std::invalid_argument("value places out of order");
        // The kind is checked as a number, since an enum can hold a byte that names none of its
        // constants.
        const auto kind = static_cast<std::uint8_t>(entry.value.kind);
        if (kind < static_cast<std::uint8_t>(Value::Kind::Number) ||
            kind > static_cast<std::uint8_t>(Value::Kind::Boolean))
            throw std::invalid_argument("unknown value kind");
        // With 3 columns, place 7 is row 3, column 2.
        const auto text = texts_->text(static_cast<std::uint32_t>(entry.place / columns) + 1,
                                       static_cast<std::uint32_t>(entry.place % columns) + 1);
        if (!text || text->empty())
            throw std::invalid_argument("value beside no text");
    }
}

std::optional<TextCells::Value> ValuedTexts::value(std::uint32_t row, std::uint32_t column) const {
    const std::uint64_t place = std::uint64_t{row - 1} * texts_->columns() + (column - 1);
    const auto found =
        std::lower_bound(entries_.begin(), entries_.end(), place,
                         [](const Entry& entry, std::uint64_t p) { return entry.place < p; });
    if (found == entries_.end() || found->place != place)
        return std::nullopt;
    return found->value;
}

} // namespace pairsheet::automation
