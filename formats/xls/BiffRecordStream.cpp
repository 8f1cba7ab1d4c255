/*
 * Splits a workbook stream into records and decodes their little-endian fields. Callers own the
 * position: next() checks a record's header and data against the end before moving it, and
 * withContinues builds on next() to gather a record's continuation. need() guards the unchecked
 * field readers, and failures end in a WorkbookError carrying the display name.
 */
#include "formats/xls/BiffRecordStream.h"

#include "formats/xls/BiffRecords.h"
#include "workbook/MessageText.h"
#include "workbook/ReadProgress.h"
#include "workbook/WorkbookError.h"

#include <algorithm>
#include <cstring>

namespace pairsheet::formats::xls {

using workbook::WorkbookError;

namespace {

// What the cells of one file may occupy in memory: at least 1 GiB, more for large files, whose
// cells legitimately take some ten times their size in the file.
constexpr std::size_t kMinMemoryBudget = std::size_t{1} << 30;
// The floor of 1 GiB holds up to a stream of 64 MiB; one of 100 MiB may use 1600 MiB.
constexpr std::size_t kMemoryPerStreamByte = 16;

} // namespace

// The casts to unsigned char keep bytes from 0x80 up from being sign-extended into the other half.
// Bytes 34 12 give 0x1234.
std::uint16_t u16At(std::string_view data, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]) |
                                      (static_cast<unsigned char>(data[at + 1]) << 8));
}

std::uint32_t u32At(std::string_view data, std::size_t at) {
    return u16At(data, at) | (static_cast<std::uint32_t>(u16At(data, at + 2)) << 16);
}

double f64At(std::string_view data, std::size_t at) {
    std::uint64_t bits = u32At(data, at) | (static_cast<std::uint64_t>(u32At(data, at + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// pos must not lie beyond the stream's end, or the unsigned subtraction wraps around. On failure
// pos stays where it was.
BiffRecord BiffRecordStream::next(std::size_t& pos) const {
    workbook::reportBytesRead(pos, stream_.size());
    if (stream_.size() - pos < 4)
        corrupt("die Arbeitsmappe endet mitten in einem Datensatz");
    BiffRecord record;
    record.type = u16At(stream_, pos);
    const std::size_t length = u16At(stream_, pos + 2);
    if (stream_.size() - pos - 4 < length)
        corrupt("ein Datensatz reicht über das Ende der Arbeitsmappe hinaus");
    record.data = stream_.substr(pos + 4, length);
    pos += 4 + length;
    return record;
}

// Expects pos just behind the first record and leaves it at the first record of another type. The
// pieces stay separate because text treats their boundaries specially.
std::vector<std::string_view> BiffRecordStream::withContinues(const BiffRecord& first,
                                                              std::size_t& pos) const {
    std::vector<std::string_view> segments{first.data};
    while (stream_.size() - pos >= 4 && u16At(stream_, pos) == kContinue)
        segments.push_back(next(pos).data);
    return segments;
}

void BiffRecordStream::need(const BiffRecord& record, std::size_t size) const {
    if (record.data.size() < size)
        corrupt("ein Datensatz (Typ " + std::to_string(record.type) + ") ist zu kurz");
}

void BiffRecordStream::corrupt(const std::string& detail) const {
    throw WorkbookError("Die Datei \"" + displayName_ + "\" ist beschädigt: " + detail + ".");
}

void BiffRecordStream::corruptIn(const std::string& sheet, const std::string& detail) const {
    corrupt("Tabellenblatt \"" + sheet + "\": " + detail);
}

// The total only grows and covers all sheets read through this object, so the budget is for the
// file as a whole.
void BiffRecordStream::chargeMemory(std::size_t bytes) {
    memoryUsed_ += bytes;
    if (memoryUsed_ > std::max(kMinMemoryBudget, kMemoryPerStreamByte * stream_.size()))
        throw WorkbookError(workbook::tooLargeForMemoryMessage(displayName_));
}

} // namespace pairsheet::formats::xls
