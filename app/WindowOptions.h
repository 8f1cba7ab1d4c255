// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include "match/MatchOptions.h"

#include <QStringList>

namespace pairsheet {

// What the window's "Vergleichsoptionen" hold: how "Starten" compares the two columns, and how
// "Laden" reads error cells. All off is the window's literal match and strict load.
struct WindowOptions {
    MatchOptions match;
    bool errorValuesAsText = false; // as LoadOptions::errorValuesAsText

    bool operator==(const WindowOptions&) const = default;
};

// The options that are on, one phrase each, in the order the dialog lists them; empty when all
// are off.
QStringList activeOptionNames(const WindowOptions& options);

// The phrase of a mode as the dialog's mode list shows it.
QString modeText(MatchMode mode);

// The modes in the order the dialog lists them.
inline constexpr MatchMode kModes[] = {MatchMode::Contains, MatchMode::Starts, MatchMode::Ends,
                                       MatchMode::Equals};

} // namespace pairsheet
