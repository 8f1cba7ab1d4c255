#include "exchange/LoadTable.h"

#include "automation/RemoteServer.h"
#include "exchange/LoadSheet.h"

#include <new>

namespace pairsheet {

namespace {

// Advice for a file the server could not take in as a whole.
constexpr const char* kSplitAdvice = " Teilen Sie die Tabelle auf mehrere Dateien auf oder löschen "
                                     "Sie Zeilen und Spalten, die nicht gebraucht werden.";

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
        return file + " konnte nicht geladen werden: " + cause;
    }
}

} // namespace

TableGrid loadTable(const std::string& fileName, const std::optional<std::string>& sheet,
                    std::string* sheetName) {
    TableGrid table;
    try {
        const bool loaded = sheetName ? LoadSheetIntoGrid(table, fileName, sheet, *sheetName)
                            : sheet   ? LoadSheetIntoGrid(table, fileName, *sheet)
                                      : LoadSheetIntoGrid(table, fileName);
        if (loaded)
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
    return table;
}

std::string tableStatusText(const TableGrid& table) {
    return std::to_string(table.rowCount() - 1) + " Zeilen, " +
           std::to_string(table.columnCount()) + " Spalten";
}

void registerSpreadsheetServer(const std::filesystem::path& programDirectory) {
    automation::registerServer("Excel.Application", automation::processServerFactory(
                                                        programDirectory / "pairsheet-server"));
}

} // namespace pairsheet
