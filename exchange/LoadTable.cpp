#include "LoadTable.h"

#include "LoadSheet.h"
#include "RemoteServer.h"

namespace pairsheet {

TableGrid loadTable(const std::string& fileName) {
    TableGrid table;
    if (LoadSheetIntoGrid(table, fileName))
        InsertGridRow(table, 0);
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
