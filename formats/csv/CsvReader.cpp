#include "formats/csv/CsvReader.h"

#include "formats/csv/CsvText.h"
#include "formats/package/MarkupHead.h"
#include "workbook/MessageText.h"
#include "workbook/ReadProgress.h"
#include "workbook/SystemErrorReason.h"
#include "workbook/Utf8.h"
#include "workbook/WorkbookError.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <new>
#include <optional>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pairsheet::formats::csv {

using workbook::cellName;
using workbook::Sheet;
using workbook::utf16Length;
using workbook::Workbook;
using workbook::WorkbookError;

namespace {

// Lines looked at to pick the separator; enough for a header and some data, cheap on huge files.
constexpr int kSeparatorSampleLines = 20;
// The progress is reported at a line end once this much more text has been read: often enough
// for a stop to be heeded at once, seldom enough to cost nothing beside the parse.
constexpr std::size_t kReportBytes = std::size_t{64} << 10;

char detectSeparator(std::string_view text) {
    std::size_t semicolons = 0;
    std::size_t commas = 0;
    std::size_t tabs = 0;
    bool quoted = false;
    int lines = 0;
    for (std::size_t i = 0; i < text.size() && lines < kSeparatorSampleLines; ++i) {
        const char c = text[i];
        if (c == '"')
            quoted = !quoted; // a doubled quote flips twice, which is right
        else if (quoted)
            continue;
        else if (c == ';')
            ++semicolons;
        else if (c == ',')
            ++commas;
        else if (c == '\t')
            ++tabs;
        else if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    }
    if (semicolons >= commas && semicolons >= tabs)
        return ';';
    return commas >= tabs ? ',' : '\t';
}

// A regular file's bytes mapped into memory rather than read, for as long as the sheet read from
// it lives: its cells are views into these bytes, so the text is neither copied nor held twice. A
// file cut short by another program while it is open ends the server process (SIGBUS), which the
// program reports as a crashed server naming the file.
class MappedFile {
public:
    MappedFile(int fd, std::size_t size, const std::string& name) : size_(size) {
        // Populated at once: every page is read by the checks, the parse and the block sent.
        void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (at == MAP_FAILED) {
            if (errno == ENOMEM)
                throw WorkbookError(workbook::tooLargeForMemoryMessage(name));
            throw workbook::readFailure(name, errno);
        }
        data_ = static_cast<const char*>(at);
    }
    ~MappedFile() { ::munmap(const_cast<char*>(data_), size_); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view bytes() const { return {data_, size_}; }

private:
    const char* data_ = nullptr;
    std::size_t size_;
};

class CsvParser {
public:
    CsvParser(std::string_view text, char separator, Sheet& sheet, const std::string& fileName)
        : text_(text), separator_(separator), sheet_(sheet), fileName_(fileName) {
        fieldEnds_[static_cast<unsigned char>(separator)] = true;
        fieldEnds_['\n'] = true;
        fieldEnds_['\r'] = true;
    }

    void run() {
        const std::size_t size = text_.size();
        if (size == 0)
            return;
        std::size_t pos = 0;
        std::uint32_t row = 1;
        std::uint32_t column = 1;
        std::size_t nextReport = 0;
        std::string quoted;
        for (;;) {
            // A field goes to the sheet as a view of the text, unless its quotes have to go first:
            // a doubled quote inside, or text after the closing one.
            std::string_view field;
            if (text_[pos] == '"') {
                const std::size_t open = pos + 1;
                const std::size_t close = text_.find('"', open);
                if (close != std::string_view::npos &&
                    (close + 1 == size || isFieldEnd(close + 1))) {
                    field = text_.substr(open, close - open);
                    pos = close + 1;
                } else {
                    quoted.clear();
                    pos = readQuoted(open, quoted);
                    const std::size_t start = pos;
                    pos = fieldEnd(pos);
                    quoted.append(text_, start, pos - start);
                    field = quoted;
                }
            } else {
                const std::size_t start = pos;
                pos = fieldEnd(pos);
                field = text_.substr(start, pos - start);
            }
            store(row, column, field);
            if (pos < size && text_[pos] == separator_) {
                ++pos;
                ++column;
                if (pos == size) {
                    // A separator at the very end still opens one more empty field.
                    sheet_.markUsed(row, column);
                    return;
                }
                continue;
            }
            sheet_.markUsed(row, column);
            if (pos == size)
                return;
            pos += (text_[pos] == '\r' && pos + 1 < size && text_[pos + 1] == '\n') ? 2 : 1;
            if (pos == size)
                return; // the last line's break opens no further row
            if (pos >= nextReport) {
                workbook::reportBytesRead(pos, size);
                nextReport = pos + kReportBytes;
            }
            ++row;
            column = 1;
        }
    }

private:
    bool isFieldEnd(std::size_t pos) const {
        return fieldEnds_[static_cast<unsigned char>(text_[pos])];
    }

    // Unquoted fields, and anything after a closing quote, run up to the separator or line end.
    std::size_t fieldEnd(std::size_t pos) const {
        while (pos < text_.size() && !isFieldEnd(pos))
            ++pos;
        return pos;
    }

    // Reads a quoted field's content from just after its opening quote; returns the position after
    // the closing quote. A quote that is never closed takes the rest of the file, as spreadsheet
    // applications do.
    std::size_t readQuoted(std::size_t pos, std::string& field) {
        for (;;) {
            const std::size_t quote = text_.find('"', pos);
            if (quote == std::string_view::npos) {
                field.append(text_, pos);
                return text_.size();
            }
            field.append(text_, pos, quote - pos);
            if (quote + 1 < text_.size() && text_[quote + 1] == '"') {
                field += '"';
                pos = quote + 2;
            } else {
                return quote + 1;
            }
        }
    }

    void store(std::uint32_t row, std::uint32_t column, std::string_view field) {
        if (field.empty())
            return;
        if (field.size() > workbook::kMaxCellTextLength &&
            utf16Length(field) > workbook::kMaxCellTextLength)
            fail("enthält in Zelle " + cellName(row, column) +
                 " einen Text mit mehr als 32.767 Zeichen; eine Zelle fasst höchstens 32.767 "
                 "Zeichen.");
        sheet_.setText(row, column, field);
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw WorkbookError("Die Datei \"" + fileName_ + "\" " + what);
    }

    std::string_view text_;
    char separator_;
    Sheet& sheet_;
    const std::string& fileName_;
    std::array<bool, 256> fieldEnds_{};
};

// owner, when given, keeps bytes alive; the sheet then holds it and keeps its cells as views of
// the text instead of copies.
Workbook parse(std::string_view bytes, const std::string& displayName,
               std::shared_ptr<const void> owner) {
    try {
        auto decoded = std::make_shared<std::string>();
        const std::string_view text = decodeCsvText(bytes, *decoded);
        if (isBinaryContent(bytes, text))
            throw notATable(displayName);
        Workbook book;
        book.sheets.emplace_back();
        Sheet& sheet = book.sheets.back();
        sheet.name = std::filesystem::path(displayName).stem().string();
        if (text.data() == decoded->data())
            sheet.holdText(std::move(decoded), text);
        else if (owner)
            sheet.holdText(std::move(owner), text);
        CsvParser(text, detectSeparator(text), sheet, displayName).run();
        return book;
    } catch (const std::bad_alloc&) {
        throw WorkbookError(workbook::tooLargeForMemoryMessage(displayName));
    }
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Pipes and devices have no size to map: they are read to their end.
std::string readAll(int fd, const std::string& name) {
    std::string bytes;
    try {
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got == 0)
                break;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                throw workbook::readFailure(name, errno);
            }
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
    } catch (const std::bad_alloc&) {
        throw WorkbookError(workbook::tooLargeForMemoryMessage(name));
    }
    return bytes;
}

// A CSV file is one sheet, named after the file and read whole on opening: its one sheet is always
// the one asked for. Asked for again, it is read again.
class CsvFile : public workbook::WorkbookFile {
public:
    explicit CsvFile(std::filesystem::path file)
        : WorkbookFile(file.filename().string()), file_(std::move(file)),
          sheet_(std::move(readCsv(file_).sheets.front())) {
        setSheets({sheet_->name}, 0);
    }

protected:
    Sheet parseSheet(std::size_t) override {
        if (!sheet_)
            return std::move(readCsv(file_).sheets.front());
        Sheet sheet = std::move(*sheet_);
        sheet_.reset();
        return sheet;
    }

private:
    std::filesystem::path file_;
    std::optional<Sheet> sheet_;
};

} // namespace

WorkbookError notATable(const std::string& displayName) {
    return WorkbookError("Die Datei \"" + displayName +
                         "\" ist keine Tabelle (Excel, OpenDocument oder CSV).");
}

Workbook readCsv(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw workbook::readFailure(name, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw workbook::readFailure(name, errno);
    if (S_ISDIR(info.st_mode))
        throw workbook::readFailure(name, EISDIR);
    // A size of 0 may still come with content, as files under /proc do.
    if (!S_ISREG(info.st_mode) || info.st_size == 0) {
        auto bytes = std::make_shared<const std::string>(readAll(fd.get(), name));
        return parse(*bytes, name, bytes);
    }
    auto mapped =
        std::make_shared<const MappedFile>(fd.get(), static_cast<std::size_t>(info.st_size), name);
    return parse(mapped->bytes(), name, mapped);
}

std::unique_ptr<workbook::WorkbookFile> openCsv(const std::filesystem::path& file) {
    return std::make_unique<CsvFile>(file);
}

Workbook readCsvBytes(std::string_view bytes, const std::string& displayName) {
    return parse(bytes, displayName, nullptr);
}

bool readsAsCsv(std::string_view head) {
    return !formats::package::markupRoot(head);
}

} // namespace pairsheet::formats::csv
