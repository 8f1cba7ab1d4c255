#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pairsheet::format_xls {

// Turns the 8-bit texts of BIFF5 workbooks into UTF-8, following the workbook's CODEPAGE record.
// Single-byte code pages go through a table built once; the East Asian double-byte code pages
// through iconv per text. Bytes the code page does not define become U+FFFD. An unknown code page
// is read as Windows-1252, the code page of nearly every BIFF5 file in the wild.
class CodepageDecoder {
public:
    explicit CodepageDecoder(std::uint16_t codepage = 1252);

    std::string decode(std::string_view bytes) const;

private:
    std::string iconvName_;
    bool doubleByte_ = false;
    std::array<std::string, 256> table_;
};

} // namespace pairsheet::format_xls
