#pragma once

#include <string>
#include <string_view>

namespace pairsheet::format_xls {

// Conversions between the UTF-8 texts of the workbook model and the UTF-16 of BIFF8 files.
// Broken input (unpaired surrogates, invalid UTF-8) becomes U+FFFD instead of failing, because a
// single damaged character should not cost the user the whole table.

// Appends the UTF-8 form of a UTF-16 sequence.
void appendUtf16AsUtf8(std::u16string_view utf16, std::string& out);
// The UTF-16 form of a UTF-8 text.
std::u16string utf8ToUtf16(std::string_view utf8);

} // namespace pairsheet::format_xls
