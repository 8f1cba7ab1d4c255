#pragma once

#include "automation/CallProgress.h"
#include "cli/PhaseClock.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace pairsheet {

// Shows "<phase> … 42 %" on a terminal while a phase that has taken more than a second is still
// running, and wipes the line when it ends. The share is the progress the automation calls of the
// constructing thread report while this lives, as the window shows it: "… N Zeilen" when their
// end is not known, "… N s" before any has come. Does nothing unless the stream is a terminal,
// so scripts that capture standard error see only messages. Its seconds are those of clock.
class PhaseProgress {
public:
    PhaseProgress(std::FILE* terminal, std::string phase, PhaseClock& clock = steadyPhaseClock());
    ~PhaseProgress();
    PhaseProgress(const PhaseProgress&) = delete;
    PhaseProgress& operator=(const PhaseProgress&) = delete;

private:
    void run();
    std::string line(std::chrono::seconds elapsed) const;

    std::FILE* terminal_;
    std::string phase_;
    PhaseClock& clock_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    bool shown_ = false;
    std::optional<automation::CallProgress> progress_;
    std::optional<automation::ProgressScope> reporting_;
    std::thread ticker_;
};

} // namespace pairsheet
