#pragma once

#include <string>
#include <string_view>

namespace pairsheet::formats::xlsx {

// Cell texts in a workbook package carry characters that XML cannot hold as "_xHHHH_" (a UTF-16
// code unit in hex, always with a lower-case "x"); "_x005F_" stands for a literal underscore that
// would otherwise start such an escape.

// Replaces the escapes by the characters they stand for. Surrogate pairs written as two escapes
// are joined; a lone surrogate becomes U+FFFD.
std::string decodeEscapes(std::string_view text);

// Prepares a UTF-8 text for a writer that escapes control characters itself: literal text that
// would read back as an escape gets its underscore escaped, NUL and the non-characters U+FFFE
// and U+FFFF (which XML cannot hold either) are escaped, and invalid UTF-8 becomes U+FFFD.
// Returns false and leaves out untouched when the text needs none of this.
bool prepareForWriting(std::string_view text, std::string& out);

} // namespace pairsheet::formats::xlsx
