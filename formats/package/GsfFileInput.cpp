#include "formats/package/GsfFileInput.h"

#include "workbook/SystemErrorReason.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pairsheet::formats::package {

namespace {

// Takes over fd, which is closed on every path.
GsfPtr<GsfInput> inputOwning(int fd, const std::string& displayName) {
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode))
        error = ESPIPE; // a pipe or device cannot be read at random places
    FILE* stream = error == 0 ? ::fdopen(fd, "rb") : nullptr;
    if (stream == nullptr) {
        if (error == 0)
            error = errno;
        ::close(fd);
        throw workbook::readFailure(displayName, error);
    }
    // A descriptor shared with its opener may stand anywhere in the file.
    std::rewind(stream);
    GsfPtr<GsfInput> input(gsf_input_stdio_new_FILE(displayName.c_str(), stream, FALSE));
    if (!input) {
        std::fclose(stream);
        throw workbook::readFailure(displayName, EIO);
    }
    return input;
}

} // namespace

GsfPtr<GsfInput> openFileInput(const std::filesystem::path& file, const std::string& displayName) {
    initGsf();
    // The file is opened here rather than by libgsf so that the reason the system gives reaches
    // the user unchanged.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw workbook::readFailure(displayName, errno);
    return inputOwning(fd, displayName);
}

GsfPtr<GsfInput> openDescriptorInput(int fd, const std::string& displayName) {
    initGsf();
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        throw workbook::readFailure(displayName, errno);
    return inputOwning(own, displayName);
}

} // namespace pairsheet::formats::package
