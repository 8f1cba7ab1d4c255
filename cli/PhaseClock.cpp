/*
 * Serves progress lines from the steady clock, which setting the system time does not move.
 * Callers share one object without state, created on the first call.
 */
#include "cli/PhaseClock.h"

namespace pairsheet {

namespace {

class SteadyPhaseClock final : public PhaseClock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   TimePoint deadline, const std::function<bool()>& ended) override {
        return wake.wait_until(lock, deadline, ended);
    }
};

} // namespace

PhaseClock& steadyPhaseClock() {
    static SteadyPhaseClock clock;
    return clock;
}

} // namespace pairsheet
