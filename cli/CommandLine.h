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

// What pairsheet-match does with its arguments: run, or only show its help or its version.
enum class CommandAction { Run, Help, Version };

// The ERGEBNIS that stands for standard output.
inline constexpr std::string_view kStandardStream = "-";

// What pairsheet-match was asked to do.
struct CommandLine {
    CommandAction action = CommandAction::Run;
    std::vector<std::string> operands; // TABELLE1 SPALTE1 TABELLE2 SPALTE2 [ERGEBNIS]
    MatchOptions options;
    bool json = false;    // one JSON object on standard output instead of the status line
    bool header1 = false; // the first sheet row of table 1 is its header
    bool header2 = false;
    ResultLayout layout = ResultLayout::Single;
    std::optional<std::string> sheet1; // the worksheet of table 1 by name or number; else the first
    std::optional<std::string> sheet2;
    bool errorValues = false; // error cells load as their names instead of ending the load

    // Whether the result goes to standard output as CSV (ERGEBNIS "-").
    bool resultToStandardOutput() const {
        return operands.size() == 5 && operands[4] == kStandardStream;
    }
};

// Reads the arguments after the program's name: the options (each anywhere, "--mode", "--layout",
// "--sheet1" and "--sheet2" with their value as the next argument or after "="; "--" ends the
// options) and four or five operands. "--help" or "-h" and "--version" ask for nothing else: the
// first of them among the options decides the action. Throws UsageError for an unknown option
// (naming the nearest known one), a missing or unknown mode or layout, a missing sheet, a wrong
// number of operands, both tables read from standard input ("-"), or --layout sheets without a
// result or with a result of one sheet (.csv, or "-" for standard output).
CommandLine parseCommandLine(const std::vector<std::string>& args);

} // namespace pairsheet
