#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pairsheet::formats::csv {

// How much of a file the encoding and content checks look at: a file that starts as text is
// text, and huge files cost no extra pass.
inline constexpr std::size_t kTextSampleBytes = std::size_t{64} << 10;

// The text of a CSV file as UTF-8, from its bytes:
//   - a byte-order mark decides: UTF-8 (EF BB BF), UTF-16 little-endian (FF FE) or big-endian
//     (FE FF); the mark itself is dropped;
//   - without one, text whose every other byte is NUL is UTF-16 in the order the NULs show;
//   - anything else is UTF-8, where each byte that does not belong to a well-formed sequence is
//     read as Windows-1252, so one stray byte does not spoil the file's other characters.
// Returns a view of bytes when they are UTF-8 already, else of storage, which receives the text.
std::string_view decodeCsvText(std::string_view bytes, std::string& storage);

// Whether the bytes are something other than text: a known binary signature (images, PDF,
// archives, programs), or decoded text whose beginning holds NUL characters or more than a few
// other control characters (tab, line ends and form feed excepted).
bool isBinaryContent(std::string_view bytes, std::string_view text);

} // namespace pairsheet::formats::csv
