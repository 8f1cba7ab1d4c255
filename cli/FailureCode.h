#pragma once

#include <exception>
#include <string_view>

namespace pairsheet {

// The step of a run a failure happened in; it decides what a failure means to a script.
enum class RunPhase { Load, Match, Save };

// The stable code --json reports for a failure in a phase (see failureCodeTable in HelpText.h):
// a cancelled call is "cancelled" wherever it happens; every other failure of a save is
// "save-refused"; a column that cannot be chosen is "column-not-found"; a load's failure is told
// by the server's kind of failure and its message, "unreadable" when neither says more.
std::string_view failureCode(RunPhase phase, const std::exception& error);

} // namespace pairsheet
