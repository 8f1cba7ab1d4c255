#include "formats/xlsx/XlsxWriter.h"

#include "formats/package/ZipPackage.h"
#include "formats/xlsx/XlsxText.h"
#include "workbook/ExcelSheetName.h"
#include "workbook/MessageText.h"
#include "workbook/SaveFormat.h"
#include "workbook/SystemErrorReason.h"
#include "workbook/Utf8.h"
#include "workbook/WorkbookError.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pairsheet::formats::xlsx {

using workbook::WorkbookError;

namespace {

// A member of the zip container past 4 GiB needs the ZIP64 extensions; without the need they are
// left off, as some readers handle them badly. The estimate counts cells only: the rows' own
// markup (under 40 MB for the most rows a sheet holds) stays far inside the margin to 4 GiB.
std::uint64_t zip64Threshold = std::uint64_t{3} << 30;
// Bytes of markup around each text cell in the sheet part, generously counted.
constexpr std::uint64_t kCellMarkup = 80;

// How many bytes a text may take in the sheet part, escaped: a control character or an underscore
// as "_xHHHH_", "&", "<", ">" and quotes as entities, a byte of invalid UTF-8 as the three bytes
// of U+FFFD; every other byte stands for itself. Counted byte by byte, so that only texts full of
// such characters come near the ZIP64 threshold.
std::uint64_t writtenBytesAtMost(std::string_view text) {
    std::uint64_t bytes = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == '_')
            bytes += 7;
        else if (byte == '&' || byte == '"' || byte == '\'')
            bytes += 6;
        else if (byte == '<' || byte == '>')
            bytes += 4;
        else if (byte >= 0x80)
            bytes += 3;
        else
            bytes += 1;
    }
    return bytes;
}

// Checks every cell before anything is written and estimates the size of the sheet part.
std::uint64_t checkCells(const workbook::CellTextSource& cells, const std::string& fileName) {
    const std::uint32_t rows = cells.rowCount();
    const std::uint32_t columns = cells.columnCount();
    workbook::checkResultFits(workbook::SaveFormat::Xlsx, fileName, rows, columns);
    std::uint64_t estimate = 0;
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < columns; ++c) {
            const std::string_view text = cells.text(r, c);
            if (text.empty())
                continue;
            workbook::checkCellTextFits(workbook::SaveFormat::Xlsx, fileName, r + 1, c + 1,
                                        workbook::utf16Length(text));
            estimate += kCellMarkup + writtenBytesAtMost(text);
        }
    }
    return estimate;
}

// Removes the file this writer created unless the write completed.
class OutputFile {
public:
    OutputFile(const std::filesystem::path& file, const std::string& fileName)
        : file_(file), fileName_(fileName) {
        // Opened here first so that a folder that cannot be written is reported with its reason
        // before any work is done.
        const int handle = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (handle < 0)
            throw workbook::writeFailure(fileName_, errno);
        ::close(handle);
    }
    ~OutputFile() {
        if (!complete_)
            ::unlink(file_.c_str());
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void complete() { complete_ = true; }

    [[noreturn]] void fail(int error) const { throw workbook::writeFailure(fileName_, error); }

    // A finished file short of cells. Only a write that ran out of space is blamed on the
    // temporary folder; otherwise the check's own finding is the reason.
    [[noreturn]] void failIncomplete(bool outOfSpace, const std::string& finding) const {
        std::string message = "Die Datei \"" + fileName_ + "\" kann nicht gespeichert werden. ";
        if (outOfSpace)
            message += "Die Zwischendateien konnten nicht vollständig geschrieben werden; "
                       "vermutlich ist im Ordner für temporäre Dateien nicht genug Platz.";
        else
            message += "Die geschriebene Datei ist unvollständig: " + finding;
        throw WorkbookError(message);
    }

private:
    std::filesystem::path file_;
    std::string fileName_;
    bool complete_ = false;
};

// libxlsxwriter does not check its writes to its own temporary files, so a temporary folder that
// fills up would silently cost the sheet its last rows. Counting the cells that arrived in the
// finished file catches that, and proves the container complete. Returns what is wrong, or
// nothing.
std::optional<std::string> missingCells(const std::filesystem::path& file, const std::string& part,
                                        std::uint64_t expected) {
    constexpr std::string_view kCellStart = "<c r=\"";
    constexpr std::uint64_t kUnlimited = std::uint64_t{1} << 50;
    std::uint64_t found = 0;
    try {
        auto package = formats::package::ZipPackage::openFile(file, {kUnlimited, kUnlimited});
        std::string window;
        package.readChunks(part, [&](std::string_view chunk) {
            // Texts hold "<" only as "&lt;", so every match starts a cell. The window keeps a
            // piece of the previous chunk, too short to hold a whole match, for matches across
            // the boundary.
            window.append(chunk);
            for (std::size_t at = window.find(kCellStart); at != std::string::npos;
                 at = window.find(kCellStart, at + kCellStart.size()))
                ++found;
            window.erase(0, window.size() - std::min(window.size(), kCellStart.size() - 1));
        });
    } catch (const WorkbookError& e) {
        return e.what();
    }
    if (found == expected)
        return std::nullopt;
    return "Von " + std::to_string(expected) + " Zellen sind " + std::to_string(found) +
           " angekommen.";
}

// A file-size limit stops a write as a full disk does.
bool isOutOfSpace(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

int errorNumberFor(lxw_error error, int savedErrno) {
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        throw std::bad_alloc();
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return savedErrno != 0 ? savedErrno : EIO;
    default:
        return EIO;
    }
}

// The workbook's number formats for cells saved as values, one for each format used.
class NumberFormats {
public:
    NumberFormats(lxw_workbook* book, workbook::ShownConventions conventions)
        : book_(book), conventions_(conventions) {}

    lxw_format* of(const workbook::ShownFormat& shown) {
        for (const auto& [known, format] : formats_)
            if (known == shown)
                return format;
        lxw_format* format = workbook_add_format(book_);
        if (format == nullptr)
            throw std::bad_alloc();
        format_set_num_format(format, workbook::excelFormatCode(shown, conventions_).c_str());
        formats_.emplace_back(shown, format);
        return format;
    }

private:
    lxw_workbook* book_;
    workbook::ShownConventions conventions_;
    std::vector<std::pair<workbook::ShownFormat, lxw_format*>> formats_;
};

// A cell saved as its value, with the format that shows it as its text.
lxw_error writeTypedCell(lxw_worksheet* sheet, std::uint32_t row, std::uint32_t column,
                         const workbook::TypedCell& cell, NumberFormats& formats) {
    lxw_format* format = formats.of(cell.format);
    const auto col = static_cast<lxw_col_t>(column);
    if (cell.kind == workbook::CellKind::Boolean)
        return worksheet_write_boolean(sheet, row, col, cell.number != 0.0 ? 1 : 0, format);
    return worksheet_write_number(sheet, row, col, cell.number, format);
}

// Writes one sheet's cells; returns how many were written, or the failure and its errno.
lxw_error writeSheetCells(lxw_worksheet* sheet, const workbook::CellTextSource& cells,
                          NumberFormats& formats, std::uint64_t& written, int& failureErrno) {
    std::string text;
    std::string prepared;
    for (std::uint32_t r = 0; r < cells.rowCount(); ++r) {
        for (std::uint32_t c = 0; c < cells.columnCount(); ++c) {
            const std::string_view cell = cells.text(r, c);
            if (cell.empty())
                continue;
            const std::string* chosen = &prepared;
            const auto typed = cells.typedCell(r, c);
            if (!typed && !prepareForWriting(cell, prepared)) {
                text.assign(cell);
                chosen = &text;
            }
            const lxw_error failure =
                typed ? writeTypedCell(sheet, r, c, *typed, formats)
                      : worksheet_write_string(sheet, r, static_cast<lxw_col_t>(c), chosen->c_str(),
                                               nullptr);
            if (failure != LXW_NO_ERROR) {
                failureErrno = errno;
                return failure;
            }
            ++written;
        }
    }
    return LXW_NO_ERROR;
}

// The frozen rows and the filter buttons; set before the cells, as constant memory mode writes
// each row once it is complete.
lxw_error showSheet(lxw_worksheet* sheet, const workbook::SheetOutput& output) {
    if (output.frozenRows > 0)
        worksheet_freeze_panes(sheet, output.frozenRows, 0);
    if (!output.autoFilter)
        return LXW_NO_ERROR;
    const workbook::CellBlock& block = *output.autoFilter;
    return worksheet_autofilter(sheet, block.firstRow - 1,
                                static_cast<lxw_col_t>(block.firstColumn - 1), block.lastRow - 1,
                                static_cast<lxw_col_t>(block.lastColumn - 1));
}

void writeSheets(std::span<const workbook::SheetOutput> sheets, const std::filesystem::path& file,
                 const std::string& fileName) {
    std::uint64_t largestEstimate = 0;
    for (const workbook::SheetOutput& sheet : sheets) {
        largestEstimate = std::max(largestEstimate, checkCells(sheet.cells, fileName));
        workbook::checkExcelSheetName(sheet.name, fileName);
    }

    OutputFile output(file, fileName);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = largestEstimate > zip64Threshold ? LXW_TRUE : LXW_FALSE;
    // What the last failed write left in errno tells a full temporary folder from other faults:
    // libxlsxwriter reports neither.
    errno = 0;
    lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
    if (!book)
        throw std::bad_alloc();
    lxw_error failure = LXW_NO_ERROR;
    int failureErrno = 0;
    std::vector<std::uint64_t> written(sheets.size(), 0);
    NumberFormats formats(book, sheets.empty() ? workbook::ShownConventions{}
                                               : sheets.front().cells.shownConventions());
    for (std::size_t i = 0; i < sheets.size() && failure == LXW_NO_ERROR; ++i) {
        lxw_worksheet* sheet = workbook_add_worksheet(book, sheets[i].name.c_str());
        failureErrno = errno;
        failure = sheet ? showSheet(sheet, sheets[i]) : LXW_ERROR_CREATING_TMPFILE;
        if (failure == LXW_NO_ERROR)
            failure = writeSheetCells(sheet, sheets[i].cells, formats, written[i], failureErrno);
    }

    // Closing also frees the workbook, so it runs even after a failure.
    const int writeErrno = errno;
    errno = 0;
    const lxw_error closed = workbook_close(book);
    const int closeErrno = errno;
    if (failure == LXW_NO_ERROR) {
        failure = closed;
        failureErrno = closeErrno;
    }
    if (failure != LXW_NO_ERROR)
        output.fail(errorNumberFor(failure, failureErrno));
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (const auto finding = missingCells(
                file, "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", written[i]))
            output.failIncomplete(isOutOfSpace(writeErrno) || isOutOfSpace(closeErrno), *finding);
    output.complete();
}

} // namespace

std::uint64_t setZip64Threshold(std::uint64_t bytes) {
    return std::exchange(zip64Threshold, bytes);
}

void writeXlsx(const workbook::CellTextSource& cells, const std::string& sheetName,
               const std::filesystem::path& file) {
    const workbook::SheetOutput only{sheetName, cells, 0, std::nullopt};
    writeXlsx(std::span(&only, 1), file);
}

void writeXlsx(std::span<const workbook::SheetOutput> sheets, const std::filesystem::path& file) {
    const std::string fileName = file.filename().string();
    try {
        writeSheets(sheets, file, fileName);
    } catch (const std::bad_alloc&) {
        throw WorkbookError(workbook::outOfMemoryOnSaveMessage(fileName));
    }
}

} // namespace pairsheet::formats::xlsx
