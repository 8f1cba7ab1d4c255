#include "formats/csv/CsvReader.h"

#include "formats/csv/CsvText.h"
#include "formats/package/MarkupHead.h"
#include "workbook/MessageText.h"
#include "workbook/ReadProgress.h"
#include "workbook/SystemErrorReason.h"
#include "workbook/Utf8.h"
#include "workbook/WorkbookError.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>

#include <fcntl.h>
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
// A regular file is read in pieces of this size, each reported as progress.
constexpr std::size_t kReadBytes = std::size_t{1} << 20;

// Receives how far the parse has come through the text.
using ParseProgress = std::function<void(std::uint64_t consumed, std::uint64_t total)>;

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
    CsvParser(std::string_view text, char separator, Sheet& sheet, const std::string& fileName,
              const ParseProgress& progress)
        : text_(text), separator_(separator), sheet_(sheet), fileName_(fileName),
          progress_(progress) {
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
                progress_(pos, size);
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
    const ParseProgress& progress_;
    std::array<bool, 256> fieldEnds_{};
};

// owner, when given, keeps bytes alive; the sheet then holds it and keeps its cells as views of
// the text instead of copies.
Workbook parse(std::string_view bytes, const std::string& displayName,
               std::shared_ptr<const void> owner, const ParseProgress& progress) {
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
        CsvParser(text, detectSeparator(text), sheet, displayName, progress).run();
        return book;
    } catch (const std::bad_alloc&) {
        throw WorkbookError(workbook::tooLargeForMemoryMessage(displayName));
    }
}

const ParseProgress kWholeProgress = [](std::uint64_t consumed, std::uint64_t total) {
    workbook::reportBytesRead(consumed, total);
};

// A file read from its disk reports its read as the first half of its progress, its parse as
// the second.
const ParseProgress kSecondHalfProgress = [](std::uint64_t consumed, std::uint64_t total) {
    workbook::reportBytesRead(total / 2 + consumed / 2, total);
};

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

bool sameVersion(const struct stat& before, const struct stat& after) {
    return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

// A file's bytes in memory and what keeps them there.
struct HeldBytes {
    std::shared_ptr<const void> owner;
    std::string_view bytes;
};

// A regular file's bytes, read rather than mapped: another program may cut a file short while it
// is read, and a mapping would then end the process at the first page past the new end. A change
// of size or modification time while it is read makes the bytes a mix of two versions, which is
// refused. The memory is taken uninitialised, so the read is the only pass over it.
HeldBytes readRegularFile(int fd, const std::string& name) {
    struct stat before {};
    if (::fstat(fd, &before) != 0)
        throw workbook::readFailure(name, errno);
    if (S_ISDIR(before.st_mode))
        throw workbook::readFailure(name, EISDIR);
    const auto size = static_cast<std::size_t>(before.st_size);
    std::shared_ptr<char[]> bytes;
    try {
        bytes = std::make_shared_for_overwrite<char[]>(size);
    } catch (const std::bad_alloc&) {
        throw WorkbookError(workbook::tooLargeForMemoryMessage(name));
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, bytes.get() + done, std::min(kReadBytes, size - done),
                                    static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw workbook::readFailure(name, errno);
        if (got == 0)
            throw changedWhileRead(name);
        done += static_cast<std::size_t>(got);
        workbook::reportBytesRead(done / 2, size);
    }
    struct stat after {};
    if (::fstat(fd, &after) != 0)
        throw workbook::readFailure(name, errno);
    if (!sameVersion(before, after))
        throw changedWhileRead(name);
    return {bytes, std::string_view(bytes.get(), size)};
}

// Pipes and devices have no size: they are read to their end.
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

// A CSV file is one sheet, read whole on opening: its one sheet is always the one asked for. The
// file's bytes stay, so that it can be asked for again.
class CsvFile : public workbook::WorkbookFile {
public:
    CsvFile(HeldBytes held, const std::string& displayName, const ParseProgress& progress)
        : WorkbookFile(displayName), held_(std::move(held)), displayName_(displayName),
          sheet_(
              std::move(parse(held_.bytes, displayName_, held_.owner, progress).sheets.front())) {
        setSheets({sheet_->name}, 0);
    }

protected:
    Sheet parseSheet(std::size_t) override {
        if (!sheet_)
            return std::move(
                parse(held_.bytes, displayName_, held_.owner, kWholeProgress).sheets.front());
        Sheet sheet = std::move(*sheet_);
        sheet_.reset();
        return sheet;
    }

private:
    HeldBytes held_;
    std::string displayName_;
    std::optional<Sheet> sheet_;
};

} // namespace

WorkbookError notATable(const std::string& displayName) {
    return WorkbookError("Die Datei \"" + displayName +
                         "\" ist keine Tabelle (Excel, OpenDocument oder CSV).");
}

WorkbookError changedWhileRead(const std::string& displayName) {
    return WorkbookError("Die Datei \"" + displayName +
                         "\" wurde während des Lesens verändert; bitte erneut laden.");
}

bool startsAsText(std::string_view firstBytes) {
    std::string decoded;
    return !isBinaryContent(firstBytes, decodeCsvText(firstBytes, decoded));
}

Workbook readCsv(const std::filesystem::path& file) {
    Workbook book;
    book.sheets.push_back(openCsv(file)->readSheet(0));
    return book;
}

std::unique_ptr<workbook::WorkbookFile> openCsv(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw workbook::readFailure(name, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw workbook::readFailure(name, errno);
    if (S_ISDIR(info.st_mode))
        throw workbook::readFailure(name, EISDIR);
    // A size of 0 may still come with content, as files under /proc do; pipes and devices have
    // no size at all. Both are read to their end.
    if (!S_ISREG(info.st_mode) || info.st_size == 0)
        return openCsvBytes(std::make_shared<const std::string>(readAll(fd.get(), name)), name);
    return openCsv(fd.get(), name);
}

std::unique_ptr<workbook::WorkbookFile> openCsv(int fd, const std::string& displayName) {
    return std::make_unique<CsvFile>(readRegularFile(fd, displayName), displayName,
                                     kSecondHalfProgress);
}

std::unique_ptr<workbook::WorkbookFile> openCsvBytes(std::shared_ptr<const std::string> bytes,
                                                     const std::string& displayName) {
    const std::string_view view = *bytes;
    return std::make_unique<CsvFile>(HeldBytes{std::move(bytes), view}, displayName,
                                     kWholeProgress);
}

Workbook readCsvBytes(std::string_view bytes, const std::string& displayName) {
    return parse(bytes, displayName, nullptr, kWholeProgress);
}

bool readsAsCsv(std::string_view head) {
    return !formats::package::markupRoot(head) && startsAsText(head);
}

} // namespace pairsheet::formats::csv
