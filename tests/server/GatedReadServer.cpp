// pairsheet-server whose first read of a file stands still once it has reported its first
// progress, until the program asks to give the call up: a test's stop then meets the read for
// certain, however quickly the file would be read. The server's check that follows at the read's
// next report gives the read up.
// With PAIRSHEET_GATE_DIR set, the read stands still at the same place until the test lets it go
// instead, at the gate of FIFOs in that folder (standAtGate).
#include "automation/RemoteServer.h"
#include "server/AtomicFileReplacement.h"
#include "server/SpreadsheetApplication.h"
#include "tests/support/FifoGate.h"
#include "workbook/ReadProgress.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>

namespace {

namespace automation = pairsheet::automation;

void waitForStopRequest() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, automation::kStopCallSignal);
    sigset_t others;
    sigprocmask(SIG_BLOCK, &stop, &others);
    while (!automation::callStopRequested())
        sigsuspend(&others);
    sigprocmask(SIG_SETMASK, &others, nullptr);
}

} // namespace

int main() {
    namespace server = pairsheet::server;
    // As in pairsheet-server.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    server::AtomicFileReplacement::removeTemporaryFileOnTermination();
    // A report of the whole file is followed by no other, where the read could still stop.
    bool held = false;
    const char* gate = std::getenv("PAIRSHEET_GATE_DIR");
    pairsheet::workbook::holdReadsAfterReports(
        [&held, gate](std::uint64_t consumed, std::uint64_t total) {
            if (held || consumed >= total)
                return;
            held = true;
            if (gate != nullptr)
                pairsheet::test::standAtGate(gate);
            else
                waitForStopRequest();
        });
    return automation::serveOverPipes(server::makeSpreadsheetApplication(),
                                      automation::kServerRequestFd, automation::kServerReplyFd);
}
