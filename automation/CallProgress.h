#pragma once

#include <cstdint>
#include <functional>

namespace pairsheet::automation {

// How far a long call has come: done of total rows, total 0 when the end is not known.
struct CallProgress {
    std::uint32_t done = 0;
    std::uint32_t total = 0;
};

using ProgressSink = std::function<void(const CallProgress&)>;

// Makes sink receive the progress reported on the calling thread while it lives. In a server
// process the sink sends it to the program; in the program, to whoever waits for the call.
class ProgressScope {
public:
    explicit ProgressScope(ProgressSink sink);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    ProgressSink previous_;
};

// Passes progress to the calling thread's sink; does nothing outside every scope.
void reportProgress(const CallProgress& progress);

} // namespace pairsheet::automation
