#pragma once

#include <string>
#include <string_view>

namespace pairsheet::formats::html {

// The text of an HTML file as UTF-8, decoded as a browser decides its encoding: a byte-order mark
// first, then the charset a <meta> element declares near the start, then the rule of CSV files
// (UTF-8, each byte outside a well-formed sequence read as Windows-1252). Latin-1 and ASCII are
// read as Windows-1252, as browsers do; an encoding iconv does not know, or text that is not in
// the declared one, falls back to the CSV rule.
std::string htmlAsUtf8(std::string_view bytes);

// The charset a <meta> element near the start declares, in lower case; empty when none does.
std::string declaredCharset(std::string_view bytes);

} // namespace pairsheet::formats::html
