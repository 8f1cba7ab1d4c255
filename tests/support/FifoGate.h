#pragma once

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace pairsheet::test {

// The side of a test server that stands at a gate: it writes a byte into the FIFO folder/arrived,
// so that the test knows it stands there, then waits for a byte from the FIFO folder/release.
inline void standAtGate(const std::string& folder) {
    const auto openRetrying = [](const std::string& path, int flags) {
        int fd;
        while ((fd = ::open(path.c_str(), flags)) < 0 && errno == EINTR) {
        }
        return fd;
    };
    const auto passByte = [](int fd, bool write) {
        char byte = 1;
        while ((write ? ::write(fd, &byte, 1) : ::read(fd, &byte, 1)) < 0 && errno == EINTR) {
        }
        ::close(fd);
    };
    // Opened for writing too, so that the test's opening for writing finds a reader and never
    // waits, and the read below waits for the byte.
    const int release = openRetrying(folder + "/release", O_RDWR);
    passByte(openRetrying(folder + "/arrived", O_WRONLY), true);
    passByte(release, false);
}

} // namespace pairsheet::test
