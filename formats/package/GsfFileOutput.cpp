/*
 * Owns a C stream and the libgsf sink on top of it while a container is written. The constructor
 * opens both, finish() closes the sink and then the stream and checks each step, and a failure
 * after the open goes through fail(), which cleans up with abandon() before it throws. finished_
 * tells the destructor whether cleanup is still due.
 */
#include "formats/package/GsfFileOutput.h"

#include "workbook/SystemErrorReason.h"

#include <gsf/gsf.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace pairsheet::formats::package {

GsfFileOutput::GsfFileOutput(const std::filesystem::path& file, const std::string& fileName)
    : file_(file), fileName_(fileName) {
    handle_ = std::fopen(file.c_str(), "wb");
    if (!handle_) {
        // Nothing was created, so there is nothing to remove (and an existing file stays).
        const int error = errno;
        finished_ = true;
        std::error_code ignored;
        throw workbook::writeFailure(fileName_,
                                     std::filesystem::is_directory(file, ignored) ? EISDIR : error);
    }
    struct stat info {};
    ownsFile_ = ::fstat(fileno(handle_), &info) == 0 && S_ISREG(info.st_mode);
    // TRUE keeps the stream open when the sink closes, so finish() can flush and close it itself
    // and see the errors.
    sink_ = gsf_output_stdio_new_FILE(file.c_str(), handle_, TRUE);
    // The destructor does not run for a constructor that throws, so fail() has to clean up here.
    if (!sink_)
        fail(EIO);
}

GsfFileOutput::~GsfFileOutput() {
    if (!finished_)
        abandon();
}

int GsfFileOutput::lastError() const {
    const GError* error = sink_ ? gsf_output_error(sink_) : nullptr;
    if (error && error->domain == gsf_output_error_id() && error->code > 0)
        return error->code;
    return errno != 0 ? errno : EIO;
}

void GsfFileOutput::finish() {
    if (!gsf_output_is_closed(sink_) && !gsf_output_close(sink_))
        fail(lastError());
    g_object_unref(std::exchange(sink_, nullptr));
    // The member is cleared first: fail() calls abandon(), which would otherwise close the same
    // stream twice.
    std::FILE* handle = std::exchange(handle_, nullptr);
    if (std::fflush(handle) != 0 || std::ferror(handle)) {
        const int error = errno;
        std::fclose(handle);
        fail(error);
    }
    if (std::fclose(handle) != 0)
        fail(errno);
    finished_ = true;
}

void GsfFileOutput::abandon() {
    finished_ = true;
    if (sink_)
        g_object_unref(std::exchange(sink_, nullptr));
    if (handle_)
        std::fclose(std::exchange(handle_, nullptr));
    if (ownsFile_) {
        std::error_code ignored; // the write failed already; that error is the one to report
        std::filesystem::remove(file_, ignored);
    }
}

void GsfFileOutput::fail(int error) {
    abandon();
    throw workbook::writeFailure(fileName_, error);
}

} // namespace pairsheet::formats::package
