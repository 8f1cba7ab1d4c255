/*
 * Keeps the window's choices in an INI file through one QSettings object that the getters and
 * setters go to directly, so a value just set is what the next read returns. The part of a key
 * before the slash is its group in the file. A getter and its setter must spell the key alike, or
 * the stored value is silently read as missing: false for a switch, an empty string for a text.
 */
#include "app/WindowSettings.h"

#include <QStandardPaths>

namespace pairsheet {

namespace {

// Table 1 gives "Tabellen/Kopfzeile1"; the reader and the writer both build their key here.
QString headerKey(int tableNumber) {
    return QStringLiteral("Tabellen/Kopfzeile%1").arg(tableNumber);
}

} // namespace

WindowSettings::WindowSettings(const QString& fileName)
    : settings_(fileName, QSettings::IniFormat) {}

QString WindowSettings::defaultFileName() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/morvalent/pairsheet.conf");
}

WindowOptions WindowSettings::options() const {
    WindowOptions options;
    options.match.ignoreCase = settings_.value("Vergleich/GrossKlein", false).toBool();
    options.match.ignoreSpace = settings_.value("Vergleich/Leerzeichen", false).toBool();
    options.match.umlauts = settings_.value("Vergleich/Umlaute", false).toBool();
    options.match.wholeWords = settings_.value("Vergleich/GanzeWoerter", false).toBool();
    const QString mode = settings_.value("Vergleich/Modus").toString();
    // The mode is stored by name, not by number, so the order of the enumerators does not matter
    // to an existing file. A missing or unknown name matches nothing in kModes and leaves the mode
    // a fresh WindowOptions starts with.
    for (const MatchMode known : kModes)
        if (mode == QString::fromLatin1(modeName(known)))
            options.match.mode = known;
    options.errorValuesAsText = settings_.value("Laden/FehlerwerteAlsText", false).toBool();
    return options;
}

void WindowSettings::setOptions(const WindowOptions& options) {
    settings_.setValue("Vergleich/GrossKlein", options.match.ignoreCase);
    settings_.setValue("Vergleich/Leerzeichen", options.match.ignoreSpace);
    settings_.setValue("Vergleich/Umlaute", options.match.umlauts);
    settings_.setValue("Vergleich/GanzeWoerter", options.match.wholeWords);
    settings_.setValue("Vergleich/Modus", QString::fromLatin1(modeName(options.match.mode)));
    settings_.setValue("Laden/FehlerwerteAlsText", options.errorValuesAsText);
}

bool WindowSettings::headerRow(int tableNumber) const {
    return settings_.value(headerKey(tableNumber), false).toBool();
}

void WindowSettings::setHeaderRow(int tableNumber, bool on) {
    settings_.setValue(headerKey(tableNumber), on);
}

QString WindowSettings::openFolder() const {
    return settings_.value("Ordner/Laden").toString();
}

void WindowSettings::setOpenFolder(const QString& folder) {
    settings_.setValue("Ordner/Laden", folder);
}

QString WindowSettings::saveFolder() const {
    return settings_.value("Ordner/Speichern").toString();
}

void WindowSettings::setSaveFolder(const QString& folder) {
    settings_.setValue("Ordner/Speichern", folder);
}

QString WindowSettings::saveFilter() const {
    return settings_.value("Speichern/Dateityp").toString();
}

void WindowSettings::setSaveFilter(const QString& filter) {
    settings_.setValue("Speichern/Dateityp", filter);
}

// Later reads give the defaults again, until a setter stores a value anew.
void WindowSettings::clear() {
    settings_.clear();
}

} // namespace pairsheet
