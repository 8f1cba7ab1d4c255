#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pairsheet::formats::xls {

// Reads a BIFF record together with the CONTINUE records that carry the rest of its data, as one
// sequence of bytes with the record boundaries still known. Text characters that run on into the
// next segment are preceded there by a fresh option byte (8-bit or 16-bit characters), which
// readChars handles; all other data runs on without a break.
// Every read is bounded by the data present: running out throws BiffSegments::Truncated.
class BiffSegments {
public:
    struct Truncated {};

    explicit BiffSegments(std::vector<std::string_view> segments);

    bool atEnd() const;
    // Bytes left in all segments together.
    std::size_t remaining() const;
    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    void skip(std::size_t count);
    // Reads count characters, 16-bit when sixteenBit, as UTF-16 code units.
    void readChars(std::size_t count, bool sixteenBit, std::u16string& out);
    // Reads count bytes as they are (8-bit texts of BIFF5).
    std::string readBytes(std::size_t count);

    // A BIFF8 unicode string: a character count of 8 or 16 bits, option flags, optional rich-text
    // run and phonetic block sizes, the characters, then the skipped runs and phonetic block.
    // Appends the text as UTF-8 and returns its length in UTF-16 code units.
    std::size_t readUnicodeString(bool sixteenBitCount, std::string& out);

private:
    void nextSegmentIfAtEnd();

    std::vector<std::string_view> segments_;
    std::size_t segment_ = 0;
    std::size_t pos_ = 0;
    std::size_t left_ = 0;
    std::u16string scratch_;
};

} // namespace pairsheet::formats::xls
