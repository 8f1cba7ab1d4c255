/*
 * Turns comparison options into the German phrases shown to the user; the list of active options
 * takes its mode phrase from the same function that words a single mode.
 */
#include "app/WindowOptions.h"

namespace pairsheet {

QString modeText(MatchMode mode) {
    switch (mode) {
    case MatchMode::Contains:
        return QStringLiteral("Tabelle-1-Wert ist enthalten in Tabelle-2-Wert");
    case MatchMode::Starts:
        return QStringLiteral("Tabelle-2-Wert beginnt mit Tabelle-1-Wert");
    case MatchMode::Ends:
        return QStringLiteral("Tabelle-2-Wert endet mit Tabelle-1-Wert");
    case MatchMode::Equals:
        return QStringLiteral("Tabelle-1-Wert ist gleich Tabelle-2-Wert");
    }
    // Reached when mode matches none of the cases; the caller then gets a null QString.
    return {};
}

QStringList activeOptionNames(const WindowOptions& options) {
    const MatchOptions& match = options.match;
    QStringList names;
    if (match.ignoreCase)
        names << QStringLiteral("Groß-/Kleinschreibung ignorieren");
    if (match.ignoreSpace)
        names << QStringLiteral("Leerzeichen ignorieren");
    if (match.umlauts)
        names << QStringLiteral("Umlaute gleichsetzen (ä = ae, ß = ss)");
    if (match.wholeWords)
        names << QStringLiteral("nur ganze Wörter");
    // Contains adds no phrase, so the list stays empty while everything else is off. With
    // ignoreCase and Ends set it holds two entries, the case phrase first.
    if (match.mode != MatchMode::Contains)
        names << modeText(match.mode);
    if (options.errorValuesAsText)
        names << QStringLiteral("Fehlerwerte als Text laden");
    return names;
}

} // namespace pairsheet
