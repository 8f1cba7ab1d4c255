/*
 * Writes the string table straight into the output while texts are being added, so only the index
 * map and the bucket marks are kept in memory. The constructor opens the SST record, add appends
 * new texts to it, and finish closes it, fills in the counts and writes EXTSST. Nothing else may
 * write to the same BiffWriter between construction and finish, because the table's record stays
 * open all that time.
 */
#include "formats/xls/SstWriter.h"

#include "formats/xls/BiffRecords.h"

#include <algorithm>

namespace pairsheet::formats::xls {

namespace {

// Bucket sizes in finish are multiples of this, so the marks needed for any of them have already
// been collected.
constexpr std::size_t kMarkEvery = 8;
constexpr std::size_t kMaxBuckets = 128;

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool fitsInOneByte(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
}

} // namespace

// sstStart_ is taken before the record opens and so points at its header. The two zeros hold the
// place of the total and distinct counts, which finish patches at offsets 4 and 8.
SstWriter::SstWriter(BiffWriter& out) : out_(out), sstStart_(out.size()) {
    out_.beginRecord(kSst);
    out_.u32(0);
    out_.u32(0);
}

std::uint32_t SstWriter::add(std::string_view utf8, const std::u16string& utf16) {
    if (const auto found = indices_.find(utf8); found != indices_.end())
        return found->second;
    const auto index = static_cast<std::uint32_t>(indices_.size());
    // Entered before writeText runs, which takes the size of the map minus one as the index of the
    // text it writes.
    indices_.emplace(std::string(utf8), index);
    writeText(utf16);
    return index;
}

std::optional<std::uint32_t> SstWriter::indexOf(std::string_view utf8) const {
    const auto found = indices_.find(utf8);
    if (found == indices_.end())
        return std::nullopt;
    return found->second;
}

void SstWriter::startContinue() {
    out_.endRecord();
    out_.beginRecord(kContinue);
}

void SstWriter::writeText(const std::u16string& text) {
    const bool wide = !fitsInOneByte(text);
    const std::size_t width = wide ? 2 : 1;
    // The character count and option byte stay with the first character.
    if (out_.recordLength() + 3 + (text.empty() ? 0 : width) > BiffWriter::kMaxRecordData)
        startContinue();
    // Comes after the possible startContinue, so that the mark names the record the text really
    // starts in. Texts 0, 8, 16 and so on are marked.
    if ((indices_.size() - 1) % kMarkEvery == 0)
        marks_.emplace_back(static_cast<std::uint32_t>(out_.size()),
                            static_cast<std::uint16_t>(out_.size() - out_.recordStart()));
    out_.u16(static_cast<std::uint16_t>(text.size()));
    out_.u8(wide ? 0x01 : 0x00);
    std::size_t done = 0;
    while (done < text.size()) {
        // Counted in characters: with 8,221 bytes used, 3 are left, which is room for one wide
        // character or three narrow ones.
        const std::size_t room = (BiffWriter::kMaxRecordData - out_.recordLength()) / width;
        // A surrogate pair stays in one record: readers decode each record's characters on their
        // own.
        if (room == 0 || (room == 1 && isHighSurrogate(text[done]) && done + 1 < text.size())) {
            startContinue();
            out_.u8(wide ? 0x01 : 0x00);
            continue;
        }
        std::size_t take = std::min(room, text.size() - done);
        // Gives a high surrogate back to the next record. take cannot drop to 0 here, because a
        // room of 1 with such a character was handled above.
        if (take < text.size() - done && isHighSurrogate(text[done + take - 1]))
            --take;
        for (std::size_t k = done; k < done + take; ++k) {
            if (wide)
                out_.u16(text[k]);
            else
                out_.u8(static_cast<std::uint8_t>(text[k]));
        }
        done += take;
    }
}

void SstWriter::finish(std::uint32_t totalReferences) {
    out_.endRecord();
    out_.patchU32(sstStart_ + 4, totalReferences);
    out_.patchU32(sstStart_ + 8, static_cast<std::uint32_t>(indices_.size()));

    // EXTSST points at every n-th text, n chosen so that there are at most 128 buckets
    // (more only when the 16-bit bucket size runs out; the record still holds them).
    std::size_t perBucket = kMarkEvery;
    // 1,024 texts fit 128 buckets of 8. With 1,025 there would be 129, so the size grows to 16 and
    // 65 buckets remain; the loop below then uses every second mark.
    while ((indices_.size() + perBucket - 1) / perBucket > kMaxBuckets &&
           perBucket + kMarkEvery <= 0xFFFF)
        perBucket += kMarkEvery;
    out_.beginRecord(kExtSst);
    out_.u16(static_cast<std::uint16_t>(perBucket));
    for (std::size_t m = 0; m < marks_.size(); m += perBucket / kMarkEvery) {
        out_.u32(marks_[m].first);
        out_.u16(marks_[m].second);
        out_.u16(0);
    }
    out_.endRecord();
}

} // namespace pairsheet::formats::xls
