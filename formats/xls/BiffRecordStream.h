#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pairsheet::formats::xls {

// Little-endian fields at a byte offset; the caller has checked that they are inside the data.
std::uint16_t u16At(std::string_view data, std::size_t at);
std::uint32_t u32At(std::string_view data, std::size_t at);
double f64At(std::string_view data, std::size_t at);

// One record of a workbook stream: its type and its data, which points into the stream.
struct BiffRecord {
    std::uint16_t type = 0;
    std::string_view data;
};

// The workbook stream of an .xls file as a sequence of records, every read checked against its
// end, with the messages that name the file for a damaged one and the memory budget of the cells
// read from it. The stream's bytes must outlive this object.
class BiffRecordStream {
public:
    BiffRecordStream(std::string_view stream, std::string displayName)
        : stream_(stream), displayName_(std::move(displayName)) {}

    std::string_view bytes() const { return stream_; }
    const std::string& displayName() const { return displayName_; }

    // The record at pos, moving pos past it; reports the bytes read so far. Throws WorkbookError
    // when the record does not fit into the stream.
    BiffRecord next(std::size_t& pos) const;
    // The data of a record and of the CONTINUE records that follow it at pos.
    std::vector<std::string_view> withContinues(const BiffRecord& first, std::size_t& pos) const;
    // Throws WorkbookError when the record's data is shorter than size.
    void need(const BiffRecord& record, std::size_t size) const;

    // Throw WorkbookError saying that the file (or a sheet of it) is damaged, with the detail.
    [[noreturn]] void corrupt(const std::string& detail) const;
    [[noreturn]] void corruptIn(const std::string& sheet, const std::string& detail) const;

    // Counts what the cells read from this stream will occupy in memory. A few bytes of file can
    // ask for a row far down or repeat a long shared text in many cells, so the total is capped:
    // throws WorkbookError beyond it.
    void chargeMemory(std::size_t bytes);

private:
    std::string_view stream_;
    std::string displayName_;
    std::size_t memoryUsed_ = 0;
};

} // namespace pairsheet::formats::xls
