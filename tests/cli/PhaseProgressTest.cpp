#include "cli/PhaseProgress.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

namespace pairsheet {
namespace {

// A pseudo-terminal: what the progress line writes to its end is read back from the other.
class Terminal {
public:
    Terminal() {
        EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        fcntl(master_, F_SETFL, O_NONBLOCK);
        stream_ = fdopen(slave_, "w");
    }
    ~Terminal() {
        std::fclose(stream_);
        close(master_);
    }
    std::FILE* stream() const { return stream_; }
    std::string written() const {
        std::string text;
        char buffer[256];
        ssize_t n;
        while ((n = read(master_, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::FILE* stream_ = nullptr;
};

// A clock that stands still until the test moves it on, and tells the test when the line's
// thread waits on it.
class ManualClock : public PhaseClock {
public:
    TimePoint now() override {
        std::lock_guard guard(mutex_);
        return now_;
    }
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   TimePoint deadline, const std::function<bool()>& ended) override {
        {
            std::lock_guard guard(mutex_);
            ++waits_;
            waiterLock_ = lock.mutex();
            waiterWake_ = &wake;
        }
        waiting_.notify_all();
        wake.wait(lock, [&] { return ended() || now() >= deadline; });
        return ended();
    }

    // Once the line's thread waits on the clock, moves the time on by step; returns when the
    // thread waits again.
    void passWhileWaiting(std::chrono::milliseconds step) {
        std::unique_lock guard(mutex_);
        waiting_.wait(guard, [this] { return waits_ > 0; });
        const int waitsBefore = waits_;
        std::mutex* const waiterLock = waiterLock_;
        std::condition_variable* const waiterWake = waiterWake_;
        guard.unlock();
        {
            // Under the waiter's lock, so that it cannot miss the change between its check and
            // its wait.
            std::lock_guard waiter(*waiterLock);
            std::lock_guard time(mutex_);
            now_ += step;
        }
        waiterWake->notify_all();
        guard.lock();
        waiting_.wait(guard, [&] { return waits_ > waitsBefore; });
    }

    int waits() {
        std::lock_guard guard(mutex_);
        return waits_;
    }

private:
    std::mutex mutex_;
    std::condition_variable waiting_;
    TimePoint now_;
    int waits_ = 0;
    std::mutex* waiterLock_ = nullptr;
    std::condition_variable* waiterWake_ = nullptr;
};

TEST(PhaseProgressTest, APhaseOverASecondShowsItsLineAndWipesItAtTheEnd) {
    Terminal terminal;
    ManualClock clock;
    {
        PhaseProgress progress(terminal.stream(), "Tabelle 1 wird geladen", clock);
        clock.passWhileWaiting(std::chrono::milliseconds(1700));
    }
    const std::string text = terminal.written();
    EXPECT_NE(text.find("\r\033[KTabelle 1 wird geladen … 1 s"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 4), "\r\033[K") << text;
}

struct ReportedCase {
    const char* name;
    automation::CallProgress reported;
    std::string line;
};

TEST(PhaseProgressTest, TheProgressItsCallsReportShowsAsTheShareDoneOrTheRowsDone) {
    const ReportedCase cases[] = {
        {"a known end", {42, 100}, "Tabelle 1 wird geladen … 42 %"},
        {"rows of an unknown end", {1234, 0}, "Tabelle 1 wird geladen … 1234 Zeilen"},
        {"past four billion bytes",
         {4'000'000'000u, 4'294'967'295u},
         "Tabelle 1 wird geladen … 93 %"},
    };
    for (const ReportedCase& c : cases) {
        Terminal terminal;
        ManualClock clock;
        {
            PhaseProgress progress(terminal.stream(), "Tabelle 1 wird geladen", clock);
            automation::reportProgress(c.reported);
            clock.passWhileWaiting(std::chrono::milliseconds(1700));
        }
        const std::string text = terminal.written();
        EXPECT_NE(text.find("\r\033[K" + c.line), std::string::npos) << c.name << ": " << text;
        EXPECT_EQ(text.find(" s"), std::string::npos) << c.name << ": " << text;
    }
}

TEST(PhaseProgressTest, AQuickPhaseWritesNothing) {
    Terminal terminal;
    ManualClock clock;
    { PhaseProgress progress(terminal.stream(), "Abgleich läuft", clock); }
    EXPECT_EQ(terminal.written(), "");
}

TEST(PhaseProgressTest, NothingGoesToAStreamThatIsNotATerminal) {
    std::FILE* file = std::tmpfile();
    ManualClock clock;
    { PhaseProgress progress(file, "Ergebnis wird gespeichert", clock); }
    // No thread ever waited for time to pass, so no second could bring the line.
    EXPECT_EQ(clock.waits(), 0);
    EXPECT_EQ(std::ftell(file), 0);
    std::fclose(file);
}

} // namespace
} // namespace pairsheet
