#pragma once

#include "automation/Dispatch.h"

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pairsheet::automation {

// AddressSanitizer reserves terabytes of address space for its shadow memory at start, so under
// it an address-space limit would stop every server before its first call; such a build runs the
// server without that limit, and the tests of the limit skip themselves.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSpaceLimitApplies = false;
#else
inline constexpr bool kAddressSpaceLimitApplies = true;
#endif

// What a server process may use. Zero means no limit.
struct ProcessLimits {
    std::uint64_t memoryBytes = std::uint64_t{4} << 30; // address space (RLIMIT_AS)
    unsigned cpuSeconds = 120;                          // processor time over its whole life
    double wallSeconds = 300;                           // time the server may take for one call
};

// The descriptors a server process reads its calls from and writes its answers to. The program
// starts it as `serverExecutable --automation-server`, with stdin on /dev/null and stdout on
// stderr, so stray output cannot disturb the calls; no pipe lands on 0, 1 or 2, even when the
// program runs with them closed (stderr is then /dev/null as well).
inline constexpr int kServerRequestFd = 3;
inline constexpr int kServerReplyFd = 4;
inline constexpr const char* kServerArgument = "--automation-server";

// An input the program holds open and hands to each server it starts, because the server could
// not open it by its name: the program's standard input ("/dev/stdin"), or one of its descriptors
// named as "/dev/fd/N". The n-th input (from 0) reaches the server on descriptor
// kFirstHandedInputFd + n, announced after kServerArgument as kHandedInputArgument and the name.
struct HandedInput {
    std::string name;
    int fd = -1;
};
inline constexpr int kFirstHandedInputFd = kServerReplyFd + 1;
inline constexpr const char* kHandedInputArgument = "--input";

// In a server's main(): the inputs the program handed over, from the arguments it started the
// server with; nothing when they are not a server's arguments.
std::optional<std::vector<HandedInput>> handedInputsOf(int argc, const char* const* argv);

// A factory for registerServer whose objects live in a process of their own. Each call starts
// serverExecutable under the limits and returns a proxy of its root object; every invoke on the
// proxy (and on the objects it hands out) is a synchronous call over the pipes.
//   - `Quit` on the root ends the server: it answers, then exits. Later calls on a server that
//     has ended throw the error that ended it; `Quit` on such a server does nothing.
//   - A server that crashes, runs out of its memory or processor time, exits, sends garbage or
//     takes longer than wallSeconds for a call (it is then killed) fails the pending call with
//     an AutomationError and a German message such as "Der Tabellenserver ist abgestürzt
//     (Signal 11)"; its code tells the causes apart: kServerOutOfMemory (also when the program's
//     own memory cannot hold the answer), kServerTimedOut (processor or wall time), kServerDied
//     (anything else). The caller never crashes or hangs.
//   - When the last proxy goes, a server still running is killed and reaped.
// Creating throws AutomationError(kServerExecFailure) when the executable cannot be started.
// Each server receives inputs as HandedInput describes.
ServerFactory processServerFactory(std::filesystem::path serverExecutable,
                                   ProcessLimits limits = {}, std::vector<HandedInput> inputs = {});

// The signal by which the program asks a server to give up the call it is working on.
inline constexpr int kStopCallSignal = SIGUSR1;

// In a server process: whether the program has asked to give up the call being answered. Long
// calls look at it where they can stop without harm; a request holds until the call's reply has
// been sent.
bool callStopRequested();

// In a server process: returns callStopRequested(), and from then on until the call's reply has
// been sent, a request to give the call up and SIGINT, SIGHUP and SIGTERM (by which the program
// or a terminal ends a server) wait.
// A call that is about to do what it cannot take back (a file renamed over the one it replaces)
// decides here, so that it either stops or finishes with its reply telling the program so.
// Outside serveOverPipes it only returns callStopRequested().
bool holdStopUntilReply();

// In the program: makes SIGINT, SIGHUP and SIGTERM end every server process the program has
// started and that is still running (a server in the middle of a save removes its unfinished
// file; one that has begun to replace the target finishes that first), wait for them to end, and
// then end the program by the same signal. For a program's main(), before the first server starts.
void endServersOnTerminationSignals();

// The exit code of a server process whose memory ran out.
inline constexpr int kServerOutOfMemoryExit = 86;

// The server side: answers calls read from inFd with root as handle 0, writing answers to outFd,
// until `Quit` on root has been answered or the program closes the pipe (both return 0).
// kStopCallSignal then sets callStopRequested().
// Returns 1 when writing fails or a frame header is malformed. AutomationErrors raised by the
// objects travel back with code and description. When memory runs out the process exits with
// kServerOutOfMemoryExit. For a server's main():
//     return serveOverPipes(app, kServerRequestFd, kServerReplyFd);
int serveOverPipes(std::shared_ptr<DispatchObject> root, int inFd, int outFd);

} // namespace pairsheet::automation
