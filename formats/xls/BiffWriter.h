#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pairsheet::formats::xls {

// Builds BIFF records into a byte buffer: little-endian fields, record headers with their length
// filled in when the record is closed.
class BiffWriter {
public:
    // The most data one BIFF8 record may carry; longer data goes on in CONTINUE records.
    static constexpr std::size_t kMaxRecordData = 8224;

    std::string& bytes() { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

    // Opens a record; its length is patched by endRecord.
    void beginRecord(std::uint16_t type);
    void endRecord();
    // The data written since beginRecord.
    std::size_t recordLength() const { return bytes_.size() - recordStart_ - 4; }
    std::size_t recordStart() const { return recordStart_; }
    // A whole record with the given data.
    void record(std::uint16_t type, std::string_view data = {});

    void u8(std::uint8_t value) { bytes_ += static_cast<char>(value); }
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void patchU32(std::size_t at, std::uint32_t value);
    void append(std::string_view data) { bytes_ += data; }
    void clear() { bytes_.clear(); }

private:
    std::string bytes_;
    std::size_t recordStart_ = 0;
};

} // namespace pairsheet::formats::xls
