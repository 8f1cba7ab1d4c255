#include "formats/csv/CsvWriter.h"

#include "workbook/MessageText.h"
#include "workbook/SystemErrorReason.h"
#include "workbook/WorkbookError.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pairsheet::formats::csv {

using workbook::WorkbookError;

namespace {

// Large enough that a million rows take a few hundred system calls, small enough to stay in cache.
constexpr std::size_t kFlushSize = 1 << 20;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool needsQuotes(std::string_view text) {
    if (text.empty())
        return false;
    if (isBlank(text.front()) || isBlank(text.back()))
        return true;
    for (char c : text)
        if (c == ';' || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

// The target file, written through one buffer; removed again unless finish() succeeds.
class CsvOutput {
public:
    CsvOutput(const std::filesystem::path& file, std::string fileName)
        : file_(file), fileName_(std::move(fileName)) {
        buffer_.reserve(kFlushSize + (1 << 16));
        fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            const int error = errno;
            std::error_code ignored;
            throw workbook::writeFailure(
                fileName_, std::filesystem::is_directory(file, ignored) ? EISDIR : error);
        }
        struct stat info {};
        // Only a regular file is ours to remove on failure; a device such as /dev/null is left
        // alone.
        ownsFile_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    }

    ~CsvOutput() {
        if (fd_ >= 0)
            abandon();
    }

    CsvOutput(const CsvOutput&) = delete;
    CsvOutput& operator=(const CsvOutput&) = delete;

    std::string& buffer() { return buffer_; }

    void flushIfFull() {
        if (buffer_.size() >= kFlushSize)
            flush();
    }

    void finish() {
        flush();
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            const int error = errno;
            removeFile();
            fail(error);
        }
    }

private:
    void flush() {
        const char* data = buffer_.data();
        std::size_t left = buffer_.size();
        while (left > 0) {
            const ssize_t wrote = ::write(fd_, data, left);
            if (wrote < 0) {
                if (errno == EINTR)
                    continue;
                const int error = errno;
                abandon();
                fail(error);
            }
            data += wrote;
            left -= static_cast<std::size_t>(wrote);
        }
        buffer_.clear();
    }

    void abandon() {
        ::close(fd_);
        fd_ = -1;
        removeFile();
    }

    void removeFile() {
        if (!ownsFile_)
            return;
        std::error_code ignored; // the write failed already; that error is the one to report
        std::filesystem::remove(file_, ignored);
    }

    [[noreturn]] void fail(int error) { throw workbook::writeFailure(fileName_, error); }

    std::filesystem::path file_;
    std::string fileName_;
    int fd_ = -1;
    bool ownsFile_ = false;
    std::string buffer_;
};

void appendField(std::string& out, std::string_view text) {
    if (!needsQuotes(text)) {
        out.append(text);
        return;
    }
    out += '"';
    for (std::size_t at = 0;;) {
        const std::size_t quote = text.find('"', at);
        if (quote == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, quote + 1 - at));
        out += '"';
        at = quote + 1;
    }
    out += '"';
}

// The fields of one row's cells from column `first`, `count` of them, joined by ";".
void appendFields(std::string& out, const workbook::CellTextSource& cells, std::uint32_t row,
                  std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t c = first; c < first + count; ++c) {
        if (c > first)
            out += ';';
        appendField(out, cells.text(row, c));
    }
}

// The fields of each piece of rows, spelled the first time a row names the piece and copied for
// every later row: a result that repeats a table row a hundred times quotes it once.
class PieceFields {
public:
    struct Spelled {
        std::string_view fields;
        std::uint32_t width;
    };

    // The piece's fields, spelled from the row that names it at column `first` when not yet met.
    Spelled of(std::uint32_t piece, const workbook::CellTextSource& cells, std::uint32_t row,
               std::uint32_t first) {
        if (piece >= spans_.size())
            spans_.resize(std::size_t{piece} + 1, Span{0, 0, kUnspelled});
        Span& span = spans_[piece];
        if (span.width == kUnspelled) {
            const std::uint32_t width = cells.pieceWidth(piece);
            const std::size_t start = bytes_.size();
            appendFields(bytes_, cells, row, first, width);
            span = {start, bytes_.size() - start, width};
        }
        return {std::string_view(bytes_).substr(span.start, span.length), span.width};
    }

private:
    static constexpr std::uint32_t kUnspelled = 0xFFFFFFFF;
    struct Span {
        std::size_t start;
        std::size_t length;
        std::uint32_t width;
    };
    std::string bytes_;
    std::vector<Span> spans_;
};

void appendPieceRow(std::string& out, PieceFields& fields, const workbook::CellTextSource& cells,
                    std::uint32_t row, const workbook::CellTextSource::RowPieces& pieces,
                    std::uint32_t columns) {
    std::uint32_t written = 0;
    for (const std::uint32_t piece : {pieces.first, pieces.second}) {
        if (piece == workbook::CellTextSource::RowPieces::kNone)
            break;
        if (written > 0)
            out += ';';
        const PieceFields::Spelled spelled = fields.of(piece, cells, row, written);
        out.append(spelled.fields);
        written += spelled.width;
    }
    // The empty fields after the pieces, each after its ";".
    const std::uint32_t filled = std::max<std::uint32_t>(written, 1);
    if (columns > filled)
        out.append(columns - filled, ';');
}

} // namespace

void writeCsv(const workbook::CellTextSource& cells, const std::filesystem::path& file) {
    const std::string fileName = file.filename().string();
    try {
        CsvOutput output(file, fileName);
        std::string& out = output.buffer();
        out += "\xEF\xBB\xBF";
        const std::uint32_t rows = cells.rowCount();
        const std::uint32_t columns = cells.columnCount();
        PieceFields pieceFields;
        for (std::uint32_t r = 0; r < rows; ++r) {
            if (const auto pieces = cells.rowPieces(r))
                appendPieceRow(out, pieceFields, cells, r, *pieces, columns);
            else
                appendFields(out, cells, r, 0, columns);
            out += "\r\n";
            output.flushIfFull();
        }
        output.finish();
    } catch (const std::bad_alloc&) {
        // CsvOutput has removed what it wrote on the way out.
        throw WorkbookError(workbook::outOfMemoryOnSaveMessage(fileName));
    }
}

} // namespace pairsheet::formats::csv
