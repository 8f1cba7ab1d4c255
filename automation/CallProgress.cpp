/*
 * Routes progress reports to the sink of the innermost scope on the calling thread.
 */
#include "automation/CallProgress.h"

#include <utility>

namespace pairsheet::automation {

namespace {

thread_local ProgressSink currentSink;

} // namespace

ProgressScope::ProgressScope(ProgressSink sink)
    : previous_(std::exchange(currentSink, std::move(sink))) {}

// Nested scopes must end in reverse order on their own thread, or the wrong sink comes back.
ProgressScope::~ProgressScope() {
    currentSink = std::move(previous_);
}

void reportProgress(const CallProgress& progress) {
    if (currentSink)
        currentSink(progress);
}

} // namespace pairsheet::automation
