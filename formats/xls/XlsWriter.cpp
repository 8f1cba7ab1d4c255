#include "formats/xls/XlsWriter.h"

#include "formats/package/GsfFileOutput.h"
#include "formats/package/GsfSupport.h"
#include "formats/xls/BiffRecords.h"
#include "formats/xls/BiffWriter.h"
#include "formats/xls/SstWriter.h"
#include "formats/xls/Utf16.h"
#include "workbook/ExcelSheetName.h"
#include "workbook/MessageText.h"
#include "workbook/SaveFormat.h"
#include "workbook/WorkbookError.h"

#include <gsf/gsf.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pairsheet::formats::xls {

using workbook::WorkbookError;

namespace {

// Readers and the OLE2 container handle the workbook stream best outside the small-block area.
constexpr std::size_t kMinStreamSize = 4096;
constexpr std::size_t kFlushSize = 1 << 16;

// Rows are described in blocks of this many ROW records ahead of their cells.
constexpr std::uint32_t kRowBlock = 32;

void writeBof(BiffWriter& out, std::uint16_t substream) {
    out.beginRecord(kBof);
    out.u16(kBiff8);
    out.u16(substream);
    out.u16(0x0DBB);
    out.u16(0x07CC);
    out.u32(0);
    out.u32(0x00000006);
    out.endRecord();
}

void writeFont(BiffWriter& out) {
    out.beginRecord(kFont);
    out.u16(200); // 10 pt
    out.u16(0);
    out.u16(0x7FFF);
    out.u16(400);
    out.u16(0);
    out.u8(0);
    out.u8(0);
    out.u8(0);
    out.u8(0);
    static constexpr std::string_view kName = "Arial";
    out.u8(static_cast<std::uint8_t>(kName.size()));
    out.u8(0);
    out.append(kName);
    out.endRecord();
}

// The cell XF of texts; the cell XFs of the number formats follow it.
constexpr std::uint16_t kTextXf = 15;
// The first number format id a workbook may define itself.
constexpr std::uint16_t kFirstOwnFormat = 164;

void writeXf(BiffWriter& out, std::uint16_t font, bool style, std::uint16_t format = 0) {
    out.beginRecord(kXf);
    out.u16(font);
    out.u16(format);
    out.u16(style ? 0xFFF5 : 0x0001); // style XFs have no parent; the cell XF inherits from style 0
    out.u8(0x20);                     // bottom aligned
    out.u8(0);
    out.u8(0);
    // A cell XF with a number format of its own says so instead of taking its style's.
    out.u8(style ? 0xF4 : format != 0 ? 0x04 : 0x00);
    out.u32(0);
    out.u32(0);
    out.u16(0x20C0);
    out.endRecord();
}

void writeFormat(BiffWriter& out, std::uint16_t id, const std::string& code) {
    out.beginRecord(kFormat);
    out.u16(id);
    out.u16(static_cast<std::uint16_t>(code.size()));
    out.u8(0); // one byte a character: the codes are ASCII
    out.append(code);
    out.endRecord();
}

// The cell XF of the format at place i of the formats the sheets use is kTextXf + 1 + i.
std::uint16_t xfOf(const std::vector<workbook::ShownFormat>& used,
                   const workbook::ShownFormat& format) {
    return static_cast<std::uint16_t>(kTextXf + 1 + workbook::placeOf(used, format));
}

// Everything before the shared string table. Returns where each BOUNDSHEET's offset field is.
std::vector<std::size_t> writeGlobalsHead(BiffWriter& out,
                                          const std::vector<std::u16string>& sheetNames,
                                          const std::vector<workbook::ShownFormat>& used,
                                          const workbook::ShownConventions& conventions) {
    writeBof(out, kBofGlobals);
    out.beginRecord(kCodepage);
    out.u16(1200); // UTF-16
    out.endRecord();
    out.beginRecord(kWindow1);
    for (std::uint16_t value : {0x0000, 0x0000, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258})
        out.u16(value);
    out.endRecord();
    out.beginRecord(kDateMode);
    out.u16(0);
    out.endRecord();
    // Font index 4 does not exist in BIFF, so five records give indices 0-3 and 5.
    for (int i = 0; i < 5; ++i)
        writeFont(out);
    for (std::size_t i = 0; i < used.size(); ++i)
        writeFormat(out, static_cast<std::uint16_t>(kFirstOwnFormat + i),
                    workbook::excelFormatCode(used[i], conventions));
    writeXf(out, 0, true);
    for (int i = 1; i < 15; ++i)
        writeXf(out, i < 3 ? 1 : i < 5 ? 2 : 0, true);
    writeXf(out, 0, false);
    for (std::size_t i = 0; i < used.size(); ++i)
        writeXf(out, 0, false, static_cast<std::uint16_t>(kFirstOwnFormat + i));
    out.beginRecord(kStyle);
    out.u16(0x8000); // built-in style on XF 0
    out.u8(0);       // Normal
    out.u8(0xFF);
    out.endRecord();
    std::vector<std::size_t> offsetFields;
    for (const std::u16string& sheetName : sheetNames) {
        out.beginRecord(kBoundSheet);
        offsetFields.push_back(out.size());
        out.u32(0);
        out.u8(0); // visible
        out.u8(0); // worksheet
        out.u8(static_cast<std::uint8_t>(sheetName.size()));
        out.u8(0x01);
        for (char16_t c : sheetName)
            out.u16(c);
        out.endRecord();
    }
    return offsetFields;
}

std::u16string checkedSheetName(const std::string& name, const std::string& fileName) {
    workbook::checkExcelSheetName(name, fileName);
    return utf8ToUtf16(name);
}

using formats::package::GsfPtr;

// The OLE2 container around the workbook stream, writing straight into the caller's file.
class Ole2Output {
public:
    Ole2Output(const std::filesystem::path& file, const std::string& fileName)
        : file_(file, fileName) {
        container_.reset(gsf_outfile_msole_new(file_.sink()));
        if (container_)
            stream_.reset(gsf_outfile_new_child(container_.get(), "Workbook", FALSE));
        if (!stream_)
            fail(EIO);
    }

    void write(std::string_view bytes) {
        if (!bytes.empty() && !gsf_output_write(stream_.get(), bytes.size(),
                                                reinterpret_cast<const guint8*>(bytes.data())))
            fail(lastError());
    }

    void finish() {
        // Closing the container closes the sink below it too.
        if (!gsf_output_close(stream_.get()) || !gsf_output_close(GSF_OUTPUT(container_.get())))
            fail(lastError());
        stream_.reset();
        container_.reset();
        file_.finish();
    }

private:
    int lastError() const {
        for (GsfOutput* output : {GSF_OUTPUT(stream_.get()), GSF_OUTPUT(container_.get())}) {
            const GError* error = output ? gsf_output_error(output) : nullptr;
            if (error && error->domain == gsf_output_error_id() && error->code > 0)
                return error->code;
        }
        return file_.lastError();
    }

    [[noreturn]] void fail(int error) {
        stream_.reset();
        container_.reset();
        file_.fail(error);
    }

    // Declared first so that it outlives the container, which writes into it.
    formats::package::GsfFileOutput file_;
    GsfPtr<GsfOutfile> container_;
    GsfPtr<GsfOutput> stream_;
};

// What the first reading of a sheet's cells finds: its used range and, per row, the first and
// one-past-last used column, for the ROW records.
struct SheetScan {
    std::uint32_t lastRow = 0;
    std::uint32_t lastColumn = 0;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> rowSpans;
};

// Adds every text of the sheet to the string table and notes where the texts are.
SheetScan scanSheet(const workbook::CellTextSource& cells, SstWriter& sst,
                    std::uint32_t& references, const std::string& fileName) {
    const std::uint32_t rows = cells.rowCount();
    const std::uint32_t columns = cells.columnCount();
    SheetScan scan;
    scan.rowSpans.assign(rows, {0, 0});
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < columns; ++c) {
            const std::string_view text = cells.text(r, c);
            if (text.empty())
                continue;
            if (!cells.typedCell(r, c)) {
                const std::u16string utf16 = utf8ToUtf16(text);
                workbook::checkCellTextFits(workbook::SaveFormat::Xls, fileName, r + 1, c + 1,
                                            utf16.size());
                sst.add(text, utf16);
                ++references;
            }
            scan.lastRow = r + 1;
            scan.lastColumn = std::max(scan.lastColumn, c + 1);
            auto& span = scan.rowSpans[r];
            if (span.second == 0)
                span.first = static_cast<std::uint16_t>(c);
            span.second = static_cast<std::uint16_t>(c + 1);
        }
    }
    return scan;
}

// A cell saved as its value: a NUMBER record, a truth value as 1 or 0 under its format's texts,
// which other programs show where a BOOLERR record would show "1" or "WAHR".
void writeTypedCell(BiffWriter& sheet, std::uint32_t row, std::uint32_t column,
                    const workbook::TypedCell& cell, std::uint16_t xf) {
    sheet.beginRecord(kNumber);
    sheet.u16(static_cast<std::uint16_t>(row));
    sheet.u16(static_cast<std::uint16_t>(column));
    sheet.u16(xf);
    std::uint64_t bits;
    std::memcpy(&bits, &cell.number, sizeof bits);
    sheet.u32(static_cast<std::uint32_t>(bits));
    sheet.u32(static_cast<std::uint32_t>(bits >> 32));
    sheet.endRecord();
}

// Writes one worksheet substream, handing it to `flush` in pieces, and returns its size. The first
// sheet is the selected one.
template <typename Flush>
std::size_t writeSheetStream(const workbook::SheetOutput& output, const SheetScan& scan,
                             const SstWriter& sst, const std::vector<workbook::ShownFormat>& used,
                             bool first, const std::string& fileName, Flush&& flush) {
    const workbook::CellTextSource& cells = output.cells;
    std::size_t size = 0;
    BiffWriter sheet;
    writeBof(sheet, kBofWorksheet);
    sheet.beginRecord(kDimensions);
    sheet.u32(0);
    sheet.u32(scan.lastRow);
    sheet.u16(0);
    sheet.u16(static_cast<std::uint16_t>(scan.lastColumn));
    sheet.u16(0);
    sheet.endRecord();
    for (std::uint32_t blockStart = 0; blockStart < scan.lastRow; blockStart += kRowBlock) {
        const std::uint32_t blockEnd = std::min(blockStart + kRowBlock, scan.lastRow);
        for (std::uint32_t r = blockStart; r < blockEnd; ++r) {
            if (scan.rowSpans[r].second == 0)
                continue;
            sheet.beginRecord(kRow);
            sheet.u16(static_cast<std::uint16_t>(r));
            sheet.u16(scan.rowSpans[r].first);
            sheet.u16(scan.rowSpans[r].second);
            sheet.u16(0x00FF); // default height
            sheet.u16(0);
            sheet.u16(0);
            sheet.u16(0x0100);
            sheet.u16(0x000F);
            sheet.endRecord();
        }
        for (std::uint32_t r = blockStart; r < blockEnd; ++r) {
            for (std::uint32_t c = scan.rowSpans[r].first; c < scan.rowSpans[r].second; ++c) {
                const std::string_view text = cells.text(r, c);
                if (text.empty())
                    continue;
                if (const auto typed = cells.typedCell(r, c)) {
                    writeTypedCell(sheet, r, c, *typed, xfOf(used, typed->format));
                    continue;
                }
                const std::optional<std::uint32_t> index = sst.indexOf(text);
                if (!index)
                    throw WorkbookError("Die Datei \"" + fileName +
                                        "\" kann nicht gespeichert werden: Die Daten haben sich "
                                        "während des Speicherns geändert.");
                sheet.beginRecord(kLabelSst);
                sheet.u16(static_cast<std::uint16_t>(r));
                sheet.u16(static_cast<std::uint16_t>(c));
                sheet.u16(kTextXf);
                sheet.u32(*index);
                sheet.endRecord();
            }
        }
        if (sheet.size() >= kFlushSize) {
            flush(sheet.bytes());
            size += sheet.size();
            sheet.clear();
        }
    }
    // Gridlines, headers, zeros, default colours and outline; the first sheet is selected and
    // shown; frozen panes without a split bar.
    std::uint16_t options = 0x00B6;
    if (first)
        options |= 0x0600;
    if (output.frozenRows > 0)
        options |= 0x0108;
    sheet.beginRecord(kWindow2);
    sheet.u16(options);
    sheet.u16(0);
    sheet.u16(0);
    sheet.u32(64);
    sheet.u16(0);
    sheet.u16(0);
    sheet.u32(0);
    sheet.endRecord();
    if (output.frozenRows > 0) {
        const auto frozen = static_cast<std::uint16_t>(output.frozenRows);
        sheet.beginRecord(kPane);
        sheet.u16(0);      // no columns frozen
        sheet.u16(frozen); // rows above the split
        sheet.u16(frozen); // the first row shown below it
        sheet.u16(0);
        sheet.u16(2); // the lower pane is active
        sheet.endRecord();
    }
    sheet.record(kEof);
    size += sheet.size();
    flush(sheet.bytes());
    return size;
}

void writeWorkbook(std::span<const workbook::SheetOutput> sheets, const std::filesystem::path& file,
                   const std::string& fileName) {
    std::vector<std::u16string> names;
    for (const workbook::SheetOutput& sheet : sheets) {
        workbook::checkResultFits(workbook::SaveFormat::Xls, fileName, sheet.cells.rowCount(),
                                  sheet.cells.columnCount());
        names.push_back(checkedSheetName(sheet.name, fileName));
    }

    // The globals come first in the stream but hold the string table, so the cells are read once
    // to build it and once more to write the cell records.
    const std::vector<workbook::ShownFormat> used = workbook::shownFormatsUsed(sheets);
    BiffWriter globals;
    const std::vector<std::size_t> sheetOffsetFields = writeGlobalsHead(
        globals, names, used,
        sheets.empty() ? workbook::ShownConventions{} : sheets.front().cells.shownConventions());
    SstWriter sst(globals);
    std::uint32_t references = 0;
    std::vector<SheetScan> scans;
    for (const workbook::SheetOutput& sheet : sheets)
        scans.push_back(scanSheet(sheet.cells, sst, references, fileName));
    sst.finish(references);
    globals.record(kEof);
    // Each BOUNDSHEET names where its substream starts, so every sheet but the last is measured
    // by writing it once without keeping the bytes.
    std::size_t offset = globals.size();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        globals.patchU32(sheetOffsetFields[i], static_cast<std::uint32_t>(offset));
        if (i + 1 < sheets.size())
            offset += writeSheetStream(sheets[i], scans[i], sst, used, i == 0, fileName,
                                       [](const std::string&) {});
    }

    Ole2Output output(file, fileName);
    output.write(globals.bytes());
    std::size_t written = globals.size();
    for (std::size_t i = 0; i < sheets.size(); ++i)
        written += writeSheetStream(sheets[i], scans[i], sst, used, i == 0, fileName,
                                    [&output](const std::string& bytes) { output.write(bytes); });
    if (written < kMinStreamSize)
        output.write(std::string(kMinStreamSize - written, '\0'));
    output.finish();
}

} // namespace

void writeXls(const workbook::CellTextSource& cells, const std::string& sheetName,
              const std::filesystem::path& file) {
    const workbook::SheetOutput only{sheetName, cells, 0, std::nullopt};
    writeXls(std::span(&only, 1), file);
}

void writeXls(std::span<const workbook::SheetOutput> sheets, const std::filesystem::path& file) {
    formats::package::initGsf();
    const std::string fileName = file.filename().string();
    try {
        writeWorkbook(sheets, file, fileName);
    } catch (const std::bad_alloc&) {
        std::error_code ignored; // out of memory is the error to report
        std::filesystem::remove(file, ignored);
        throw WorkbookError(workbook::outOfMemoryOnSaveMessage(fileName));
    }
}

} // namespace pairsheet::formats::xls
