#include "exchange/LoadTable.h"

#include "automation/RemoteServer.h"
#include "exchange/LoadSheet.h"
#include "workbook/MessageText.h"

#include <new>
#include <utility>

namespace pairsheet {

namespace {

// Advice for a file the server could not take in as a whole.
constexpr const char* kSplitAdvice = " Teilen Sie die Tabelle auf mehrere Dateien auf oder löschen "
                                     "Sie Zeilen und Spalten, die nicht gebraucht werden.";

// Messages whose exact text a user may look up, so they stay whole as the first line: the
// conversion error of a value that has no text, and a failure code without a text of its own.
constexpr std::string_view kConversionPrefix = "Variante des Typs (";
constexpr std::string_view kErrorToText =
    "Variante des Typs (Error) konnte nicht in Typ (String) konvertiert werden";
constexpr std::string_view kCodeOnlyPrefix = "OLE-Fehler ";

// A load's error told with the file it concerns and, where the server gave up, what the user can
// do. The server's own refusals name the file already.
std::string loadFailure(const std::string& fileName, std::uint32_t code, const std::string& cause) {
    const std::string file =
        "Die Datei \"" + std::filesystem::path(fileName).filename().string() + "\"";
    switch (code) {
    case automation::kException:
        return cause;
    case automation::kServerOutOfMemory:
        return file + " ist zu groß für den Arbeitsspeicher (" + cause + ")." + kSplitAdvice;
    case automation::kServerTimedOut:
        return file + " ist zu groß, um in der erlaubten Zeit geladen zu werden (" + cause + ")." +
               kSplitAdvice;
    case automation::kServerDied:
        return file + " konnte nicht geladen werden: " + cause +
               ". Vermutlich ist sie beschädigt; öffnen Sie sie in Ihrer Tabellenkalkulation und "
               "speichern Sie sie erneut.";
    default:
        break;
    }
    if (!cause.starts_with(kConversionPrefix) && !cause.starts_with(kCodeOnlyPrefix))
        return file + " konnte nicht geladen werden: " + cause;
    std::string message = cause + "\n" + file + " konnte nicht geladen werden";
    if (cause == kErrorToText)
        message += ".\nZellen mit Fehlerwerten (#NV, #DIV/0!, ...) lädt pairsheet-match mit der "
                   "Option --error-values als Text";
    return message;
}

} // namespace

TableGrid loadTable(const std::string& fileName, const std::optional<std::string>& sheet,
                    const LoadOptions& options, std::string* note, std::string* sheetName) {
    TableGrid table;
    LoadNotes notes;
    try {
        LoadOptions asked = options;
        asked.readSheetName = asked.readSheetName || sheetName != nullptr;
        if (LoadSheetIntoGrid(table, fileName, sheet, asked, &notes))
            InsertGridRow(table, 0);
    } catch (const automation::AutomationError& error) {
        throw automation::AutomationError(error.code(),
                                          loadFailure(fileName, error.code(), error.what()));
    } catch (const std::bad_alloc&) {
        constexpr auto code = automation::kServerOutOfMemory;
        throw automation::AutomationError(
            code, loadFailure(fileName, code, "die Tabelle passt nicht in dieses Programm"));
    }
    for (int n = 1; n <= table.columnCount(); ++n)
        table.setCell(n - 1, 0, "Spalte " + std::to_string(n));
    table.setFixedRows(1);
    // The copy leaves two spare rows at the end.
    table.setRowCount(table.rowCount() - 2);
    if (note != nullptr)
        *note = loadNoteText(notes);
    if (sheetName != nullptr)
        *sheetName = notes.sheetName;
    return table;
}

std::string loadNoteText(const LoadNotes& notes) {
    if (!notes.usedRangeEnd)
        return {};
    const auto [row, column] = *notes.usedRangeEnd;
    return "Geladen bis zur letzten Zelle mit einem Wert; die benutzte Fläche reicht bis " +
           workbook::cellName(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column)) +
           " (" + workbook::groupedNumber(static_cast<std::uint64_t>(row)) + " Zeilen mal " +
           workbook::groupedNumber(static_cast<std::uint64_t>(column)) +
           " Spalten), ist aber zu groß zum Laden. Dahinter liegt nur Formatierung.";
}

std::string tableStatusText(const TableGrid& table) {
    return std::to_string(table.rowCount() - 1) + " Zeilen, " +
           std::to_string(table.columnCount()) + " Spalten";
}

void registerSpreadsheetServer(const std::filesystem::path& programDirectory,
                               std::vector<automation::HandedInput> inputs) {
    automation::registerServer(
        "Excel.Application", automation::processServerFactory(programDirectory / "pairsheet-server",
                                                              {}, std::move(inputs)));
}

} // namespace pairsheet
