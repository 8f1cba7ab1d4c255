/*
 * Decodes the little-endian fields of a record by consuming a view from its front. The numeric
 * reads and skips go through take, which checks the length and moves the view on, so fields must
 * be asked for in their stored order. Numbers are put together byte by byte, which makes the
 * result independent of the machine's byte order.
 */
#include "formats/xlsb/XlsbFields.h"

#include "workbook/Utf8.h"

#include <cstring>

namespace pairsheet::formats::xlsb {

namespace {

constexpr std::uint32_t kNoText = 0xFFFFFFFF;

} // namespace

// The length is checked before the view changes, so a failed read leaves the position where it
// was. The returned view points into the record's own bytes.
std::string_view XlsbFields::take(std::size_t bytes) {
    if (bytes > data_.size())
        throw Short{};
    const std::string_view field = data_.substr(0, bytes);
    data_.remove_prefix(bytes);
    return field;
}

std::uint8_t XlsbFields::u8() {
    return static_cast<std::uint8_t>(take(1)[0]);
}

std::uint16_t XlsbFields::u16() {
    const std::string_view b = take(2);
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[0]) |
                                      static_cast<std::uint8_t>(b[1]) << 8);
}

std::uint32_t XlsbFields::u32() {
    const std::string_view b = take(4);
    std::uint32_t value = 0;
    // Starts at the highest byte: 01 02 00 00 gives 0x00000201, which is 513.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(b[static_cast<std::size_t>(i)]);
    return value;
}

double XlsbFields::f64() {
    const std::string_view b = take(8);
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | static_cast<std::uint8_t>(b[static_cast<std::size_t>(i)]);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void XlsbFields::skip(std::size_t bytes) {
    take(bytes);
}

std::string XlsbFields::wideString(std::size_t* units) {
    const std::uint32_t count = u32();
    // Checked before the doubling, which could wrap on a 32-bit count.
    if (count > data_.size() / 2)
        throw Short{};
    const std::string_view bytes = take(std::size_t{count} * 2);
    std::u16string utf16(count, u'\0');
    for (std::size_t i = 0; i < count; ++i)
        utf16[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                         static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    std::string text;
    workbook::appendUtf16AsUtf8(utf16, text);
    if (units)
        *units = count;
    return text;
}

std::optional<std::string> XlsbFields::nullableWideString() {
    // The copy reads the count ahead without moving this object, since wideString has to read the
    // same four bytes again.
    XlsbFields ahead = *this;
    if (ahead.u32() == kNoText) {
        skip(4);
        return std::nullopt;
    }
    return wideString();
}

std::string XlsbFields::richString(std::size_t* units) {
    u8();
    return wideString(units);
}

} // namespace pairsheet::formats::xlsb
