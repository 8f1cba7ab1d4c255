// pairsheet-server with a gate in the calls that replace a saved file, so that a test can act
// while a save stands at a chosen step. PAIRSHEET_GATE_CALL names the call: "fsync" (the first
// one, which flushes the written file) or "rename". Arriving there, the server writes its process
// id into PAIRSHEET_GATE_DIR/server-pid and a byte into the FIFO PAIRSHEET_GATE_DIR/arrived, then
// waits for a byte from the FIFO PAIRSHEET_GATE_DIR/release.
#include "automation/RemoteServer.h"
#include "server/AtomicFileReplacement.h"
#include "server/FileSystemCalls.h"
#include "server/SpreadsheetApplication.h"
#include "tests/support/FifoGate.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

using pairsheet::server::FileSystemCalls;

class GatedCalls : public FileSystemCalls {
public:
    GatedCalls(std::string call, std::string folder)
        : call_(std::move(call)), folder_(std::move(folder)) {}

    int fsync(int fd) override {
        passGate("fsync");
        return FileSystemCalls::fsync(fd);
    }
    int rename(const char* from, const char* to) override {
        passGate("rename");
        return FileSystemCalls::rename(from, to);
    }

private:
    void passGate(const std::string& call) {
        if (call != call_ || passed_)
            return;
        passed_ = true;
        std::ofstream(folder_ + "/server-pid") << ::getpid() << '\n';
        pairsheet::test::standAtGate(folder_);
    }

    std::string call_;
    std::string folder_;
    bool passed_ = false;
};

} // namespace

int main() {
    namespace automation = pairsheet::automation;
    namespace server = pairsheet::server;
    const char* call = std::getenv("PAIRSHEET_GATE_CALL");
    const char* folder = std::getenv("PAIRSHEET_GATE_DIR");
    if (call == nullptr || folder == nullptr)
        return 2;
    // As in pairsheet-server.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    server::AtomicFileReplacement::removeTemporaryFileOnTermination();
    GatedCalls calls(call, folder);
    return automation::serveOverPipes(
        server::makeSpreadsheetApplication(server::valueCellLimit(), calls),
        automation::kServerRequestFd, automation::kServerReplyFd);
}
