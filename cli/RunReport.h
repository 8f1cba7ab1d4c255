#pragma once

#include "cli/CommandLine.h"
#include "match/MatchRun.h"

#include <optional>
#include <string>
#include <string_view>

namespace pairsheet {

// What a finished run found out on its way, beside its counts.
struct RunDetails {
    int column1 = 0; // the column numbers the run accepted
    int column2 = 0;
    std::string sheetName1; // the names of the worksheets loaded
    std::string sheetName2;
    std::optional<std::string> locale; // the locale the cell texts followed, nothing for none
    std::string_view language;         // "de" or "en", the language of those texts
};

// The outcome of a finished run as one line of JSON for scripts: the three counts, both tables
// with their file, the sheet asked for (null for the first) and the name of the one loaded,
// column number and whether their first row was a header, the result file (null when none was
// saved, "-" for standard output), the options, and the locale the cell texts followed.
std::string runReportJson(const CommandLine& line, const MatchCounts& counts,
                          const RunDetails& details);

// A failure as one line of JSON for scripts: {"error":{"code":...,"message":...}}.
std::string failureJson(std::string_view code, std::string_view message);

} // namespace pairsheet
