#include "ReadProgress.h"

#include <utility>

namespace pairsheet::workbook {

namespace {

thread_local ReadProgressSink currentSink;

} // namespace

ReadProgressScope::ReadProgressScope(ReadProgressSink sink)
    : previous_(std::exchange(currentSink, std::move(sink))) {}

ReadProgressScope::~ReadProgressScope() {
    currentSink = std::move(previous_);
}

void reportBytesRead(std::uint64_t consumed, std::uint64_t total) {
    if (currentSink && total > 0)
        currentSink(consumed, total);
}

} // namespace pairsheet::workbook
