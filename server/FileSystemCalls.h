#pragma once

#include <sys/types.h>

namespace pairsheet::server {

// The system calls that replace a file, behind one seam so that a test can record their order or
// make one of them fail. Each returns what the system call returns and leaves errno as it set it.
class FileSystemCalls {
public:
    virtual ~FileSystemCalls() = default;

    virtual int mkstemp(char* pattern);
    virtual int open(const char* path, int flags);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);

    // The calls as the system makes them.
    static FileSystemCalls& system();
};

} // namespace pairsheet::server
