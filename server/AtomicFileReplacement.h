#pragma once

#include "server/FileSystemCalls.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>

namespace pairsheet::server {

// The file a save replaces: the name as given or, for a symbolic link, the end of its chain of
// links, so that the link stays a link.
struct ReplacementTarget {
    enum class Kind { Missing, RegularFile, Folder, Fifo, Device, Socket };

    std::filesystem::path requested; // the name as the caller gave it
    std::filesystem::path path;
    Kind kind = Kind::Missing;
    struct stat status {}; // of an existing target
    bool writable = true;  // for the effective user, as the system would decide on open()
};

// Thrown by AtomicFileReplacement::commit when the name no longer leads to the file it led to at
// the start: another program put a file there, removed or moved it, or pointed a link elsewhere.
class TargetChanged : public std::runtime_error {
public:
    TargetChanged() : std::runtime_error("target changed during the replacement") {}
};

// Replaces a file atomically: the new content is written into a temporary file beside the target
// (".<name>.pairsheet-XXXXXX", recognisable when a killed process leaves one), which gets the old
// file's permission bits, is flushed to disk and renamed over the target; then the folder is
// flushed so that the rename survives a power cut. Until commit() has renamed it, the destructor
// removes the temporary file and the target stays as it was.
class AtomicFileReplacement {
public:
    // Follows fileName's chain of symbolic links. A dangling link leads to the missing file it
    // names. Throws std::system_error (ENOENT for a name without a file part, ELOOP for a loop,
    // or what lstat, readlink and access report).
    static ReplacementTarget resolve(const std::filesystem::path& fileName);

    // Creates the temporary file in the target's folder, its name shortened to fit a folder
    // entry. Throws std::system_error when it cannot be created.
    explicit AtomicFileReplacement(ReplacementTarget target,
                                   FileSystemCalls& calls = FileSystemCalls::system());
    ~AtomicFileReplacement();
    AtomicFileReplacement(const AtomicFileReplacement&) = delete;
    AtomicFileReplacement& operator=(const AtomicFileReplacement&) = delete;

    // Makes SIGINT, SIGHUP and SIGTERM remove the temporary file of a replacement not yet
    // committed, then end the process by the same signal, so that a server ended in the middle
    // of a save (by the program, or by a terminal that closes or is interrupted) leaves the
    // folder as it was.
    static void removeTemporaryFileOnTermination();

    // Where the new content is to be written.
    const std::filesystem::path& temporaryPath() const { return temporary_; }

    // Gives the written temporary file the old file's permission bits, and its owner and group
    // where the process may set them (an ordinary user cannot give a file away: the file then
    // belongs to the saving user, and when the group cannot be kept either its permission bits
    // take those of others, so that no one gains access through the saving user's group). A new
    // file gets 0666 less the umask. Then flushes it and calls confirm, the last moment to give
    // the replacement up: what confirm throws passes on with the target unchanged, and the
    // destructor removes the temporary file. Otherwise renames it over the target and flushes
    // the folder. Just before the rename the name is resolved again: when it no longer leads to
    // the file of the same device, inode and kind it led to at the start (or to no file, as
    // then), TargetChanged is thrown and nothing at the target is touched. Throws
    // std::system_error; up to the rename the target is unchanged.
    void commit(const std::function<void()>& confirm);

private:
    void keepOwnerAndPermissions(int fd);

    ReplacementTarget target_;
    FileSystemCalls& calls_;
    std::filesystem::path temporary_;
    bool committed_ = false;
};

} // namespace pairsheet::server
