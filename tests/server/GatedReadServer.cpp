// pairsheet-server whose first read of a file stands still once it has reported its first
// progress, until the program asks to give the call up: a test's stop then meets the read for
// certain, however quickly the file would be read. The server's check that follows at the read's
// next report gives the read up.
#include "automation/RemoteServer.h"
#include "server/AtomicFileReplacement.h"
#include "server/SpreadsheetApplication.h"
#include "workbook/ReadProgress.h"

#include <csignal>
#include <cstdint>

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
    pairsheet::workbook::holdReadsAfterReports(
        [&held](std::uint64_t consumed, std::uint64_t total) {
            if (held || consumed >= total)
                return;
            held = true;
            waitForStopRequest();
        });
    return automation::serveOverPipes(server::makeSpreadsheetApplication(),
                                      automation::kServerRequestFd, automation::kServerReplyFd);
}
