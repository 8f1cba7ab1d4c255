#include "XlsReader.h"

#include "BiffSegments.h"
#include "CellError.h"
#include "CodepageDecoder.h"
#include "GsfFileInput.h"
#include "GsfSupport.h"
#include "MessageText.h"
#include "NumberFormatTable.h"
#include "Ole2DirectoryCheck.h"
#include "ReadProgress.h"
#include "Utf16.h"
#include "Utf8.h"
#include "WorkbookError.h"
#include "WorkbookFile.h"

#include <gsf/gsf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_set>

namespace pairsheet::format_xls {

using workbook::cellName;
using workbook::CellValue;
using workbook::Sheet;
using workbook::utf16Length;
using workbook::Workbook;
using workbook::WorkbookError;

namespace {

// Record types this reader acts on (the rest are formatting, printing and view settings).
enum RecordType : std::uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kCodepage = 0x0042,
    kWsBool = 0x0081,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kMulBlank = 0x00BE,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kDimensions = 0x0200,
    kBlank = 0x0201,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};

constexpr std::uint16_t kBofGlobals = 0x0005;
constexpr std::uint16_t kBofWorksheet = 0x0010;
constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kBiff5 = 0x0500;
// The grid of the format itself.
constexpr std::uint32_t kBiffRows = 65536;
constexpr std::uint32_t kBiffColumns = 256;
// What the cells of one file may occupy in memory: at least 1 GiB, more for large files, whose
// cells legitimately take some ten times their size in the file.
constexpr std::size_t kMinMemoryBudget = std::size_t{1} << 30;
constexpr std::size_t kMemoryPerStreamByte = 16;

std::uint16_t u16At(std::string_view d, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) |
                                      (static_cast<unsigned char>(d[at + 1]) << 8));
}

std::uint32_t u32At(std::string_view d, std::size_t at) {
    return u16At(d, at) | (static_cast<std::uint32_t>(u16At(d, at + 2)) << 16);
}

double f64At(std::string_view d, std::size_t at) {
    std::uint64_t bits = u32At(d, at) | (static_cast<std::uint64_t>(u32At(d, at + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double rkValue(std::uint32_t rk) {
    double value;
    if (rk & 0x02) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100.0 : value;
}

struct Record {
    std::uint16_t type = 0;
    std::string_view data;
};

struct SheetEntry {
    std::uint32_t offset = 0;
    std::uint8_t type = 0;
    std::string name;
};

// Parses the workbook stream: the globals substream first, then each worksheet's substream at the
// offset its BOUNDSHEET record gives.
class BiffParser {
public:
    BiffParser(std::string_view stream, const std::string& displayName)
        : stream_(stream), displayName_(displayName) {}

    // Reads the globals and finds the worksheets. Chart and macro sheets are left out by their
    // BOUNDSHEET type; a dialog sheet shares the worksheets' type and shows itself only in its
    // substream, by a flag among the records before the sheet's dimensions.
    void open() {
        parseGlobals();
        for (std::size_t tab = 0; tab < entries_.size(); ++tab) {
            const SheetEntry& entry = entries_[tab];
            if (entry.type != 0 || isDialogSheet(entry))
                continue;
            if (tab == activeTab_)
                activeWorksheet_ = worksheets_.size();
            worksheets_.push_back(entry);
        }
    }

    const std::vector<SheetEntry>& worksheets() const { return worksheets_; }
    std::size_t activeWorksheet() const { return activeWorksheet_; }

    // The cells of one worksheet; a dialog sheet that gave itself away only among its cells is
    // an empty sheet.
    Sheet readWorksheet(std::size_t index) {
        const SheetEntry& entry = worksheets_.at(index);
        std::optional<Sheet> sheet = parseSheet(entry);
        if (!sheet) {
            sheet.emplace();
            sheet->name = entry.name;
        }
        return std::move(*sheet);
    }

private:
    [[noreturn]] void corrupt(const std::string& detail) const {
        throw WorkbookError("Die Datei \"" + displayName_ + "\" ist beschädigt: " + detail + ".");
    }

    [[noreturn]] void corruptIn(const std::string& sheet, const std::string& detail) const {
        corrupt("Tabellenblatt \"" + sheet + "\": " + detail);
    }

    Record nextRecord(std::size_t& pos) const {
        workbook::reportBytesRead(pos, stream_.size());
        if (stream_.size() - pos < 4)
            corrupt("die Arbeitsmappe endet mitten in einem Datensatz");
        Record record;
        record.type = u16At(stream_, pos);
        const std::size_t length = u16At(stream_, pos + 2);
        if (stream_.size() - pos - 4 < length)
            corrupt("ein Datensatz reicht über das Ende der Arbeitsmappe hinaus");
        record.data = stream_.substr(pos + 4, length);
        pos += 4 + length;
        return record;
    }

    // The data of the record at pos and of the CONTINUE records that follow it.
    std::vector<std::string_view> withContinues(const Record& first, std::size_t& pos) const {
        std::vector<std::string_view> segments{first.data};
        while (stream_.size() - pos >= 4 && u16At(stream_, pos) == kContinue)
            segments.push_back(nextRecord(pos).data);
        return segments;
    }

    void need(const Record& record, std::size_t size) const {
        if (record.data.size() < size)
            corrupt("ein Datensatz (Typ " + std::to_string(record.type) + ") ist zu kurz");
    }

    std::string decode8(std::string_view bytes) const { return decoder_.decode(bytes); }

    void parseGlobals() {
        std::size_t pos = 0;
        const Record bof = nextRecord(pos);
        if (bof.type != kBof || bof.data.size() < 4)
            notExcel();
        const std::uint16_t version = u16At(bof.data, 0);
        if (version == kBiff8)
            biff8_ = true;
        else if (version == kBiff5)
            biff8_ = false;
        else
            throw WorkbookError(
                "Die Datei \"" + displayName_ +
                "\" ist in einem Excel-Format gespeichert, das nicht gelesen werden kann. "
                "Speichern Sie sie als Excel-97-2003-Arbeitsmappe (.xls) oder .xlsx.");
        if (u16At(bof.data, 2) != kBofGlobals)
            notExcel();

        std::vector<std::pair<std::uint16_t, std::string>> rawFormats;
        std::uint16_t codepage = 1252;
        bool window1Seen = false;
        for (;;) {
            const Record record = nextRecord(pos);
            switch (record.type) {
            case kEof:
                for (auto& [id, raw] : rawFormats)
                    formats_.addFormat(id, decode8(raw));
                for (SheetEntry& entry : entries_)
                    if (!biff8_)
                        entry.name = decode8(entry.name);
                return;
            case kFilePass:
                throw WorkbookError(workbook::passwordProtectedMessage(displayName_));
            case kCodepage:
                need(record, 2);
                codepage = u16At(record.data, 0);
                if (!biff8_)
                    decoder_ = CodepageDecoder(codepage);
                break;
            case kDateMode:
                need(record, 2);
                dateSystem_ = u16At(record.data, 0) == 1 ? workbook::DateSystem::Days1904
                                                         : workbook::DateSystem::Days1900;
                break;
            case kWindow1:
                if (!window1Seen) {
                    need(record, 12);
                    activeTab_ = u16At(record.data, 10);
                    window1Seen = true;
                }
                break;
            case kFormat:
                parseFormat(record, rawFormats);
                break;
            case kXf:
                need(record, 4);
                formats_.addXf(u16At(record.data, 2));
                break;
            case kBoundSheet:
                parseBoundSheet(record);
                break;
            case kSst:
                if (biff8_)
                    parseSst(record, pos);
                break;
            default:
                break;
            }
        }
    }

    [[noreturn]] void notExcel() const {
        throw WorkbookError("Die Datei \"" + displayName_ + "\" ist keine Excel-Arbeitsmappe.");
    }

    void parseFormat(const Record& record,
                     std::vector<std::pair<std::uint16_t, std::string>>& rawFormats) {
        need(record, 3);
        const std::uint16_t id = u16At(record.data, 0);
        try {
            BiffSegments data({record.data.substr(2)});
            if (biff8_) {
                std::string code;
                data.readUnicodeString(true, code);
                formats_.addFormat(id, std::move(code));
            } else {
                const std::size_t length = data.u8();
                rawFormats.emplace_back(id, data.readBytes(length));
            }
        } catch (const BiffSegments::Truncated&) {
            corrupt("ein Zahlenformat ist unvollständig");
        }
    }

    void parseBoundSheet(const Record& record) {
        need(record, 7);
        SheetEntry entry;
        entry.offset = u32At(record.data, 0);
        entry.type = static_cast<std::uint8_t>(record.data[5]);
        try {
            BiffSegments data({record.data.substr(6)});
            if (biff8_) {
                data.readUnicodeString(false, entry.name);
            } else {
                const std::size_t length = data.u8();
                entry.name = data.readBytes(length);
            }
        } catch (const BiffSegments::Truncated&) {
            corrupt("der Name eines Tabellenblatts ist unvollständig");
        }
        entries_.push_back(std::move(entry));
    }

    void parseSst(const Record& record, std::size_t& pos) {
        need(record, 8);
        const std::uint32_t unique = u32At(record.data, 4);
        BiffSegments data(withContinues(Record{record.type, record.data.substr(8)}, pos));
        // Every string takes at least three bytes, so the data bounds what the count may claim.
        sst_.reserve(std::min<std::size_t>(unique, data.remaining() / 3));
        try {
            for (std::uint32_t i = 0; i < unique; ++i) {
                std::string text;
                data.readUnicodeString(true, text);
                sst_.push_back(std::move(text));
            }
        } catch (const BiffSegments::Truncated&) {
            corrupt("die Tabelle der Zeichenketten ist unvollständig (" +
                    std::to_string(sst_.size()) + " von " + std::to_string(unique) + " Einträgen)");
        }
    }

    // Whether a worksheet-typed substream is a dialog sheet, told by its WSBOOL record. Only the
    // records before the sheet's dimensions are looked at, so finding the worksheets does not read
    // their cells; a substream too damaged to tell is taken as a worksheet, whose reading then
    // reports the damage.
    bool isDialogSheet(const SheetEntry& entry) const {
        std::size_t pos = entry.offset;
        int nesting = -1;
        while (pos < stream_.size() && stream_.size() - pos >= 4) {
            const std::uint16_t type = u16At(stream_, pos);
            const std::size_t length = u16At(stream_, pos + 2);
            if (stream_.size() - pos - 4 < length)
                return false;
            const std::string_view data = stream_.substr(pos + 4, length);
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

    // Reads one worksheet substream up to its EOF; nothing for chart, macro and dialog sheets.
    std::optional<Sheet> parseSheet(const SheetEntry& entry) {
        if (entry.offset >= stream_.size())
            corruptIn(entry.name, "die Daten des Blatts fehlen");
        std::size_t pos = entry.offset;
        const Record bof = nextRecord(pos);
        if (bof.type != kBof || bof.data.size() < 4)
            corruptIn(entry.name, "die Daten des Blatts fehlen");
        bool worksheet = u16At(bof.data, 2) == kBofWorksheet;

        Sheet sheet;
        sheet.name = entry.name;
        SheetBuilder builder{*this, sheet, std::nullopt, 0};
        int nesting = 0;
        for (;;) {
            const Record record = nextRecord(pos);
            if (record.type == kBof) {
                // An embedded chart: its own substream inside the sheet's.
                ++nesting;
                continue;
            }
            if (record.type == kEof) {
                if (nesting == 0)
                    break;
                --nesting;
                continue;
            }
            if (nesting > 0 || !worksheet)
                continue;
            if (record.type == kWsBool && record.data.size() >= 1 && (record.data[0] & 0x10))
                worksheet = false; // a dialog sheet
            else
                builder.take(record, pos);
        }
        if (!worksheet)
            return std::nullopt;
        return sheet;
    }

    // Counts what the cells of all sheets will occupy in memory. A few bytes of file can ask for a
    // row far down or repeat a long shared text in many cells, so the total is capped.
    void chargeMemory(std::size_t bytes) {
        memoryUsed_ += bytes;
        if (memoryUsed_ > std::max(kMinMemoryBudget, kMemoryPerStreamByte * stream_.size()))
            throw WorkbookError("Die Datei \"" + displayName_ +
                                "\" ist zu groß für den verfügbaren Arbeitsspeicher.");
    }

    // Turns the cell records of one worksheet into cells.
    struct SheetBuilder {
        BiffParser& parser;
        Sheet& sheet;
        // A formula whose text result follows in a STRING record.
        std::optional<std::pair<std::uint32_t, std::uint32_t>> pendingText;
        // The rows the sheet holds storage for: every row up to the last one with a value.
        std::uint32_t rowsAllocated = 0;

        void take(const Record& record, std::size_t& pos) {
            switch (record.type) {
            case kNumber:
                parser.need(record, 14);
                setNumber(record.data, f64At(record.data, 6));
                break;
            case kRk:
                parser.need(record, 10);
                setNumber(record.data, rkValue(u32At(record.data, 6)));
                break;
            case kMulRk:
                takeMulRk(record);
                break;
            case kLabelSst:
                takeLabelSst(record);
                break;
            case kLabel:
            case kRString:
                takeLabel(record);
                break;
            case kBoolErr:
                takeBoolErr(record);
                break;
            case kFormula:
                takeFormula(record);
                break;
            case kString:
                takeString(record, pos);
                break;
            case kBlank:
                parser.need(record, 6);
                markUsed(u16At(record.data, 0), u16At(record.data, 2));
                break;
            case kMulBlank:
                takeMulBlank(record);
                break;
            default:
                break;
            }
        }

        // Row and column from 1, checked against the grid of the format.
        std::pair<std::uint32_t, std::uint32_t> address(std::uint16_t row,
                                                        std::uint16_t column) const {
            if (column >= kBiffColumns)
                parser.corruptIn(sheet.name, "eine Zelle liegt außerhalb der 256 Spalten (Spalte " +
                                                 std::to_string(column + 1) + ")");
            static_assert(kBiffRows == 65536, "every 16-bit row index is inside the grid");
            return {std::uint32_t{row} + 1, std::uint32_t{column} + 1};
        }

        void set(std::uint16_t row, std::uint16_t column, CellValue value) {
            const auto [r, c] = address(row, column);
            pendingText.reset();
            const std::size_t newRows = r > rowsAllocated ? r - rowsAllocated : 0;
            parser.chargeMemory(newRows * Sheet::kRowBytes + Sheet::kCellBytes + value.text.size());
            rowsAllocated += newRows;
            sheet.setCell(r, c, std::move(value));
        }

        void markUsed(std::uint16_t row, std::uint16_t column) {
            const auto [r, c] = address(row, column);
            sheet.markUsed(r, c);
        }

        // Infinities and NaNs are no numbers a cell can hold; the other formats cannot even
        // store them.
        CellValue numberValue(std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                              double value) {
            if (!std::isfinite(value))
                parser.corruptIn(sheet.name, "die Zelle " + cellName(row + 1u, column + 1u) +
                                                 " enthält einen ungültigen Zahlenwert");
            return workbook::numberCell(value, parser.formats_.kindOfXf(xf), parser.dateSystem_);
        }

        void setNumber(std::string_view d, double value) {
            set(u16At(d, 0), u16At(d, 2),
                numberValue(u16At(d, 0), u16At(d, 2), u16At(d, 4), value));
        }

        void setText(std::uint16_t row, std::uint16_t column, std::string text,
                     std::size_t length) {
            if (length > workbook::kMaxCellTextLength)
                parser.corruptIn(sheet.name, "die Zelle " + cellName(row + 1u, column + 1u) +
                                                 " enthält einen Text mit mehr als 32.767 Zeichen");
            set(row, column, CellValue::makeText(std::move(text)));
        }

        void takeMulRk(const Record& record) {
            parser.need(record, 6);
            const std::string_view d = record.data;
            const std::uint16_t row = u16At(d, 0);
            const std::uint16_t first = u16At(d, 2);
            const std::size_t count = (d.size() - 6) / 6;
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t at = 4 + 6 * k;
                const std::size_t column = first + k;
                if (column > 0xFFFF)
                    break;
                set(row, static_cast<std::uint16_t>(column),
                    numberValue(row, static_cast<std::uint16_t>(column), u16At(d, at),
                                rkValue(u32At(d, at + 2))));
            }
        }

        void takeMulBlank(const Record& record) {
            parser.need(record, 6);
            const std::string_view d = record.data;
            const std::uint16_t row = u16At(d, 0);
            const std::uint16_t first = u16At(d, 2);
            const std::size_t count = (d.size() - 6) / 2;
            if (count > 0 && first + count - 1 <= 0xFFFF)
                markUsed(row, static_cast<std::uint16_t>(first + count - 1));
            if (count > 0)
                markUsed(row, first);
        }

        void takeLabelSst(const Record& record) {
            parser.need(record, 10);
            const std::uint32_t index = u32At(record.data, 6);
            if (index >= parser.sst_.size())
                parser.corruptIn(sheet.name, "die Zelle " +
                                                 cellName(u16At(record.data, 0) + 1u,
                                                          u16At(record.data, 2) + 1u) +
                                                 " verweist auf eine fehlende Zeichenkette");
            const std::string& text = parser.sst_[index];
            const std::size_t length =
                text.size() > workbook::kMaxCellTextLength ? utf16Length(text) : text.size();
            setText(u16At(record.data, 0), u16At(record.data, 2), text, length);
        }

        void takeLabel(const Record& record) {
            parser.need(record, 8);
            std::string text;
            std::size_t length = 0;
            try {
                BiffSegments data({record.data.substr(6)});
                if (parser.biff8_) {
                    length = data.readUnicodeString(true, text);
                } else {
                    text = parser.decode8(data.readBytes(data.u16()));
                    length = utf16Length(text);
                }
            } catch (const BiffSegments::Truncated&) {
                parser.corruptIn(sheet.name, "der Text einer Zelle ist unvollständig");
            }
            setText(u16At(record.data, 0), u16At(record.data, 2), std::move(text), length);
        }

        void takeBoolErr(const Record& record) {
            parser.need(record, 8);
            const std::string_view d = record.data;
            const auto value = static_cast<std::uint8_t>(d[6]);
            if (d[7] == 0) {
                set(u16At(d, 0), u16At(d, 2), CellValue::makeBoolean(value != 0));
                return;
            }
            const auto code = workbook::errorCodeNumbered(value);
            if (!code)
                parser.corruptIn(sheet.name, "unbekannter Fehlerwert in Zelle " +
                                                 cellName(u16At(d, 0) + 1u, u16At(d, 2) + 1u));
            set(u16At(d, 0), u16At(d, 2), CellValue::makeError(*code));
        }

        void takeFormula(const Record& record) {
            parser.need(record, 14);
            const std::string_view d = record.data;
            const std::uint16_t row = u16At(d, 0);
            const std::uint16_t column = u16At(d, 2);
            if (u16At(d, 12) != 0xFFFF) {
                setNumber(d, f64At(d, 6));
                return;
            }
            switch (static_cast<std::uint8_t>(d[6])) {
            case 0:
                // The text arrives in the next STRING record; until then the cell is an empty text.
                set(row, column, CellValue::makeText({}));
                pendingText.emplace(row, column);
                break;
            case 1:
                set(row, column, CellValue::makeBoolean(d[8] != 0));
                break;
            case 2: {
                const auto code = workbook::errorCodeNumbered(static_cast<std::uint8_t>(d[8]));
                if (!code)
                    parser.corruptIn(sheet.name, "unbekannter Fehlerwert in Zelle " +
                                                     cellName(row + 1u, column + 1u));
                set(row, column, CellValue::makeError(*code));
                break;
            }
            case 3:
                set(row, column, CellValue::makeText({}));
                break;
            default:
                parser.corruptIn(sheet.name, "unbekanntes Formelergebnis in Zelle " +
                                                 cellName(row + 1u, column + 1u));
            }
        }

        void takeString(const Record& record, std::size_t& pos) {
            const auto segments = parser.withContinues(record, pos);
            if (!pendingText)
                return;
            const auto [row, column] = *pendingText;
            std::string text;
            std::size_t length = 0;
            try {
                BiffSegments data(segments);
                if (parser.biff8_) {
                    length = data.readUnicodeString(true, text);
                } else {
                    text = parser.decode8(data.readBytes(data.u16()));
                    length = utf16Length(text);
                }
            } catch (const BiffSegments::Truncated&) {
                parser.corruptIn(sheet.name, "das Ergebnis der Formel in Zelle " +
                                                 cellName(row + 1u, column + 1u) +
                                                 " ist unvollständig");
            }
            setText(static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(column),
                    std::move(text), length);
        }
    };

    std::string_view stream_;
    std::string displayName_;
    bool biff8_ = true;
    workbook::DateSystem dateSystem_ = workbook::DateSystem::Days1900;
    std::uint16_t activeTab_ = 0;
    CodepageDecoder decoder_;
    NumberFormatTable formats_;
    std::vector<std::string> sst_;
    std::vector<SheetEntry> entries_;
    std::vector<SheetEntry> worksheets_;
    std::size_t activeWorksheet_ = 0;
    std::size_t memoryUsed_ = 0;
};

// An .xls file held open: its workbook stream stays in memory, with the globals read, and each
// worksheet's substream is parsed when its cells are asked for.
class XlsFile : public workbook::WorkbookFile {
public:
    XlsFile(std::string stream, const std::string& displayName)
        : WorkbookFile(displayName), stream_(std::move(stream)), parser_(stream_, displayName) {
        parser_.open();
        std::vector<std::string> names;
        for (const SheetEntry& entry : parser_.worksheets())
            names.push_back(entry.name);
        setSheets(std::move(names), parser_.activeWorksheet());
    }

protected:
    Sheet parseSheet(std::size_t index) override { return parser_.readWorksheet(index); }

private:
    std::string stream_;
    BiffParser parser_; // reads stream_
};

using format_package::GErrorPtr;
using format_package::GsfPtr;
using format_package::initGsf;

bool startsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

// Explains why a file without an OLE2 container cannot be read.
[[noreturn]] void refuseNonOle(GsfInput* input, const std::string& name) {
    const gsf_off_t size = gsf_input_size(input);
    if (size == 0)
        throw WorkbookError("Die Datei \"" + name + "\" ist leer.");
    std::string head(static_cast<std::size_t>(std::min<gsf_off_t>(size, 8)), '\0');
    const bool gotHead =
        gsf_input_seek(input, 0, G_SEEK_SET) == FALSE &&
        gsf_input_read(input, head.size(), reinterpret_cast<guint8*>(head.data())) != nullptr;
    if (gotHead) {
        // Excel 2.x to 4.0 wrote bare BIFF streams without a container.
        if (startsWith(head, std::string_view("\x09\x00", 2)) ||
            startsWith(head, std::string_view("\x09\x02", 2)) ||
            startsWith(head, std::string_view("\x09\x04", 2)))
            throw WorkbookError(
                "Die Datei \"" + name +
                "\" ist in einem Excel-Format vor Excel 5.0 gespeichert, das nicht gelesen werden "
                "kann. Speichern Sie sie als Excel-97-2003-Arbeitsmappe (.xls) oder .xlsx.");
        if (startsWith(head, std::string_view("\xD0\xCF\x11\xE0", 4)))
            throw WorkbookError("Die Datei \"" + name +
                                "\" ist beschädigt: der Dateicontainer ist unlesbar.");
    }
    throw WorkbookError("Die Datei \"" + name + "\" ist keine Excel-Arbeitsmappe.");
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::unique_ptr<workbook::WorkbookFile> readFromInput(GsfInput* input, const std::string& name) {
    checkOle2DirectoryDepth(input, name);
    GError* rawError = nullptr;
    GsfPtr<GsfInfile> container(gsf_infile_msole_new(input, &rawError));
    GErrorPtr error(rawError);
    if (!container)
        refuseNonOle(input, name);

    GsfPtr<GsfInput> stream;
    GsfPtr<GsfInput> oldStream;
    const int children = gsf_infile_num_children(container.get());
    for (int i = 0; i < children; ++i) {
        const char* childName = gsf_infile_name_by_index(container.get(), i);
        if (!childName)
            continue;
        const std::string lower = lowerAscii(childName);
        if (lower == "encryptedpackage")
            throw WorkbookError(workbook::passwordProtectedMessage(name));
        if (lower != "workbook" && lower != "book")
            continue;
        GsfPtr<GsfInput>& found = lower == "workbook" ? stream : oldStream;
        // Two streams of one name: which of them the file's application reads is not known.
        if (found)
            throw WorkbookError("Die Datei \"" + name +
                                "\" ist beschädigt: der Dateicontainer "
                                "enthält den Teil \"" +
                                childName + "\" mehrfach, es ist nicht eindeutig, welcher gilt.");
        found.reset(gsf_infile_child_by_index(container.get(), i));
    }
    if (!stream)
        stream = std::move(oldStream);
    if (!stream)
        throw WorkbookError("Die Datei \"" + name + "\" ist keine Excel-Arbeitsmappe.");

    // A stream cannot hold more than the file it is stored in.
    const gsf_off_t size = gsf_input_size(stream.get());
    if (size < 0 || size > gsf_input_size(input))
        throw WorkbookError("Die Datei \"" + name +
                            "\" ist beschädigt: der Dateicontainer ist unlesbar.");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (size > 0 &&
        !gsf_input_read(stream.get(), bytes.size(), reinterpret_cast<guint8*>(bytes.data())))
        throw WorkbookError("Die Datei \"" + name +
                            "\" ist beschädigt: die Arbeitsmappe ist unvollständig.");
    if (bytes.empty())
        throw WorkbookError("Die Datei \"" + name +
                            "\" ist beschädigt: die Arbeitsmappe ist leer.");
    return std::make_unique<XlsFile>(std::move(bytes), name);
}

template <typename Read> auto guarded(const std::string& name, Read read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        throw WorkbookError("Die Datei \"" + name +
                            "\" ist zu groß für den verfügbaren Arbeitsspeicher.");
    }
}

} // namespace

std::unique_ptr<workbook::WorkbookFile> openXls(const std::filesystem::path& file) {
    initGsf();
    const std::string name = file.filename().string();
    return guarded(name, [&] {
        const GsfPtr<GsfInput> input = format_package::openFileInput(file, name);
        return readFromInput(input.get(), name);
    });
}

Workbook readXls(const std::filesystem::path& file) {
    return openXls(file)->readFirstSheet();
}

Workbook readXlsBytes(std::string_view bytes, const std::string& displayName) {
    initGsf();
    return guarded(displayName, [&] {
        GsfPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                                    static_cast<gsf_off_t>(bytes.size()), FALSE));
        if (!input)
            throw WorkbookError("Die Datei \"" + displayName + "\" ist leer.");
        return readFromInput(input.get(), displayName)->readFirstSheet();
    });
}

} // namespace pairsheet::format_xls
