#pragma once

#include "cli/PhaseClock.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace pairsheet {

// Shows "<phase> … N s" on a terminal while a phase that has taken more than a second is still
// running, and wipes the line when it ends. Does nothing unless the stream is a terminal, so
// scripts that capture standard error see only messages. Its seconds are those of clock.
class PhaseProgress {
public:
    PhaseProgress(std::FILE* terminal, std::string phase, PhaseClock& clock = steadyPhaseClock());
    ~PhaseProgress();
    PhaseProgress(const PhaseProgress&) = delete;
    PhaseProgress& operator=(const PhaseProgress&) = delete;

private:
    void run();

    std::FILE* terminal_;
    std::string phase_;
    PhaseClock& clock_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    bool shown_ = false;
    std::thread ticker_;
};

} // namespace pairsheet
