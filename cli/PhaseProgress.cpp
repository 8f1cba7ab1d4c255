#include "cli/PhaseProgress.h"

#include <unistd.h>

namespace pairsheet {

PhaseProgress::PhaseProgress(std::FILE* terminal, std::string phase, PhaseClock& clock)
    : terminal_(terminal), phase_(std::move(phase)), clock_(clock) {
    if (isatty(fileno(terminal_)))
        ticker_ = std::thread([this] { run(); });
}

PhaseProgress::~PhaseProgress() {
    if (!ticker_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    finished_.notify_one();
    ticker_.join();
    if (shown_) {
        std::fputs("\r\033[K", terminal_);
        std::fflush(terminal_);
    }
}

void PhaseProgress::run() {
    using namespace std::chrono;
    const auto start = clock_.now();
    const std::function<bool()> ended = [this] { return done_; };
    std::unique_lock lock(mutex_);
    // Quick phases stay silent; only one that outlasts a second gets a line.
    if (clock_.waitUntil(lock, finished_, start + seconds(1), ended))
        return;
    do {
        const auto elapsed = duration_cast<seconds>(clock_.now() - start).count();
        std::fprintf(terminal_, "\r\033[K%s … %lld s", phase_.c_str(),
                     static_cast<long long>(elapsed));
        std::fflush(terminal_);
        shown_ = true;
    } while (!clock_.waitUntil(lock, finished_, clock_.now() + milliseconds(500), ended));
}

} // namespace pairsheet
