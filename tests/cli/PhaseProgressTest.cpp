#include "PhaseProgress.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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

TEST(PhaseProgressTest, APhaseOverASecondShowsItsLineAndWipesItAtTheEnd) {
    Terminal terminal;
    {
        PhaseProgress progress(terminal.stream(), "Tabelle 1 wird geladen");
        std::this_thread::sleep_for(std::chrono::milliseconds(1700));
    }
    const std::string text = terminal.written();
    EXPECT_NE(text.find("\r\033[KTabelle 1 wird geladen \xE2\x80\xA6 1 s"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 4), "\r\033[K") << text;
}

TEST(PhaseProgressTest, AQuickPhaseWritesNothing) {
    Terminal terminal;
    { PhaseProgress progress(terminal.stream(), "Abgleich l\xC3\xA4uft"); }
    EXPECT_EQ(terminal.written(), "");
}

TEST(PhaseProgressTest, NothingGoesToAStreamThatIsNotATerminal) {
    std::FILE* file = std::tmpfile();
    {
        PhaseProgress progress(file, "Ergebnis wird gespeichert");
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    }
    EXPECT_EQ(std::ftell(file), 0);
    std::fclose(file);
}

} // namespace
} // namespace pairsheet
