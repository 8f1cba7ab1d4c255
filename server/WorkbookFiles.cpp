#include "WorkbookFiles.h"

#include "CsvReader.h"
#include "CsvWriter.h"
#include "DispatchSupport.h"
#include "OdsReader.h"
#include "OdsWriter.h"
#include "WorkbookError.h"
#include "XlsReader.h"
#include "XlsWriter.h"
#include "XlsxReader.h"
#include "XlsxWriter.h"
#include "ZipPackage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pairsheet::server {

namespace fs = std::filesystem;

namespace {

enum class FileKind { Xls, Xlsx, Ods, Csv };

std::string reasonFor(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "Keine Berechtigung, in diesen Ordner zu schreiben";
    case EROFS:
        return "Der Datenträger ist schreibgeschützt";
    case ENOSPC:
    case EDQUOT:
        return "Auf dem Datenträger ist nicht genug Platz";
    case EFBIG:
        return "Die Datei würde größer, als das System erlaubt";
    case ENAMETOOLONG:
        return "Der Dateiname ist zu lang";
    case ENOENT:
        return "Der Ordner ist nicht vorhanden";
    case ENOTDIR:
        return "Ein Teil des Pfades ist kein Ordner";
    case EISDIR:
        return "Unter diesem Namen gibt es bereits einen Ordner";
    default:
        return std::string("Systemfehler (") + std::strerror(error) + ")";
    }
}

[[noreturn]] void failSave(const std::string& fileName, int error) {
    throwRefusal("Die Datei \"" + fileName +
                 "\" konnte nicht gespeichert werden: " + reasonFor(error));
}

// From the last dot of the name on, also when the name starts with it: ".csv" is a CSV file.
std::string lowerExtension(const fs::path& file) {
    const std::string name = file.filename().string();
    const std::size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

FileKind sniff(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throwRefusal("Die Datei \"" + fileName +
                     "\" kann nicht geöffnet werden: " + reasonFor(errno));
    char head[8] = {};
    in.read(head, sizeof head);
    const std::string_view bytes(head, static_cast<std::size_t>(in.gcount()));
    if (bytes == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return FileKind::Xls;
    if (bytes.substr(0, 4) != std::string_view("PK\x03\x04", 4))
        return FileKind::Csv;
    auto package = format_package::ZipPackage::openFile(fileName);
    if (package.contains("xl/workbook.xml"))
        return FileKind::Xlsx;
    if (package.contains("mimetype") &&
        package.read("mimetype").starts_with("application/vnd.oasis.opendocument.spreadsheet"))
        return FileKind::Ods;
    throwRefusal("Die Datei \"" + fileName +
                 "\" ist ein Zip-Archiv, aber weder eine Excel- noch eine OpenDocument-Tabelle");
}

// Replaces every occurrence of the temporary file's name in a writer's message by the name the
// caller chose: the user never sees the temporary file.
std::string withTargetName(std::string message, const std::string& temporary,
                           const std::string& target) {
    for (std::size_t at = message.find(temporary); at != std::string::npos;
         at = message.find(temporary, at + target.size()))
        message.replace(at, temporary.size(), target);
    return message;
}

// Removes the temporary file unless it has been renamed over the target.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }
    void keep() { path_.clear(); }

private:
    std::string path_;
};

mode_t newFileMode(const fs::path& target) {
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

using Writer = std::function<void(const fs::path&)>;

Writer writerFor(const workbook::CellTextSource& cells, const std::string& sheetName,
                 const fs::path& target) {
    const std::string ext = lowerExtension(target);
    if (ext == ".csv")
        return [&cells](const fs::path& file) { format_csv::writeCsv(cells, file); };
    if (ext == ".xlsx")
        return [&cells, sheetName](const fs::path& file) {
            format_xlsx::writeXlsx(cells, sheetName, file);
        };
    if (ext == ".ods")
        return [&cells, sheetName](const fs::path& file) {
            format_ods::writeOds(cells, sheetName, file);
        };
    return
        [&cells, sheetName](const fs::path& file) { format_xls::writeXls(cells, sheetName, file); };
}

} // namespace

workbook::Workbook openWorkbookFile(const std::string& fileName) {
    std::error_code error;
    const auto status = fs::status(fileName, error);
    if (fileName.empty() || status.type() == fs::file_type::not_found)
        throwRefusal("Die Datei \"" + fileName + "\" wurde nicht gefunden");
    if (status.type() == fs::file_type::directory)
        throwRefusal("\"" + fileName + "\" ist ein Ordner und keine Arbeitsmappe");
    try {
        workbook::Workbook book;
        switch (sniff(fileName)) {
        case FileKind::Xls:
            book = format_xls::readXls(fileName);
            break;
        case FileKind::Csv:
            book = format_csv::readCsv(fileName);
            break;
        case FileKind::Xlsx:
            book = format_xlsx::readXlsx(fileName);
            break;
        case FileKind::Ods:
            book = format_ods::readOds(fileName);
            break;
        }
        return book;
    } catch (const workbook::WorkbookError& e) {
        throwRefusal(e.what());
    } catch (const std::bad_alloc&) {
        throwRefusal("Die Datei \"" + fileName +
                     "\" kann nicht geöffnet werden: Der Arbeitsspeicher reicht nicht aus");
    }
}

void saveWorkbookFile(const workbook::CellTextSource& cells, const std::string& sheetName,
                      const std::string& fileName) {
    const fs::path target(fileName);
    const std::string targetName = target.filename().string();
    if (fileName.empty() || targetName.empty())
        failSave(fileName, ENOENT);
    std::error_code statError;
    if (fs::is_directory(target, statError))
        failSave(fileName, EISDIR);

    // The temporary name must fit into a folder entry even when the target's name only just does.
    std::string stem = "." + targetName;
    if (stem.size() > 255 - 7)
        stem.resize(255 - 7);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string pattern = (folder / (stem + ".XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int created = ::mkstemp(buffer.data());
    if (created < 0)
        failSave(fileName, errno);
    ::close(created);
    TemporaryFile temporary(buffer.data());
    const std::string temporaryName = fs::path(temporary.path()).filename().string();

    try {
        writerFor(cells, sheetName, target)(temporary.path());
    } catch (const workbook::WorkbookError& e) {
        throwRefusal(withTargetName(e.what(), temporaryName, targetName));
    } catch (const std::bad_alloc&) {
        throwRefusal("Die Datei \"" + fileName +
                     "\" konnte nicht gespeichert werden: Der Arbeitsspeicher reicht nicht aus");
    }

    const int written = ::open(temporary.path().c_str(), O_RDWR | O_CLOEXEC);
    if (written < 0)
        failSave(fileName, errno);
    const bool flushed = ::fchmod(written, newFileMode(target)) == 0 && ::fsync(written) == 0;
    const int flushError = errno;
    ::close(written);
    if (!flushed)
        failSave(fileName, flushError);
    if (::rename(temporary.path().c_str(), target.c_str()) != 0)
        failSave(fileName, errno);
    temporary.keep();
    // The rename itself is made durable by flushing the folder; a folder that cannot be opened
    // for that still holds the complete file.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace pairsheet::server
