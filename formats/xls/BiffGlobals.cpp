/*
 * Turns the globals substream at the start of a workbook stream into the BiffGlobals that cell
 * reading needs. One GlobalsParser first walks the records from the BOF to the matching EOF,
 * filling globals_ and a list of every sheet in tab order, then picks the worksheets from that
 * list by looking briefly into their substreams. BIFF8 texts are decoded as they are met, while
 * BIFF5 texts wait until the EOF, when the code page is settled. readCellText later applies the
 * same version and decoder to the texts of cells.
 */
#include "formats/xls/BiffGlobals.h"

#include "formats/xls/BiffRecords.h"
#include "workbook/MessageText.h"
#include "workbook/Utf8.h"
#include "workbook/WorkbookError.h"

#include <algorithm>
#include <utility>

namespace pairsheet::formats::xls {

using workbook::WorkbookError;

namespace {

class GlobalsParser {
public:
    // Keeps only a reference, so the stream must outlive the parser.
    explicit GlobalsParser(const BiffRecordStream& stream) : stream_(stream) {}

    // Meant to run once per parser: it moves globals_ out at the end. The type test comes before
    // isDialogSheet, so substreams of other sheet types are not scanned.
    BiffGlobals read() {
        parseGlobals();
        for (std::size_t tab = 0; tab < entries_.size(); ++tab) {
            const BiffSheetEntry& entry = entries_[tab];
            if (entry.type != 0 || isDialogSheet(entry))
                continue;
            // activeTab_ counts every sheet, activeWorksheet only those kept, so the position is
            // taken just before the push. With a worksheet, a chart and a worksheet, and
            // activeTab_ 2, one worksheet is already held and activeWorksheet becomes 1. If the
            // selected tab is left out, it stays 0.
            if (tab == activeTab_)
                globals_.activeWorksheet = globals_.worksheets.size();
            globals_.worksheets.push_back(entry);
        }
        // globals_ is a member, so without std::move the whole string table would be copied.
        return std::move(globals_);
    }

private:
    std::string decode8(std::string_view bytes) const { return globals_.decoder.decode(bytes); }

    void parseGlobals() {
        std::size_t pos = 0;
        const BiffRecord bof = stream_.next(pos);
        if (bof.type != kBof || bof.data.size() < 4)
            notExcel();
        const std::uint16_t version = u16At(bof.data, 0);
        if (version == kBiff8)
            globals_.biff8 = true;
        else if (version == kBiff5)
            globals_.biff8 = false;
        else
            throw WorkbookError(
                "Die Datei \"" + stream_.displayName() +
                "\" ist in einem Excel-Format gespeichert, das nicht gelesen werden kann. "
                "Speichern Sie sie als Excel-97-2003-Arbeitsmappe (.xls) oder .xlsx.");
        if (u16At(bof.data, 2) != kBofGlobals)
            notExcel();

        // BIFF5 format codes as raw bytes with their ids. A CODEPAGE record is accepted at any
        // place before the EOF, so decoding on sight could use the wrong code page.
        std::vector<std::pair<std::uint16_t, std::string>> rawFormats;
        bool window1Seen = false;
        // Ends only at the EOF record or by an exception; a substream without an EOF finally makes
        // next() throw at the end of the stream.
        for (;;) {
            const BiffRecord record = stream_.next(pos);
            switch (record.type) {
            case kEof:
                for (auto& [id, raw] : rawFormats)
                    globals_.formats.addFormat(id, decode8(raw));
                // Must happen before read() copies entries into the worksheets, or those would
                // keep undecoded names.
                for (BiffSheetEntry& entry : entries_)
                    if (!globals_.biff8)
                        entry.name = decode8(entry.name);
                return;
            case kFilePass:
                throw WorkbookError(workbook::passwordProtectedMessage(stream_.displayName()));
            case kCodepage:
                stream_.need(record, 2);
                // BIFF8 strings are stored as UTF-16 code units, full or with the high byte
                // dropped, so the code page has no bearing on them.
                if (!globals_.biff8)
                    globals_.decoder = CodepageDecoder(u16At(record.data, 0));
                break;
            case kDateMode:
                stream_.need(record, 2);
                globals_.dateSystem = u16At(record.data, 0) == 1 ? workbook::DateSystem::Days1904
                                                                 : workbook::DateSystem::Days1900;
                break;
            case kWindow1:
                // A workbook can have several windows, each with its own selected tab; the first
                // one decides.
                if (!window1Seen) {
                    stream_.need(record, 12);
                    activeTab_ = u16At(record.data, 10);
                    window1Seen = true;
                }
                break;
            case kFormat:
                parseFormat(record, rawFormats);
                break;
            // Cells name an XF by its position among the XF records, so each one has to be passed
            // on, in file order.
            case kXf:
                stream_.need(record, 4);
                globals_.formats.addXf(u16At(record.data, 2));
                break;
            case kBoundSheet:
                parseBoundSheet(record);
                break;
            // parseSst also moves pos past the CONTINUE records it takes in, so the loop resumes
            // at the record after them.
            case kSst:
                if (globals_.biff8)
                    parseSst(record, pos);
                break;
            default:
                break;
            }
        }
    }

    [[noreturn]] void notExcel() const {
        throw WorkbookError("Die Datei \"" + stream_.displayName() +
                            "\" ist keine Excel-Arbeitsmappe.");
    }

    // Three bytes cover the id and the first byte of the string that follows. BIFF8 codes go
    // straight into the table, BIFF5 codes into rawFormats until the code page is known.
    void parseFormat(const BiffRecord& record,
                     std::vector<std::pair<std::uint16_t, std::string>>& rawFormats) {
        stream_.need(record, 3);
        const std::uint16_t id = u16At(record.data, 0);
        try {
            BiffSegments data({record.data.substr(2)});
            if (globals_.biff8) {
                std::string code;
                data.readUnicodeString(true, code);
                globals_.formats.addFormat(id, std::move(code));
            } else {
                const std::size_t length = data.u8();
                rawFormats.emplace_back(id, data.readBytes(length));
            }
        } catch (const BiffSegments::Truncated&) {
            stream_.corrupt("ein Zahlenformat ist unvollständig");
        }
    }

    // The seven bytes needed are the offset (0 to 3), a byte not read here, the type at 5 and the
    // name's length at 6. Sheets of every type are kept, because the selected tab is an index into
    // the complete list.
    void parseBoundSheet(const BiffRecord& record) {
        stream_.need(record, 7);
        BiffSheetEntry entry;
        entry.offset = u32At(record.data, 0);
        entry.type = static_cast<std::uint8_t>(record.data[5]);
        try {
            BiffSegments data({record.data.substr(6)});
            if (globals_.biff8) {
                data.readUnicodeString(false, entry.name);
            } else {
                // Still in the workbook's code page; parseGlobals decodes it at the EOF.
                const std::size_t length = data.u8();
                entry.name = data.readBytes(length);
            }
        } catch (const BiffSegments::Truncated&) {
            stream_.corrupt("der Name eines Tabellenblatts ist unvollständig");
        }
        entries_.push_back(std::move(entry));
    }

    // The strings the table holds, however many its counts announce: writers get those wrong
    // (a workbook announcing 7,668 strings and holding 892 opens in Excel). A string cut off at
    // the end of the data is not one of them; a cell that needs a string the table lacks is
    // refused where the cell is read.
    void parseSst(const BiffRecord& record, std::size_t& pos) {
        // Two 32-bit counts precede the strings. Only the second is read, and it merely sizes the
        // reservation.
        stream_.need(record, 8);
        const std::uint32_t announced = u32At(record.data, 4);
        BiffSegments data(
            stream_.withContinues(BiffRecord{record.type, record.data.substr(8)}, pos));
        std::vector<std::string>& sst = globals_.sst;
        // Every string takes at least three bytes, so the data bounds what the count may claim.
        sst.reserve(std::min<std::size_t>(announced, data.remaining() / 3));
        // Cells refer to a string by its index, so strings are appended in file order without
        // gaps, empty ones included. Stopping at a cut-off string leaves the earlier indexes
        // valid.
        while (data.remaining() > 0) {
            std::string text;
            try {
                data.readUnicodeString(true, text);
            } catch (const BiffSegments::Truncated&) {
                break; // the data ends inside this string, which is therefore not held
            }
            sst.push_back(std::move(text));
        }
    }

    // Whether a worksheet-typed substream is a dialog sheet, told by its WSBOOL record. Only the
    // records before the sheet's dimensions are looked at, so finding the worksheets does not read
    // their cells; a substream too damaged to tell is taken as a worksheet, whose reading then
    // reports the damage.
    bool isDialogSheet(const BiffSheetEntry& entry) const {
        // Walks the raw bytes instead of calling next(), which would throw on damage and report
        // progress for a mere look ahead.
        const std::string_view stream = stream_.bytes();
        std::size_t pos = entry.offset;
        // Becomes 0 at the sheet's own BOF and higher inside embedded substreams such as charts,
        // whose records must not be mistaken for the sheet's. An EOF met at 0 is therefore the
        // sheet's own.
        int nesting = -1;
        while (pos < stream.size() && stream.size() - pos >= 4) {
            const std::uint16_t type = u16At(stream, pos);
            const std::size_t length = u16At(stream, pos + 2);
            if (stream.size() - pos - 4 < length)
                return false;
            const std::string_view data = stream.substr(pos + 4, length);
            pos += 4 + length;
            if (type == kBof) {
                ++nesting;
            } else if (type == kEof) {
                if (nesting-- == 0)
                    return false;
            } else if (nesting == 0) {
                if (type == kDimensions)
                    return false;
                if (type == kWsBool && !data.empty() && (data[0] & 0x10))
                    return true;
            }
        }
        return false;
    }

    const BiffRecordStream& stream_;
    BiffGlobals globals_;
    std::uint16_t activeTab_ = 0;
    std::vector<BiffSheetEntry> entries_;
};

} // namespace

// In BIFF5 the stored length counts bytes of the code page, so the length in UTF-16 code units is
// measured on the decoded text. BIFF8 already stores it in those units.
std::size_t BiffGlobals::readCellText(BiffSegments& data, std::string& text) const {
    if (biff8)
        return data.readUnicodeString(true, text);
    text = decoder.decode(data.readBytes(data.u16()));
    return workbook::utf16Length(text);
}

BiffGlobals readBiffGlobals(const BiffRecordStream& stream) {
    return GlobalsParser(stream).read();
}

} // namespace pairsheet::formats::xls
