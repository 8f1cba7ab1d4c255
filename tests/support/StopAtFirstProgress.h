#pragma once

#include "automation/CallProgress.h"
#include "automation/Cancellation.h"
#include "automation/Dispatch.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pairsheet::test {

// How work on a server ended that the program asked to stop at the server's first report of
// progress.
struct StoppedWork {
    std::string failure = "(die Arbeit kam zurück)"; // the message of the server's own refusal
    bool cancelledByTheProgram = false; // the program refused a later call (OperationCancelled)
    bool quit = false;                  // the server still served Quit
    std::vector<automation::CallProgress> reports;
};

// Runs work on a fresh "Excel.Application" server on a thread of its own, under a cancellation
// that is triggered by the first progress the server reports, then quits the server.
inline StoppedWork
stopAtFirstProgress(const std::function<void(const automation::AutoObject&)>& work) {
    StoppedWork stopped;
    const auto cancellation = std::make_shared<automation::Cancellation>();
    std::thread worker([&] {
        const automation::CancellationScope scope(cancellation);
        const automation::ProgressScope stopAtFirst([&](const automation::CallProgress& progress) {
            stopped.reports.push_back(progress);
            cancellation->cancel();
        });
        const automation::AutoObject app(automation::createObject("Excel.Application"));
        try {
            work(app);
        } catch (const automation::OperationCancelled&) {
            stopped.cancelledByTheProgram = true;
        } catch (const automation::AutomationError& error) {
            stopped.failure = error.what();
        }
        app.call("Quit");
        stopped.quit = true;
    });
    worker.join();
    return stopped;
}

} // namespace pairsheet::test
