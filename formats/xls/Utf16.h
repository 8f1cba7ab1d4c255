#pragma once

#include <string>
#include <string_view>

namespace pairsheet::formats::xls {

// The UTF-16 of BIFF8 files from the UTF-8 texts of the workbook model (the way back is
// workbook::appendUtf16AsUtf8). Invalid UTF-8 becomes U+FFFD instead of failing, because a single
// damaged character should not cost the user the whole table.

// The UTF-16 form of a UTF-8 text.
std::u16string utf8ToUtf16(std::string_view utf8);

} // namespace pairsheet::formats::xls
