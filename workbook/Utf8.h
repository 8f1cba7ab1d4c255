#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pairsheet::workbook {

// UTF-8, the encoding of every text in the workbook model, and the UTF-16 that the file formats
// count their limits in.

// One character at the start of a text: its code point and its length in bytes. Length 0 marks
// a sequence that is not well-formed UTF-8 (overlong forms and surrogates included).
struct Utf8Char {
    char32_t codePoint;
    std::size_t length;
};
Utf8Char decodeUtf8(std::string_view text);

// Whether the whole text is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// Appends the UTF-8 form of a code point; a surrogate or a value beyond U+10FFFF becomes U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);

// Appends the UTF-8 form of a UTF-16 sequence; an unpaired surrogate becomes U+FFFD, because a
// single damaged character should not cost the user the whole table.
void appendUtf16AsUtf8(std::u16string_view utf16, std::string& out);

// The character a Windows-1252 byte stands for. It differs from Latin-1 only in 0x80..0x9F; the
// five unassigned bytes there keep the control characters of the same number, as browsers decode
// them.
char32_t windows1252(unsigned char c);

// Appends the UTF-8 form of a Windows-1252 text.
void appendWindows1252AsUtf8(std::string_view bytes, std::string& out);

// The length in UTF-16 code units of a valid UTF-8 text: one per character, two for characters
// beyond the Basic Multilingual Plane. The formats' 32,767-character cell limit counts these.
std::size_t utf16Length(std::string_view text);

} // namespace pairsheet::workbook
