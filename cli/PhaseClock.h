#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace pairsheet {

// The time a phase's progress line goes by: the steady clock in the program; a test puts in a
// clock of its own, so that it need not wait for real seconds to pass.
class PhaseClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~PhaseClock() = default;
    virtual TimePoint now() = 0;
    // Waits on wake, with lock held around each check, until deadline has come or ended() holds;
    // returns ended().
    virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                           TimePoint deadline, const std::function<bool()>& ended) = 0;
};

// The steady clock, for every phase of the program.
PhaseClock& steadyPhaseClock();

} // namespace pairsheet
