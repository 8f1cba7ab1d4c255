#pragma once

#include "automation/Dispatch.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pairsheet::automation::pipe {

// The two pipes between the program and a server process, as both sides use them: bytes and
// frames written and read whole, every wait bounded by a deadline when there is one.

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;

// How a write or read ended: done, the other end is closed, or the deadline passed first.
enum class Io { Done, Closed, TimedOut };

// Thrown by a sink to stop encoding once the pipe has failed; the outcome is kept beside it.
struct StreamAbandoned {};

// Whether a call is Quit on the root object, the call after whose reply a server ends.
bool isQuit(std::uint32_t target, std::string_view member, InvokeKind kind);

// Writes all of data. A reader that has gone makes it Closed, without raising SIGPIPE.
Io writeAll(int fd, std::string_view data, const Deadline& deadline);

// Reads one frame's payload. The announced size is reserved at once, which takes address space
// but no memory, so a large block is never copied to a bigger buffer; the buffer is filled (and
// its memory taken) only as the bytes actually arrive, so a peer announcing a huge frame and
// sending little costs little. Throws WireFormatError for a length above the limit.
Io readFrame(int fd, std::string& payload, const Deadline& deadline);

} // namespace pairsheet::automation::pipe
