// pairsheet-server: one instance of the embedded spreadsheet server, answering the calls of the
// program that started it over the pipes the automation layer sets up.
#include "automation/RemoteServer.h"
#include "server/AtomicFileReplacement.h"
#include "server/InputFile.h"
#include "server/SpreadsheetApplication.h"

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    namespace automation = pairsheet::automation;
    const auto inputs = automation::handedInputsOf(argc, argv);
    if (!inputs) {
        std::fprintf(
            stderr,
            "pairsheet-server wird von Morvalent Pairsheet gestartet und nicht von Hand.\n");
        return 2;
    }
    for (const automation::HandedInput& input : *inputs)
        pairsheet::server::handOverInput(input.name, input.fd);
    // A file-size limit or a vanished program must turn into errors the calls report, not end
    // the process.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    pairsheet::server::AtomicFileReplacement::removeTemporaryFileOnTermination();
    // The file libraries print diagnostics of their own (libxlsxwriter's "[ERROR]" lines, GLib
    // warnings about damaged containers) for failures that reach the program as German errors
    // anyway; on the program's terminal they would only repeat them in English.
    if (std::freopen("/dev/null", "w", stderr) == nullptr)
        return 2;
    return automation::serveOverPipes(pairsheet::server::makeSpreadsheetApplication(),
                                      automation::kServerRequestFd, automation::kServerReplyFd);
}
