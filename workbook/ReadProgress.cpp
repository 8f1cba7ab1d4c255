/*
 * Passes a reader's progress to the sink of the innermost scope on its thread; each scope puts
 * back the sink it replaced, so nested scopes must end in reverse order.
 */
#include "workbook/ReadProgress.h"

#include <utility>

namespace pairsheet::workbook {

namespace {

thread_local ReadProgressSink currentSink;
ReadProgressSink readHold;

} // namespace

ReadProgressScope::ReadProgressScope(ReadProgressSink sink)
    : previous_(std::exchange(currentSink, std::move(sink))) {}

ReadProgressScope::~ReadProgressScope() {
    currentSink = std::move(previous_);
}

void reportBytesRead(std::uint64_t consumed, std::uint64_t total) {
    if (!currentSink || total == 0)
        return;
    currentSink(consumed, total);
    // Not reached when the sink throws.
    if (readHold)
        readHold(consumed, total);
}

void holdReadsAfterReports(ReadProgressSink hold) {
    readHold = std::move(hold);
}

} // namespace pairsheet::workbook
