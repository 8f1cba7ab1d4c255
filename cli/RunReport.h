#pragma once

#include "CommandLine.h"
#include "MatchRun.h"

#include <string>

namespace pairsheet {

// The outcome of a finished run as one line of JSON for scripts: the three counts, both tables
// with their file and column number, the result file (null when none was saved) and the options.
// The command line's columns must be valid column numbers (the run has accepted them).
std::string runReportJson(const CommandLine& line, const MatchCounts& counts);

} // namespace pairsheet
