#pragma once

#include "cli/CommandLine.h"
#include "match/MatchRun.h"

#include <string>

namespace pairsheet {

// The outcome of a finished run as one line of JSON for scripts: the three counts, both tables
// with their file, column number and whether their first row was a header, the result file (null
// when none was saved) and the options. columns are the column numbers the run accepted.
std::string runReportJson(const CommandLine& line, const MatchCounts& counts, int column1,
                          int column2);

} // namespace pairsheet
