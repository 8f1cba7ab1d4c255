#pragma once

#include "tests/support/RunProgram.h"
#include "workbook/WorkbookError.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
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

// A read-only folder for a child without root: everyone may read and enter it, nobody may write
// in it.
inline void makeReadOnlyForEveryone(const std::filesystem::path& folder) {
    using std::filesystem::perms;
    std::filesystem::permissions(folder, perms::owner_read | perms::owner_exec | perms::group_read |
                                             perms::group_exec | perms::others_read |
                                             perms::others_exec);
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

// What a child process produced: the text it sent back, and whether it ended normally.
struct ChildOutput {
    bool succeeded = false;
    std::string text;
};

// Runs work in a child process and returns its text: for limits and users that must not touch
// the test process itself.
inline ChildOutput textFromChild(const std::function<std::string()>& work) {
    int channel[2];
    if (::pipe(channel) != 0)
        return {false, "(keine Pipe)"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const std::string text = work();
        const ssize_t written = ::write(channel[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    ChildOutput output;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        output.text.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    output.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return output;
}

} // namespace pairsheet::test
