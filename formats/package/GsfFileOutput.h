#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// libgsf's output type, named here so that users of this header need not include libgsf.
typedef struct _GsfOutput GsfOutput;

namespace pairsheet::formats::package {

// The file under a container that libgsf writes (a zip archive, an OLE2 compound file): opened
// for writing, closed with every error of the way reported, and removed when the write is given
// up. Only a regular file is ours to remove; a device such as /dev/full is left alone.
// Failures throw WorkbookError "Die Datei "<fileName>" kann nicht gespeichert werden. <reason>".
class GsfFileOutput {
public:
    GsfFileOutput(const std::filesystem::path& file, const std::string& fileName);
    ~GsfFileOutput();
    GsfFileOutput(const GsfFileOutput&) = delete;
    GsfFileOutput& operator=(const GsfFileOutput&) = delete;

    // The output the container writes into; valid until finish() or abandon().
    GsfOutput* sink() const { return sink_; }
    // The error code libgsf recorded on the sink, else errno, else EIO.
    int lastError() const;
    // Closes the sink (unless the container has closed it) and the file, flushing everything.
    // The container above must be closed already.
    void finish();
    // Drops the sink, closes the file and removes it. The container above must be released first.
    void abandon();
    // abandon(), then throws the German failure for the error code.
    [[noreturn]] void fail(int error);

private:
    std::filesystem::path file_;
    std::string fileName_;
    std::FILE* handle_ = nullptr;
    GsfOutput* sink_ = nullptr;
    bool ownsFile_ = false;
    bool finished_ = false;
};

} // namespace pairsheet::formats::package
