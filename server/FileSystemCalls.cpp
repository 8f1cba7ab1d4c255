/*
 * Forwards each call to the system function of the same purpose, adding only the close-on-exec
 * flag to new descriptors so that programs started later do not inherit them.
 */
#include "server/FileSystemCalls.h"

#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pairsheet::server {

int FileSystemCalls::mkstemp(char* pattern) {
    return ::mkostemp(pattern, O_CLOEXEC);
}

int FileSystemCalls::open(const char* path, int flags) {
    // No mode is passed on, so flags must not include O_CREAT, which needs one.
    return ::open(path, flags | O_CLOEXEC);
}

int FileSystemCalls::fchown(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group);
}

int FileSystemCalls::fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}

int FileSystemCalls::fsync(int fd) {
    return ::fsync(fd);
}

int FileSystemCalls::close(int fd) {
    return ::close(fd);
}

int FileSystemCalls::rename(const char* from, const char* to) {
    return ::rename(from, to);
}

int FileSystemCalls::unlink(const char* path) {
    return ::unlink(path);
}

FileSystemCalls& FileSystemCalls::system() {
    // Created on the first call, once even when threads race.
    static FileSystemCalls calls;
    return calls;
}

} // namespace pairsheet::server
