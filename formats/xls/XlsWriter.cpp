#include "XlsWriter.h"

#include "BiffWriter.h"
#include "GsfFileOutput.h"
#include "GsfSupport.h"
#include "SaveFormat.h"
#include "SstWriter.h"
#include "Utf16.h"
#include "WorkbookError.h"

#include <gsf/gsf.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pairsheet::format_xls {

using workbook::WorkbookError;

namespace {

constexpr std::size_t kMaxSheetName = 31;
// Readers and the OLE2 container handle the workbook stream best outside the small-block area.
constexpr std::size_t kMinStreamSize = 4096;
constexpr std::size_t kFlushSize = 1 << 16;

enum RecordType : std::uint16_t {
    kEof = 0x000A,
    kCodepage = 0x0042,
    kWindow1 = 0x003D,
    kDateMode = 0x0022,
    kFont = 0x0031,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kBof = 0x0809,
    kDimensions = 0x0200,
    kLabelSst = 0x00FD,
    kWindow2 = 0x023E,
    kRow = 0x0208,
};
// Rows are described in blocks of this many ROW records ahead of their cells.
constexpr std::uint32_t kRowBlock = 32;

void writeBof(BiffWriter& out, std::uint16_t substream) {
    out.beginRecord(kBof);
    out.u16(0x0600);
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

void writeXf(BiffWriter& out, std::uint16_t font, bool style) {
    out.beginRecord(kXf);
    out.u16(font);
    out.u16(0);                       // General
    out.u16(style ? 0xFFF5 : 0x0001); // style XFs have no parent; the cell XF inherits from style 0
    out.u8(0x20);                     // bottom aligned
    out.u8(0);
    out.u8(0);
    out.u8(style ? 0xF4 : 0x00);
    out.u32(0);
    out.u32(0);
    out.u16(0x20C0);
    out.endRecord();
}

// Everything before the shared string table. Returns where BOUNDSHEET's offset field is.
std::size_t writeGlobalsHead(BiffWriter& out, const std::u16string& sheetName) {
    writeBof(out, 0x0005);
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
    writeXf(out, 0, true);
    for (int i = 1; i < 15; ++i)
        writeXf(out, i < 3 ? 1 : i < 5 ? 2 : 0, true);
    writeXf(out, 0, false);
    out.beginRecord(kStyle);
    out.u16(0x8000); // built-in style on XF 0
    out.u8(0);       // Normal
    out.u8(0xFF);
    out.endRecord();
    out.beginRecord(kBoundSheet);
    const std::size_t offsetField = out.size();
    out.u32(0);
    out.u8(0); // visible
    out.u8(0); // worksheet
    out.u8(static_cast<std::uint8_t>(sheetName.size()));
    out.u8(0x01);
    for (char16_t c : sheetName)
        out.u16(c);
    out.endRecord();
    return offsetField;
}

std::u16string checkedSheetName(const std::string& name, const std::string& fileName) {
    const std::u16string utf16 = utf8ToUtf16(name);
    std::string problem;
    if (utf16.empty())
        problem = "er ist leer";
    else if (utf16.size() > kMaxSheetName)
        problem = "er ist länger als 31 Zeichen";
    else if (utf16.find_first_of(u"[]:*?/\\") != std::u16string::npos)
        problem = "er enthält eines der Zeichen [ ] : * ? / \\";
    else if (utf16.front() == u'\'' || utf16.back() == u'\'')
        problem = "er beginnt oder endet mit einem Apostroph";
    if (!problem.empty())
        throw WorkbookError("Die Datei \"" + fileName +
                            "\" kann nicht gespeichert werden: Der Blattname \"" + name +
                            "\" ist in einer Excel-Arbeitsmappe nicht erlaubt, " + problem + ".");
    return utf16;
}

using format_package::GsfPtr;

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
    format_package::GsfFileOutput file_;
    GsfPtr<GsfOutfile> container_;
    GsfPtr<GsfOutput> stream_;
};

void writeWorkbook(const workbook::CellTextSource& cells, const std::string& sheetName,
                   const std::filesystem::path& file, const std::string& fileName) {
    const std::uint32_t rows = cells.rowCount();
    const std::uint32_t columns = cells.columnCount();
    workbook::checkResultFits(workbook::SaveFormat::Xls, fileName, rows, columns);
    const std::u16string name = checkedSheetName(sheetName, fileName);

    // The globals come first in the stream but hold the string table, so the cells are read once
    // to build it and once more to write the cell records.
    BiffWriter globals;
    const std::size_t sheetOffsetField = writeGlobalsHead(globals, name);
    SstWriter sst(globals);
    std::uint32_t references = 0;
    std::uint32_t lastRow = 0;
    std::uint32_t lastColumn = 0;
    // First and one-past-last used column of every row, for its ROW record.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> rowSpans(rows, {0, 0});
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < columns; ++c) {
            const std::string_view text = cells.text(r, c);
            if (text.empty())
                continue;
            const std::u16string utf16 = utf8ToUtf16(text);
            workbook::checkCellTextFits(workbook::SaveFormat::Xls, fileName, r + 1, c + 1,
                                        utf16.size());
            sst.add(text, utf16);
            ++references;
            lastRow = r + 1;
            lastColumn = std::max(lastColumn, c + 1);
            auto& span = rowSpans[r];
            if (span.second == 0)
                span.first = static_cast<std::uint16_t>(c);
            span.second = static_cast<std::uint16_t>(c + 1);
        }
    }
    sst.finish(references);
    globals.record(kEof);
    globals.patchU32(sheetOffsetField, static_cast<std::uint32_t>(globals.size()));

    Ole2Output output(file, fileName);
    output.write(globals.bytes());
    std::size_t written = globals.size();

    BiffWriter sheet;
    writeBof(sheet, 0x0010);
    sheet.beginRecord(kDimensions);
    sheet.u32(0);
    sheet.u32(lastRow);
    sheet.u16(0);
    sheet.u16(static_cast<std::uint16_t>(lastColumn));
    sheet.u16(0);
    sheet.endRecord();
    for (std::uint32_t blockStart = 0; blockStart < lastRow; blockStart += kRowBlock) {
        const std::uint32_t blockEnd = std::min(blockStart + kRowBlock, lastRow);
        for (std::uint32_t r = blockStart; r < blockEnd; ++r) {
            if (rowSpans[r].second == 0)
                continue;
            sheet.beginRecord(kRow);
            sheet.u16(static_cast<std::uint16_t>(r));
            sheet.u16(rowSpans[r].first);
            sheet.u16(rowSpans[r].second);
            sheet.u16(0x00FF); // default height
            sheet.u16(0);
            sheet.u16(0);
            sheet.u16(0x0100);
            sheet.u16(0x000F);
            sheet.endRecord();
        }
        for (std::uint32_t r = blockStart; r < blockEnd; ++r) {
            for (std::uint32_t c = rowSpans[r].first; c < rowSpans[r].second; ++c) {
                const std::string_view text = cells.text(r, c);
                if (text.empty())
                    continue;
                const std::optional<std::uint32_t> index = sst.indexOf(text);
                if (!index)
                    throw WorkbookError("Die Datei \"" + fileName +
                                        "\" kann nicht gespeichert werden: Die Daten haben sich "
                                        "während des Speicherns geändert.");
                sheet.beginRecord(kLabelSst);
                sheet.u16(static_cast<std::uint16_t>(r));
                sheet.u16(static_cast<std::uint16_t>(c));
                sheet.u16(15); // the cell XF
                sheet.u32(*index);
                sheet.endRecord();
            }
        }
        if (sheet.size() >= kFlushSize) {
            output.write(sheet.bytes());
            written += sheet.size();
            sheet.clear();
        }
    }
    sheet.beginRecord(kWindow2);
    sheet.u16(0x06B6); // gridlines, headers, zeros, default colours, outline, selected, shown
    sheet.u16(0);
    sheet.u16(0);
    sheet.u32(64);
    sheet.u16(0);
    sheet.u16(0);
    sheet.u32(0);
    sheet.endRecord();
    sheet.record(kEof);
    written += sheet.size();
    if (written < kMinStreamSize)
        sheet.append(std::string(kMinStreamSize - written, '\0'));
    output.write(sheet.bytes());
    output.finish();
}

} // namespace

void writeXls(const workbook::CellTextSource& cells, const std::string& sheetName,
              const std::filesystem::path& file) {
    format_package::initGsf();
    const std::string fileName = file.filename().string();
    try {
        writeWorkbook(cells, sheetName, file, fileName);
    } catch (const std::bad_alloc&) {
        std::error_code ignored; // out of memory is the error to report
        std::filesystem::remove(file, ignored);
        throw WorkbookError(
            "Die Datei \"" + fileName +
            "\" kann nicht gespeichert werden: Der Arbeitsspeicher reicht nicht aus.");
    }
}

} // namespace pairsheet::format_xls
