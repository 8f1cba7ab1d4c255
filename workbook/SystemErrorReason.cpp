/*
 * Maps errno values to German sentences in one switch and joins them to a file name in a
 * WorkbookError. readFailure and writeFailure differ in their opening sentence and in the
 * FileAccess they pass on, which picks the wording where reading and writing need different
 * advice. No state is kept and errno itself is not read here, so the caller passes the value it
 * saved from the failed call.
 */
#include "workbook/SystemErrorReason.h"

#include <cerrno>
#include <cstring>

namespace pairsheet::workbook {

std::string systemErrorReason(int error, FileAccess access) {
    const bool reading = access == FileAccess::Read;
    switch (error) {
    case ENOENT:
        // "Sie" refers to "Die Datei" in the sentence that readFailure puts before it. A write
        // normally creates its file, so ENOENT there points to the folder.
        return reading ? "Sie ist nicht vorhanden." : "Der Ordner ist nicht vorhanden.";
    case ENOTDIR:
        return "Ein Teil des Pfades ist kein Ordner.";
    case EACCES:
    case EPERM:
        return reading ? "Keine Berechtigung, die Datei zu lesen."
                       : "Keine Berechtigung, in diesen Ordner zu schreiben.";
    case EISDIR:
        return reading ? "Es ist ein Ordner." : "Unter diesem Namen gibt es bereits einen Ordner.";
    case ESPIPE:
        return "Sie ist keine gewöhnliche Datei.";
    // What a socket or a device without its hardware gives when it is opened as a file.
    case ENXIO:
        return "Sie ist ein Socket oder ein Gerät, das nicht bereit ist, und keine Datei.";
    case ENAMETOOLONG:
        return "Der Dateiname ist zu lang.";
    case ELOOP:
        return "Der Pfad enthält zu viele verkettete Verknüpfungen.";
    case EROFS:
        return "Der Datenträger ist schreibgeschützt.";
    // A file-size limit stops a write like a full disk, and the user's remedy is the same.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "Auf dem Datenträger ist nicht genug Platz.";
    case EIO:
        return reading ? "Der Datenträger meldet einen Lesefehler."
                       : "Der Datenträger meldet einen Schreibfehler.";
    case ENOMEM:
        return "Der Arbeitsspeicher reicht nicht aus.";
    default:
        // The std::string must come first: two C strings cannot be joined with +.
        return std::string(reading ? "Lesefehler (" : "Schreibfehler (") + std::strerror(error) +
               ").";
    }
}

WorkbookError readFailure(const std::string& fileName, int error) {
    return WorkbookError("Die Datei \"" + fileName + "\" kann nicht geöffnet werden. " +
                         systemErrorReason(error, FileAccess::Read));
}

WorkbookError writeFailure(const std::string& fileName, int error) {
    return WorkbookError("Die Datei \"" + fileName + "\" kann nicht gespeichert werden. " +
                         systemErrorReason(error, FileAccess::Write));
}

} // namespace pairsheet::workbook
