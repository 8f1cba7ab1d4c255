#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pairsheet::formats::xls {

// Turns the 8-bit texts of BIFF5 workbooks into UTF-8, following the workbook's CODEPAGE record.
// Single-byte code pages go through a table built once, the East Asian double-byte code pages
// through iconv. Code page 1200 (UTF-16) does not exist for BIFF5, yet some writers declare it and
// then store ASCII texts as single bytes and all others as UTF-16; both are read. Bytes the code
// page does not define become U+FFFD. An unknown code page is read as Windows-1252, the code
// page of nearly every BIFF5 file in the wild.
class CodepageDecoder {
public:
    explicit CodepageDecoder(std::uint16_t codepage = 1252);

    std::string decode(std::string_view bytes) const;

private:
    // Set for the code pages iconv converts text by text; shared because the decoder is copied.
    std::shared_ptr<void> multiByte_;
    bool asciiOrUtf16_ = false;
    std::array<std::string, 256> table_;
};

} // namespace pairsheet::formats::xls
