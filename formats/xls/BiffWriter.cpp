/*
 * Appends little-endian fields to one growing buffer, then goes back to fill in what is known only
 * later: a record's length, or a 32-bit field at a given position.
 */
#include "formats/xls/BiffWriter.h"

namespace pairsheet::formats::xls {

void BiffWriter::beginRecord(std::uint16_t type) {
    recordStart_ = bytes_.size();
    u16(type);
    u16(0);
}

// Only one start position is kept, so records cannot nest. A length of 0x1234 is stored as 34 12.
void BiffWriter::endRecord() {
    const std::size_t length = recordLength();
    bytes_[recordStart_ + 2] = static_cast<char>(length & 0xFF);
    bytes_[recordStart_ + 3] = static_cast<char>(length >> 8);
}

void BiffWriter::record(std::uint16_t type, std::string_view data) {
    beginRecord(type);
    append(data);
    endRecord();
}

void BiffWriter::u16(std::uint16_t value) {
    bytes_ += static_cast<char>(value & 0xFF);
    bytes_ += static_cast<char>(value >> 8);
}

void BiffWriter::u32(std::uint32_t value) {
    u16(static_cast<std::uint16_t>(value & 0xFFFF));
    u16(static_cast<std::uint16_t>(value >> 16));
}

void BiffWriter::patchU32(std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k)
        bytes_[at + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

} // namespace pairsheet::formats::xls
