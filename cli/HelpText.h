#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pairsheet {

// One option of pairsheet-match as its help shows it: the name, the value it takes ("" for
// none) and its description, lines separated by "\n" and the last one "Beispiel: ...". The help,
// the manual page and the shell completion are all checked against this one table, so a new
// option is one row here and one case in parseCommandLine.
struct OptionHelp {
    std::string_view name;
    std::string_view value;
    std::string_view text;
};

// Every option, in the order the help lists them.
std::span<const OptionHelp> optionTable();

// The codes of a failure as --json reports it, with what each means, in the help's order.
struct FailureCodeHelp {
    std::string_view code;
    std::string_view meaning;
};
std::span<const FailureCodeHelp> failureCodeTable();

// The full help of --help: what the program does, every option with an example, the exit
// statuses and the failure codes of --json.
std::string helpText();

// The two lines shown when the program is started without arguments: the call and where the
// help is.
std::string shortUsage();

// The line after an argument error that says where the help is.
inline constexpr const char* kHelpHint = "Hilfe: pairsheet-match --help";

// The option of the table nearest to a mistyped one (at most two letters added, dropped or
// changed, or one swapped pair), or "" when none is that near.
std::string nearestOption(std::string_view typed);

} // namespace pairsheet
