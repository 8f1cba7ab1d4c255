/*
 * Draws the progress line from a second thread while the constructing thread works. Reports store
 * the latest progress under mutex_, and the ticker redraws from it every half second once the
 * first second is over. The destructor sets done_, wakes and joins the ticker, and only then wipes
 * the line, so nothing is drawn after the wipe.
 */
#include "cli/PhaseProgress.h"

#include <unistd.h>

namespace pairsheet {

PhaseProgress::PhaseProgress(std::FILE* terminal, std::string phase, PhaseClock& clock)
    : terminal_(terminal), phase_(std::move(phase)), clock_(clock) {
    if (!isatty(fileno(terminal_)))
        return;
    reporting_.emplace([this](const automation::CallProgress& progress) {
        std::lock_guard lock(mutex_);
        progress_ = progress;
    });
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
    reporting_.reset();
    // Read without the lock, since the ticker that sets it has been joined.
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
        std::fprintf(terminal_, "\r\033[K%s",
                     line(duration_cast<seconds>(clock_.now() - start)).c_str());
        std::fflush(terminal_);
        shown_ = true;
    } while (!clock_.waitUntil(lock, finished_, clock_.now() + milliseconds(500), ended));
}

std::string PhaseProgress::line(std::chrono::seconds elapsed) const {
    if (!progress_)
        return phase_ + " … " + std::to_string(elapsed.count()) + " s";
    if (progress_->total == 0)
        return phase_ + " … " + std::to_string(progress_->done) + " Zeilen";
    // Widened before multiplying, as a done count above 42,949,672 times 100 no longer fits 32
    // bits. 3000 of 4096 gives 73, rounded down.
    return phase_ + " … " +
           std::to_string(std::uint64_t{progress_->done} * 100 / progress_->total) + " %";
}

} // namespace pairsheet
