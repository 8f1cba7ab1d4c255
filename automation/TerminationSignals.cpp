#include "automation/TerminationSignals.h"

#include <unistd.h>

namespace pairsheet::automation {

void onTerminationSignals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int signal : kTerminationSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : kTerminationSignals)
        ::sigaction(signal, &action, nullptr);
}

void endBySignal(int signal) {
    ::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    // Reached only if the signal is ignored by default, which these are not.
    ::_exit(128 + signal);
}

} // namespace pairsheet::automation
