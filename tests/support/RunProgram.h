#pragma once

#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace pairsheet::test {

struct ProgramResult {
    std::string output; // what the program wrote to its standard output
    int status = -1;    // as pclose() returns it: 0 for success, -1 when it could not be started
};

// Runs a shell command line and collects its standard output.
inline ProgramResult runProgram(const std::string& command) {
    ProgramResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[65536];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, got);
    result.status = ::pclose(pipe);
    return result;
}

// Runs body() in a child process, for faults such as a file-size limit that must not reach the
// test itself. Returns body's result as the child's exit code, or 100 + the signal that ended it.
template <typename Body> int exitCodeInChild(Body body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

} // namespace pairsheet::test
