#pragma once

#include <cstdint>
#include <functional>

namespace pairsheet::workbook {

// Receives how far a reader has come through its file: consumed of total bytes (total > 0). It
// may throw to give the read up; the exception leaves the reader unchanged.
using ReadProgressSink = std::function<void(std::uint64_t consumed, std::uint64_t total)>;

// Makes sink receive the progress the readers report on the calling thread while it lives.
class ReadProgressScope {
public:
    explicit ReadProgressScope(ReadProgressSink sink);
    ~ReadProgressScope();
    ReadProgressScope(const ReadProgressScope&) = delete;
    ReadProgressScope& operator=(const ReadProgressScope&) = delete;

private:
    ReadProgressSink previous_;
};

// Called by a reader where it takes in its file's bytes; does nothing outside every scope.
// Throws what the sink throws, and what the hold throws.
void reportBytesRead(std::uint64_t consumed, std::uint64_t total);

// For a test's server: hold runs on the reading thread each time a report has reached the sink of
// a scope, so that the test can keep a read standing at a point it chooses. It holds for the
// whole process; set it before the first read.
void holdReadsAfterReports(ReadProgressSink hold);

} // namespace pairsheet::workbook
