#pragma once

#include "RunProgram.h"
#include "WorkbookError.h"

#include <csignal>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace pairsheet::test {

// What refusalInChild's exit codes mean, for a test's failure message.
inline constexpr const char* kRefusalCodes =
    "2: fault not set up, 3: no error, 4: another message, 100 and more: a signal";

// Runs save() in a child process after setUp() has put the fault in place (setUp returns false
// when it cannot). Returns 0 when save() throws a WorkbookError with exactly message, else a code
// that kRefusalCodes explains.
template <typename SetUp, typename Save>
int refusalInChild(SetUp setUp, Save save, const std::string& message) {
    return exitCodeInChild([&] {
        if (!setUp())
            return 2;
        try {
            save();
            return 3;
        } catch (const workbook::WorkbookError& error) {
            return error.what() == message ? 0 : 4;
        }
    });
}

// A fault for refusalInChild: root may write anywhere, so a read-only folder binds only once the
// child has given up root.
inline bool withoutRoot() {
    return ::geteuid() != 0 || ::setuid(65534) == 0;
}

// A fault for refusalInChild: a file-size limit stands in for a full disk; writes past it fail
// with EFBIG instead of ending the process.
inline auto withFileSizeLimit(rlim_t bytes) {
    return [bytes] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    };
}

} // namespace pairsheet::test
