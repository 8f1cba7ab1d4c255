/*
 * Converts UTF-8 to UTF-16 code units, one code point at a time.
 */
#include "formats/xls/Utf16.h"

#include "workbook/Utf8.h"

namespace pairsheet::formats::xls {

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const workbook::Utf8Char ch = workbook::decodeUtf8(utf8.substr(i));
        char32_t cp = ch.length == 0 ? 0xFFFD : ch.codePoint;
        // Undecodable input advances by one byte, so the loop always ends.
        i += ch.length == 0 ? 1 : ch.length;
        // U+1F600 leaves 0xF600, which splits into D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

} // namespace pairsheet::formats::xls
