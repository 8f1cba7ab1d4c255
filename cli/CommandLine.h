#pragma once

#include "MatchOptions.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pairsheet {

// Arguments that pairsheet-match cannot run with; the message says which and why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What pairsheet-match was asked to do.
struct CommandLine {
    std::vector<std::string> operands; // TABELLE1 SPALTE1 TABELLE2 SPALTE2 [ERGEBNIS]
    MatchOptions options;
    bool json = false;    // one JSON object on standard output instead of the status line
    bool header1 = false; // the first sheet row of table 1 is its header
    bool header2 = false;
};

// The name of a mode as --mode takes it: "contains", "equals", "starts", "ends".
std::string_view modeName(MatchMode mode);

// Reads the arguments after the program's name: the options (each anywhere, "--mode" with its
// value as the next argument or after "="; "--" ends the options) and four or five operands.
// Throws UsageError for an unknown option, a missing or unknown mode, or a wrong number of
// operands.
CommandLine parseCommandLine(const std::vector<std::string>& args);

} // namespace pairsheet
