/*
 * Turns the errno value of a failed write into a German reason and, in a separate step, joins a
 * reason to the file name in a WorkbookError. Because writeFailure takes finished text, a caller
 * can also give a reason that does not come from errno.
 */
#include "WriteFailure.h"

#include <cerrno>
#include <cstring>

namespace pairsheet::workbook {

std::string writeFailureReason(int error) {
    switch (error) {
    // ENOTDIR means that a part of the path exists but is no folder.
    case ENOENT:
    case ENOTDIR:
        return "Der Ordner ist nicht vorhanden.";
    case EACCES:
    case EPERM:
        return "Der Zugriff wurde verweigert; der Ordner oder die Datei ist schreibgeschützt.";
    case EROFS:
        return "Der Datenträger ist schreibgeschützt.";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "Auf dem Datenträger ist nicht genug Platz.";
    case EISDIR:
        return "Unter diesem Namen gibt es bereits einen Ordner.";
    case ENAMETOOLONG:
        return "Der Dateiname ist zu lang.";
    default:
        return std::string("Schreibfehler (") + std::strerror(error) + ").";
    }
}

WorkbookError writeFailure(const std::string& fileName, const std::string& reason) {
    return WorkbookError("Die Datei \"" + fileName + "\" kann nicht gespeichert werden. " + reason);
}

} // namespace pairsheet::workbook
