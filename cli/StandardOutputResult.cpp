/*
 * Passes a saved result to a descriptor by way of a temporary folder. The constructor makes the
 * folder, the caller saves under fileName(), copyTo reads that file block by block and writes it
 * out, and the destructor removes the folder. The save has to come before copyTo, which otherwise
 * finds no file to open.
 */
#include "cli/StandardOutputResult.h"

#include "workbook/SystemErrorReason.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

namespace pairsheet {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::runtime_error outputFailure(int error) {
    return std::runtime_error(
        "Das Ergebnis konnte nicht auf die Standardausgabe geschrieben werden: " +
        workbook::systemErrorReason(error, workbook::FileAccess::Write));
}

// Writes all of the bytes, resuming after interruptions and partial writes.
void writeAll(int descriptor, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(descriptor, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EPIPE)
                throw OutputClosed();
            throw outputFailure(errno);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Holds off SIGPIPE while it lives, so that a closed pipe shows as EPIPE.
class PipeSignalHeldOff {
public:
    // Changes the signal's handling for the whole process, not just this thread, and keeps the
    // earlier one for the destructor to put back.
    PipeSignalHeldOff() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~PipeSignalHeldOff() { sigaction(SIGPIPE, &previous_, nullptr); }
    PipeSignalHeldOff(const PipeSignalHeldOff&) = delete;
    PipeSignalHeldOff& operator=(const PipeSignalHeldOff&) = delete;

private:
    struct sigaction previous_ {};
};

// A descriptor that fstat fails on counts as not regular, so copyTo drops the mark for it.
bool isRegularFile(int descriptor) {
    struct stat status {};
    return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

StandardOutputResult::StandardOutputResult() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR is treated like an unset one. mkdtemp replaces the six X in place, so the
    // pattern must be writable, and folder_ can take it only afterwards.
    std::string pattern =
        (std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "pairsheet-match-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(
            "Für das Ergebnis auf der Standardausgabe fehlt ein Ordner für Zwischendateien: " +
            workbook::systemErrorReason(errno, workbook::FileAccess::Write));
    folder_ = pattern;
}

StandardOutputResult::~StandardOutputResult() {
    std::error_code ignored; // a folder left behind in TMPDIR harms nothing the run reports on
    std::filesystem::remove_all(folder_, ignored);
}

std::string StandardOutputResult::fileName() const {
    return (folder_ / "Ergebnis.csv").string();
}

void StandardOutputResult::copyTo(int descriptor) const {
    const int file = open(fileName().c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        throw workbook::readFailure(fileName(), errno);
    // False from the outset for a regular file, which lets the mark through.
    bool atStart = !isRegularFile(descriptor);
    std::vector<char> buffer(1 << 16);
    const PipeSignalHeldOff heldOff;
    try {
        for (;;) {
            ssize_t got = read(file, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw workbook::readFailure(fileName(), errno);
            if (got == 0)
                break;
            std::string_view bytes(buffer.data(), static_cast<std::size_t>(got));
            // The writer puts the mark first, in one piece with what follows.
            if (atStart && bytes.starts_with(kByteOrderMark))
                bytes.remove_prefix(kByteOrderMark.size());
            // Only the first block can lose the mark; the same three bytes at the start of a later
            // block are content. A full first block of 65,536 bytes with the mark sends 65,533.
            atStart = false;
            writeAll(descriptor, bytes.data(), bytes.size());
        }
    } catch (...) {
        // The file is a bare descriptor, so the error path closes it by hand, then passes the same
        // exception on, OutputClosed included.
        close(file);
        throw;
    }
    close(file);
}

} // namespace pairsheet
