/*
 * Turns the cell records of one worksheet substream into the cells of a Sheet. readBiffWorksheet
 * checks that the entry points at a sheet's start, walks the records to the matching end and hands
 * those outside embedded substreams to SheetBuilder::take, which dispatches on the type. Records
 * with a value end in set, which checks the address, charges memory and stores the cell; blank
 * ones only mark cells as used. Order matters for formulas with a text result: they leave their
 * address in pendingText for a later STRING record. The shared strings and formats in globals must
 * be filled beforehand.
 */
#include "formats/xls/BiffCellRecords.h"

#include "formats/xls/BiffRecords.h"
#include "workbook/CellError.h"
#include "workbook/MessageText.h"
#include "workbook/NumberText.h"
#include "workbook/Utf8.h"

#include <cmath>
#include <optional>
#include <utility>

namespace pairsheet::formats::xls {

using workbook::cellName;
using workbook::CellValue;
using workbook::Sheet;
using workbook::utf16Length;

namespace {

// The grid of the format itself.
constexpr std::uint32_t kBiffRows = 65536;
constexpr std::uint32_t kBiffColumns = 256;

// Turns the cell records of one worksheet into cells.
struct SheetBuilder {
    // The builder only borrows these three, so they must outlive it. It is initialized as an
    // aggregate, so the order of the fields matters.
    BiffRecordStream& stream;
    BiffGlobals& globals;
    Sheet& sheet;
    // A formula whose text result follows in a STRING record.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> pendingText;
    // The rows the sheet holds storage for: every row up to the last one with a value.
    std::uint32_t rowsAllocated = 0;

    void take(const BiffRecord& record, std::size_t& pos) {
        switch (record.type) {
        case kNumber:
            // Row, column and format index take two bytes each, then the 8-byte double starts at
            // offset 6.
            stream.need(record, 14);
            setNumber(record.data, f64At(record.data, 6));
            break;
        case kRk:
            stream.need(record, 10);
            setNumber(record.data, workbook::rkNumber(u32At(record.data, 6)));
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
            stream.need(record, 6);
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
    std::pair<std::uint32_t, std::uint32_t> address(std::uint16_t row, std::uint16_t column) const {
        // The index counts from 0 and the message from 1: index 255 is the last one allowed, and
        // 256 is reported as column 257.
        if (column >= kBiffColumns)
            stream.corruptIn(sheet.name, "eine Zelle liegt außerhalb der 256 Spalten (Spalte " +
                                             std::to_string(column + 1) + ")");
        static_assert(kBiffRows == 65536, "every 16-bit row index is inside the grid");
        // Widened before adding, as row index 65535 becomes row 65536, which 16 bits cannot hold.
        return {std::uint32_t{row} + 1, std::uint32_t{column} + 1};
    }

    void set(std::uint16_t row, std::uint16_t column, CellValue value) {
        const auto [r, c] = address(row, column);
        // A value stored after a text formula cancels its wait, so a late STRING cannot overwrite
        // the wrong cell. Blank cells do not come through here and leave the wait in place.
        pendingText.reset();
        // With 10 rows allocated, a cell in row 15 charges 5 new rows, and a later one in row 12
        // charges none. A lone cell in the last row charges for all 65536.
        const std::size_t newRows = r > rowsAllocated ? r - rowsAllocated : 0;
        // Charged before the sheet grows, so a charge that throws leaves the sheet and
        // rowsAllocated as they were. The text's size has to be read before value is moved from
        // below.
        stream.chargeMemory(newRows * Sheet::kRowBytes + Sheet::kCellBytes + value.text.size());
        rowsAllocated += newRows;
        sheet.setCell(r, c, std::move(value));
    }

    void markUsed(std::uint16_t row, std::uint16_t column) {
        const auto [r, c] = address(row, column);
        sheet.markUsed(r, c);
    }

    // The record holds a bare number; what kind of value it is follows from the cell's format and
    // the workbook's date system.
    CellValue numberValue(std::uint16_t xf, double value) {
        return workbook::numberCell(value, globals.formats.kindOfXf(xf), globals.dateSystem);
    }

    // Relies on d starting with row, column and format index, so the caller must have checked for
    // at least 6 bytes.
    void setNumber(std::string_view d, double value) {
        set(u16At(d, 0), u16At(d, 2), numberValue(u16At(d, 4), value));
    }

    // Takes the length separately because text.size() counts UTF-8 bytes, which can exceed the
    // number of characters the limit is about. A text exactly at the limit is accepted.
    void setText(std::uint16_t row, std::uint16_t column, std::string text, std::size_t length) {
        if (length > workbook::kMaxCellTextLength)
            stream.corruptIn(sheet.name, "die Zelle " + cellName(row + 1u, column + 1u) +
                                             " enthält einen Text mit mehr als 32.767 Zeichen");
        set(row, column, CellValue::makeText(std::move(text)));
    }

    // The row, first column and number of entries of a MULRK or MULBLANK record: a run of
    // cells in one row, entrySize bytes each, between the row and first column and the last
    // column's two bytes.
    struct CellRun {
        std::uint16_t row;
        std::uint16_t first;
        std::size_t count;
    };
    CellRun cellRun(const BiffRecord& record, std::size_t entrySize) const {
        // Also keeps the subtraction below from wrapping around on a shorter record. The count
        // comes from the record's size, not from its last column field: a MULRK record of 24 bytes
        // holds (24 - 6) / 6 = 3 cells.
        stream.need(record, 6);
        return {u16At(record.data, 0), u16At(record.data, 2), (record.data.size() - 6) / entrySize};
    }

    void takeMulRk(const BiffRecord& record) {
        const auto [row, first, count] = cellRun(record, 6);
        for (std::size_t k = 0; k < count; ++k) {
            // Each entry is a two-byte format index and a four-byte RK number. The entry for k = 2
            // starts at 16, with its number at 18.
            const std::size_t at = 4 + 6 * k;
            const std::size_t column = first + k;
            // Keeps the cast below from wrapping column 65536 around to 0.
            if (column > 0xFFFF)
                break;
            set(row, static_cast<std::uint16_t>(column),
                numberValue(u16At(record.data, at),
                            workbook::rkNumber(u32At(record.data, at + 2))));
        }
    }

    void takeMulBlank(const BiffRecord& record) {
        const auto [row, first, count] = cellRun(record, 2);
        // Only the two ends of the run are marked. With first = 3 and a record of 10 bytes, count
        // is 2 and the last column index is 4. Without the check for 0, an empty run would mark
        // the column before first.
        if (count > 0 && first + count - 1 <= 0xFFFF)
            markUsed(row, static_cast<std::uint16_t>(first + count - 1));
        if (count > 0)
            markUsed(row, first);
    }

    void takeLabelSst(const BiffRecord& record) {
        stream.need(record, 10);
        const std::uint32_t index = u32At(record.data, 6);
        // An index equal to the table's size is already past its end, so an empty table refuses
        // every index.
        if (index >= globals.sst.size())
            stream.corruptIn(sheet.name,
                             "die Zelle " +
                                 cellName(u16At(record.data, 0) + 1u, u16At(record.data, 2) + 1u) +
                                 " verweist auf eine fehlende Zeichenkette");
        const std::string& text = globals.sst[index];
        // UTF-8 never takes fewer bytes than UTF-16 takes units, so a byte count within the limit
        // settles the matter without counting. A text of 20,000 "ä" has 40,000 bytes, is counted,
        // and passes with 20,000 units.
        const std::size_t length =
            text.size() > workbook::kMaxCellTextLength ? utf16Length(text) : text.size();
        setText(u16At(record.data, 0), u16At(record.data, 2), text, length);
    }

    void takeLabel(const BiffRecord& record) {
        stream.need(record, 8);
        std::string text;
        std::size_t length = 0;
        try {
            // The text is read from this record alone, whereas takeString also gathers the records
            // that continue it.
            BiffSegments data({record.data.substr(6)});
            length = globals.readCellText(data, text);
        } catch (const BiffSegments::Truncated&) {
            stream.corruptIn(sheet.name, "der Text einer Zelle ist unvollständig");
        }
        setText(u16At(record.data, 0), u16At(record.data, 2), std::move(text), length);
    }

    void takeBoolErr(const BiffRecord& record) {
        stream.need(record, 8);
        const std::string_view d = record.data;
        const auto value = static_cast<std::uint8_t>(d[6]);
        // Byte 7 tells how to read byte 6: 0 means a boolean, anything else an error code.
        if (d[7] == 0) {
            set(u16At(d, 0), u16At(d, 2), CellValue::makeBoolean(value != 0));
            return;
        }
        const auto code = workbook::errorCodeNumbered(value);
        if (!code)
            stream.corruptIn(sheet.name, "unbekannter Fehlerwert in Zelle " +
                                             cellName(u16At(d, 0) + 1u, u16At(d, 2) + 1u));
        set(u16At(d, 0), u16At(d, 2), CellValue::makeError(*code));
    }

    // Takes the stored result in bytes 6 to 13 and does not evaluate the formula.
    void takeFormula(const BiffRecord& record) {
        stream.need(record, 14);
        const std::string_view d = record.data;
        const std::uint16_t row = u16At(d, 0);
        const std::uint16_t column = u16At(d, 2);
        // A result whose top two bytes are 0xFFFF is no number, since that pattern belongs to no
        // finite double; 1.0 has 0x3FF0 there. Byte 6 then gives the kind of result and byte 8 its
        // value.
        if (u16At(d, 12) != 0xFFFF) {
            setNumber(d, f64At(d, 6));
            return;
        }
        switch (static_cast<std::uint8_t>(d[6])) {
        case 0:
            // The text arrives in the next STRING record; until then the cell is an empty text.
            set(row, column, CellValue::makeText({}));
            // Has to follow set, which clears pendingText. The address is kept counting from 0, as
            // in the record.
            pendingText.emplace(row, column);
            break;
        case 1:
            set(row, column, CellValue::makeBoolean(d[8] != 0));
            break;
        case 2: {
            const auto code = workbook::errorCodeNumbered(static_cast<std::uint8_t>(d[8]));
            if (!code)
                stream.corruptIn(sheet.name, "unbekannter Fehlerwert in Zelle " +
                                                 cellName(row + 1u, column + 1u));
            set(row, column, CellValue::makeError(*code));
            break;
        }
        // An empty text too, but with pendingText left clear, so a following STRING is not taken
        // for this cell.
        case 3:
            set(row, column, CellValue::makeText({}));
            break;
        default:
            stream.corruptIn(sheet.name, "unbekanntes Formelergebnis in Zelle " +
                                             cellName(row + 1u, column + 1u));
        }
    }

    void takeString(const BiffRecord& record, std::size_t& pos) {
        // Gathered before the check below, so pos ends up in the same place whether or not the
        // text is wanted.
        const auto segments = stream.withContinues(record, pos);
        if (!pendingText)
            return;
        const auto [row, column] = *pendingText;
        std::string text;
        std::size_t length = 0;
        try {
            BiffSegments data(segments);
            length = globals.readCellText(data, text);
        } catch (const BiffSegments::Truncated&) {
            stream.corruptIn(sheet.name, "das Ergebnis der Formel in Zelle " +
                                             cellName(row + 1u, column + 1u) +
                                             " ist unvollständig");
        }
        // The casts lose nothing, as both values came from 16-bit fields. Storing the text
        // replaces the empty one and clears pendingText, so a second STRING is ignored.
        setText(static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(column),
                std::move(text), length);
    }
};

} // namespace

Sheet readBiffWorksheet(BiffRecordStream& stream, BiffGlobals& globals,
                        const BiffSheetEntry& entry) {
    if (entry.offset >= stream.bytes().size())
        stream.corruptIn(entry.name, "die Daten des Blatts fehlen");
    std::size_t pos = entry.offset;
    const BiffRecord bof = stream.next(pos);
    if (bof.type != kBof || bof.data.size() < 4)
        stream.corruptIn(entry.name, "die Daten des Blatts fehlen");
    // Read from there, the workbook's own records would make an empty sheet.
    if (u16At(bof.data, 2) == kBofGlobals)
        stream.corruptIn(entry.name, "das Blatt verweist auf die Daten der Arbeitsmappe");
    // A substream of another kind is still walked to its end, but adds no cells.
    bool worksheet = u16At(bof.data, 2) == kBofWorksheet;

    Sheet sheet;
    sheet.name = entry.name;
    SheetBuilder builder{stream, globals, sheet, std::nullopt, 0};
    // Counts the embedded substreams that are open. After the sheet's own BOF, the sequence BOF,
    // EOF, EOF takes it to 1, back to 0, and then ends the loop.
    int nesting = 0;
    for (;;) {
        const BiffRecord record = stream.next(pos);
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
        // Charts can hold cell records of their own, such as NUMBER for their cached data, which
        // would otherwise overwrite cells of the sheet.
        if (nesting > 0 || !worksheet)
            continue;
        if (record.type == kWsBool && record.data.size() >= 1 && (record.data[0] & 0x10))
            worksheet = false; // a dialog sheet
        else
            builder.take(record, pos);
    }
    // Cells may have been stored before the dialog flag was seen, so a fresh sheet with just the
    // name is returned instead.
    if (!worksheet) {
        Sheet dialog;
        dialog.name = entry.name;
        return dialog;
    }
    return sheet;
}

} // namespace pairsheet::formats::xls
