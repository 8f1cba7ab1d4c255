#include "formats/package/GsfFileInput.h"

#include "workbook/SystemErrorReason.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pairsheet::formats::package {

GsfPtr<GsfInput> openFileInput(const std::filesystem::path& file, const std::string& displayName) {
    initGsf();
    // The file is opened here rather than by libgsf so that the reason the system gives reaches
    // the user unchanged.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw workbook::readFailure(displayName, errno);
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
    GsfPtr<GsfInput> input(gsf_input_stdio_new_FILE(file.c_str(), stream, FALSE));
    if (!input) {
        std::fclose(stream);
        throw workbook::readFailure(displayName, EIO);
    }
    return input;
}

} // namespace pairsheet::formats::package
