#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pairsheet::formats::xlsb {

// The fields of one record's data, read front to back. Every read is bounded by the record: a
// field that would reach beyond its end throws Short, and nothing is read past the data.
class XlsbFields {
public:
    // Thrown for a field that does not fit into what is left of the record.
    struct Short {};

    explicit XlsbFields(std::string_view data) : data_(data) {}

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    double f64();
    void skip(std::size_t bytes);

    // A text stored as its count of UTF-16 units (4 bytes) and the units, in UTF-8; units tells
    // how many there were, for the limit of a cell's text. An unpaired surrogate becomes U+FFFD.
    std::string wideString(std::size_t* units = nullptr);
    // The same where a count of 0xFFFFFFFF stands for no text at all.
    std::optional<std::string> nullableWideString();
    // A rich text (a flags byte, then the text; its runs and phonetic guide are left unread).
    std::string richString(std::size_t* units = nullptr);

private:
    std::string_view take(std::size_t bytes);

    std::string_view data_;
};

} // namespace pairsheet::formats::xlsb
