#pragma once

#include "match/MatchOptions.h"

#include <optional>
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

// How a saved result is laid out: the window's one sheet with its three sections, or a sheet per
// section and a summary sheet.
enum class ResultLayout { Single, Sheets };

// What pairsheet-match was asked to do.
struct CommandLine {
    std::vector<std::string> operands; // TABELLE1 SPALTE1 TABELLE2 SPALTE2 [ERGEBNIS]
    MatchOptions options;
    bool json = false;    // one JSON object on standard output instead of the status line
    bool header1 = false; // the first sheet row of table 1 is its header
    bool header2 = false;
    ResultLayout layout = ResultLayout::Single;
    std::optional<std::string> sheet1; // the worksheet of table 1 by name or number; else the first
    std::optional<std::string> sheet2;
    bool errorValues = false; // error cells load as their names instead of ending the load
};

// The name of a mode as --mode takes it: "contains", "equals", "starts", "ends".
std::string_view modeName(MatchMode mode);

// Reads the arguments after the program's name: the options (each anywhere, "--mode", "--layout",
// "--sheet1" and "--sheet2" with their value as the next argument or after "="; "--" ends the
// options) and four or five operands. Throws UsageError for an unknown option, a missing or
// unknown mode or layout, a missing sheet, a wrong number of operands, both tables read from
// standard input ("-"), or --layout sheets without a result or with a result format of one sheet
// (.csv).
CommandLine parseCommandLine(const std::vector<std::string>& args);

} // namespace pairsheet
