#pragma once

#include <csignal>

namespace pairsheet::automation {

// The signals that end a program or a server from outside: Ctrl+C (SIGINT), a terminal that
// closes (SIGHUP) and SIGTERM, by which the program ends a server.
inline constexpr int kTerminationSignals[] = {SIGINT, SIGHUP, SIGTERM};

// Makes handler run on each of them, one at a time: while it runs, the others wait.
void onTerminationSignals(void (*handler)(int));

// For such a handler, after its work: ends the process by the signal with its default action, so
// that the parent sees the usual status for it. Async-signal-safe.
[[noreturn]] void endBySignal(int signal);

} // namespace pairsheet::automation
