#include "CsvReader.h"

#include "CsvText.h"
#include "MessageText.h"
#include "ReadProgress.h"
#include "SystemErrorReason.h"
#include "Utf8.h"
#include "WorkbookError.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <new>
#include <optional>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pairsheet::format_csv {

using workbook::cellName;
using workbook::Sheet;
using workbook::utf16Length;
using workbook::Workbook;
using workbook::WorkbookError;

namespace {

// Lines looked at to pick the separator; enough for a header and some data, cheap on huge files.
constexpr int kSeparatorSampleLines = 20;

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

// A regular file's bytes mapped into memory rather than read: the pages already parsed can be
// handed back, so a large file never sits in memory whole beside the cells made of it. A file
// cut short by another program while it is read ends the server process (SIGBUS), which the
// program reports as a crashed server naming the file.
class MappedFile {
public:
    MappedFile(int fd, std::size_t size, const std::string& name) : size_(size) {
        void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (at == MAP_FAILED) {
            if (errno == ENOMEM)
                throw WorkbookError("Die Datei \"" + name +
                                    "\" ist zu groß für den verfügbaren Arbeitsspeicher.");
            throw workbook::readFailure(name, errno);
        }
        data_ = static_cast<const char*>(at);
        ::madvise(at, size, MADV_SEQUENTIAL);
    }
    ~MappedFile() { ::munmap(const_cast<char*>(data_), size_); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view bytes() const { return {data_, size_}; }

    // Hands back every page, once a pass over all of them is done.
    void releaseAll() {
        ::madvise(const_cast<char*>(data_), size_, MADV_DONTNEED);
        released_ = 0;
    }

    // Hands back the whole pages from the last one handed back up to position, once enough have
    // gathered to be worth a call; a position outside the file (text decoded elsewhere) hands back
    // nothing. Reading them again would only cost a second read from the page cache.
    void releaseBefore(const char* position) {
        if (position < data_ || position > data_ + size_)
            return;
        static const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t end = static_cast<std::size_t>(position - data_) / pageSize * pageSize;
        if (end < released_ + kReleaseStep)
            return;
        ::madvise(const_cast<char*>(data_) + released_, end - released_, MADV_DONTNEED);
        released_ = end;
    }

private:
    static constexpr std::size_t kReleaseStep = std::size_t{8} << 20;
    const char* data_ = nullptr;
    std::size_t size_;
    std::size_t released_ = 0;
};

class CsvParser {
public:
    CsvParser(std::string_view text, char separator, Sheet& sheet, const std::string& fileName,
              MappedFile* mapped)
        : text_(text), separator_(separator), sheet_(sheet), fileName_(fileName), mapped_(mapped) {}

    void run() {
        const std::size_t size = text_.size();
        if (size == 0)
            return;
        std::size_t pos = 0;
        std::uint32_t row = 1;
        std::uint32_t column = 1;
        std::string quoted;
        for (;;) {
            // An unquoted field goes to the sheet straight from the text; a quoted one is built
            // without its quotes first.
            std::string_view field;
            if (text_[pos] == '"') {
                quoted.clear();
                pos = readQuoted(pos + 1, quoted);
                const std::size_t start = pos;
                pos = fieldEnd(pos);
                quoted.append(text_, start, pos - start);
                field = quoted;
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
            workbook::reportBytesRead(pos, size);
            ++row;
            column = 1;
            if (mapped_)
                mapped_->releaseBefore(text_.data() + pos);
        }
    }

private:
    // Unquoted fields, and anything after a closing quote, run up to the separator or line end.
    std::size_t fieldEnd(std::size_t pos) const {
        while (pos < text_.size() && text_[pos] != separator_ && text_[pos] != '\n' &&
               text_[pos] != '\r')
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
    MappedFile* mapped_;
};

// mapped, when given, holds bytes; what decoding and parsing have passed is handed back.
Workbook parse(std::string_view bytes, const std::string& displayName, MappedFile* mapped) {
    try {
        std::string decoded;
        const std::string_view text = decodeCsvText(bytes, decoded);
        if (isBinaryContent(bytes, text))
            throw notATable(displayName);
        // Decoding has read every page; parsing reads the file again from its start, or not at
        // all when the text was decoded elsewhere.
        if (mapped)
            mapped->releaseAll();
        Workbook book;
        book.sheets.emplace_back();
        Sheet& sheet = book.sheets.back();
        sheet.name = std::filesystem::path(displayName).stem().string();
        CsvParser(text, detectSeparator(text), sheet, displayName, mapped).run();
        return book;
    } catch (const std::bad_alloc&) {
        throw WorkbookError("Die Datei \"" + displayName +
                            "\" ist zu groß für den verfügbaren Arbeitsspeicher.");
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
        throw WorkbookError("Die Datei \"" + name +
                            "\" ist zu groß für den verfügbaren Arbeitsspeicher.");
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
    if (!S_ISREG(info.st_mode) || info.st_size == 0)
        return parse(readAll(fd.get(), name), name, nullptr);
    MappedFile mapped(fd.get(), static_cast<std::size_t>(info.st_size), name);
    return parse(mapped.bytes(), name, &mapped);
}

std::unique_ptr<workbook::WorkbookFile> openCsv(const std::filesystem::path& file) {
    return std::make_unique<CsvFile>(file);
}

Workbook readCsvBytes(std::string_view bytes, const std::string& displayName) {
    return parse(bytes, displayName, nullptr);
}

} // namespace pairsheet::format_csv
