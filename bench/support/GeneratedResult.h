#pragma once

#include "workbook/CellTextSource.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pairsheet::bench {

// Texts as a match result holds them: a unique key per row, repeated names of places, numbers
// written as text, marks with umlauts and some empty cells. The texts are made as each cell is
// asked for, so a table of any size costs no memory.
class GeneratedResult : public workbook::CellTextSource {
public:
    // SomeWithSemicolon puts a ";" into one key in 50, which a CSV file must quote.
    enum class Keys { Plain, SomeWithSemicolon };

    GeneratedResult(std::uint32_t rows, std::uint32_t columns, Keys keys = Keys::Plain)
        : rows_(rows), columns_(columns), keys_(keys) {}
    std::uint32_t rowCount() const override { return rows_; }
    std::uint32_t columnCount() const override { return columns_; }
    std::string_view text(std::uint32_t row, std::uint32_t column) const override {
        static const char* const kPlaces[] = {"Köln",      "München", "Düsseldorf",
                                              "Straßburg", "Zürich",  "Graz"};
        switch (column % 4) {
        case 0:
            text_ = "Artikel " + std::to_string(100000 + row) +
                    (keys_ == Keys::SomeWithSemicolon && row % 50 == 0 ? ";" : "-") +
                    std::to_string(column);
            return text_;
        case 1:
            return kPlaces[(row + column) % 6];
        case 2:
            text_ = std::to_string((row * 37 + column) % 10000) + ",50";
            return text_;
        default:
            return row % 7 == 0 ? std::string_view() : "Übernommen";
        }
    }

private:
    std::uint32_t rows_;
    std::uint32_t columns_;
    Keys keys_;
    mutable std::string text_;
};

} // namespace pairsheet::bench
