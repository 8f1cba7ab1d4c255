/*
 * Presents the data of a record and its continuations as one run of bytes. segment_ and pos_ mark
 * the place, and left_ must fall with every byte consumed, since the bounds checks rely on it.
 * Plain reads cross a boundary silently through nextSegmentIfAtEnd, whereas readChars handles
 * boundaries itself; readUnicodeString combines both.
 */
#include "formats/xls/BiffSegments.h"

#include "workbook/Utf8.h"

#include <algorithm>

namespace pairsheet::formats::xls {

BiffSegments::BiffSegments(std::vector<std::string_view> segments)
    : segments_(std::move(segments)) {
    for (std::string_view segment : segments_)
        left_ += segment.size();
}

// A loop rather than a single step, so that empty segments are passed over too.
void BiffSegments::nextSegmentIfAtEnd() {
    while (segment_ < segments_.size() && pos_ >= segments_[segment_].size()) {
        ++segment_;
        pos_ = 0;
    }
}

bool BiffSegments::atEnd() const {
    return left_ == 0;
}

std::size_t BiffSegments::remaining() const {
    return left_;
}

std::uint8_t BiffSegments::u8() {
    nextSegmentIfAtEnd();
    if (segment_ >= segments_.size())
        throw Truncated{};
    --left_;
    return static_cast<std::uint8_t>(segments_[segment_][pos_++]);
}

// Reads the low byte in a statement of its own, because the operands of | have no fixed order of
// evaluation.
std::uint16_t BiffSegments::u16() {
    const std::uint16_t low = u8();
    return static_cast<std::uint16_t>(low | (u8() << 8));
}

std::uint32_t BiffSegments::u32() {
    const std::uint32_t low = u16();
    return low | (static_cast<std::uint32_t>(u16()) << 16);
}

void BiffSegments::skip(std::size_t count) {
    while (count > 0) {
        nextSegmentIfAtEnd();
        if (segment_ >= segments_.size())
            throw Truncated{};
        const std::size_t step = std::min(count, segments_[segment_].size() - pos_);
        pos_ += step;
        left_ -= step;
        count -= step;
    }
}

// The check up front bounds the reservation and guarantees that the loop finds a segment with data
// each time.
std::string BiffSegments::readBytes(std::size_t count) {
    if (count > remaining())
        throw Truncated{};
    std::string out;
    out.reserve(count);
    while (out.size() < count) {
        nextSegmentIfAtEnd();
        const std::size_t step = std::min(count - out.size(), segments_[segment_].size() - pos_);
        out.append(segments_[segment_].substr(pos_, step));
        pos_ += step;
        left_ -= step;
    }
    return out;
}

// A character takes at least one byte, so a count above remaining() cannot be met in either width.
void BiffSegments::readChars(std::size_t count, bool sixteenBit, std::u16string& out) {
    if (count > remaining())
        throw Truncated{};
    out.reserve(out.size() + count);
    while (count > 0) {
        // nextSegmentIfAtEnd would step over the boundary without taking the option byte, which
        // would then be read as text. For five 16-bit characters with four bytes left in the
        // segment, two are read here; if the next segment starts with option byte 0, the other
        // three follow as single bytes.
        if (segment_ < segments_.size() && pos_ >= segments_[segment_].size()) {
            // The characters run on into the next CONTINUE record, which restates their width.
            ++segment_;
            pos_ = 0;
            if (segment_ >= segments_.size() || segments_[segment_].empty())
                throw Truncated{};
            sixteenBit = (static_cast<std::uint8_t>(segments_[segment_][pos_++]) & 0x01) != 0;
            --left_;
            continue;
        }
        if (segment_ >= segments_.size())
            throw Truncated{};
        const std::string_view data = segments_[segment_];
        const std::size_t width = sixteenBit ? 2 : 1;
        const std::size_t available = (data.size() - pos_) / width;
        if (available == 0)
            throw Truncated{}; // half a 16-bit character before the boundary
        const std::size_t take = std::min(count, available);
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.data() + pos_);
        if (sixteenBit) {
            for (std::size_t k = 0; k < take; ++k)
                out += static_cast<char16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
        } else {
            // Each byte is the low half of a code unit whose high half is zero.
            for (std::size_t k = 0; k < take; ++k)
                out += static_cast<char16_t>(bytes[k]);
        }
        pos_ += take * width;
        left_ -= take * width;
        count -= take;
    }
}

// The sizes of the runs and the phonetic block come before the characters, the blocks themselves
// after them. Both must be skipped, or the next string of a shared table would start in the wrong
// place: two runs take 8 bytes. Text is appended only after that, so a Truncated leaves out
// unchanged.
std::size_t BiffSegments::readUnicodeString(bool sixteenBitCount, std::string& out) {
    const std::size_t count = sixteenBitCount ? u16() : u8();
    const std::uint8_t flags = u8();
    const std::size_t runs = (flags & 0x08) ? u16() : 0;
    const std::size_t phonetic = (flags & 0x04) ? u32() : 0;
    // scratch_ is a member so that its capacity is reused from string to string.
    scratch_.clear();
    readChars(count, (flags & 0x01) != 0, scratch_);
    skip(4 * runs);
    skip(phonetic);
    workbook::appendUtf16AsUtf8(scratch_, out);
    return count;
}

} // namespace pairsheet::formats::xls
