#include "CsvReader.h"

#include "CsvText.h"
#include "MessageText.h"
#include "SystemErrorReason.h"
#include "Utf8.h"
#include "WorkbookError.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <new>

#include <fcntl.h>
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

class CsvParser {
public:
    CsvParser(std::string_view text, char separator, Sheet& sheet, const std::string& fileName)
        : text_(text), separator_(separator), sheet_(sheet), fileName_(fileName) {}

    void run() {
        const std::size_t size = text_.size();
        if (size == 0)
            return;
        std::size_t pos = 0;
        std::uint32_t row = 1;
        std::uint32_t column = 1;
        std::string field;
        for (;;) {
            field.clear();
            if (text_[pos] == '"')
                pos = readQuoted(pos + 1, field);
            // Unquoted fields, and anything after a closing quote, run up to the separator or line
            // end.
            const std::size_t start = pos;
            while (pos < size && text_[pos] != separator_ && text_[pos] != '\n' &&
                   text_[pos] != '\r')
                ++pos;
            field.append(text_, start, pos - start);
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
            ++row;
            column = 1;
        }
    }

private:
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

    void store(std::uint32_t row, std::uint32_t column, const std::string& field) {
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
};

Workbook parse(std::string_view bytes, const std::string& displayName) {
    try {
        std::string decoded;
        const std::string_view text = decodeCsvText(bytes, decoded);
        if (isBinaryContent(bytes, text))
            throw notATable(displayName);
        Workbook book;
        book.sheets.emplace_back();
        Sheet& sheet = book.sheets.back();
        sheet.name = std::filesystem::path(displayName).stem().string();
        CsvParser(text, detectSeparator(text), sheet, displayName).run();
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

std::string readWholeFile(const std::filesystem::path& file, const std::string& name) {
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw workbook::readFailure(name, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw workbook::readFailure(name, errno);
    if (S_ISDIR(info.st_mode))
        throw workbook::readFailure(name, EISDIR);
    std::string bytes;
    try {
        bytes.reserve(S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0);
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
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

} // namespace

WorkbookError notATable(const std::string& displayName) {
    return WorkbookError("Die Datei \"" + displayName +
                         "\" ist keine Tabelle (Excel, OpenDocument oder CSV).");
}

Workbook readCsv(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    return parse(readWholeFile(file, name), name);
}

Workbook readCsvBytes(std::string_view bytes, const std::string& displayName) {
    return parse(bytes, displayName);
}

} // namespace pairsheet::format_csv
