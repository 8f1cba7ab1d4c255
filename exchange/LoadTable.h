// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include "automation/RemoteServer.h"
#include "exchange/LoadSheet.h"
#include "grid/TableGrid.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pairsheet {

// What a "Laden" button does with a chosen file: LoadSheetIntoGrid into a fresh grid, then the
// header row "Spalte 1", "Spalte 2", ... inserted at row 0 as the one fixed row, and the two
// spare rows at the end removed. The caller's table is replaced only when this returns, so a
// failed load leaves the table on screen as it was. Every error names the file: the server's
// refusals as they come, anything else as "Die Datei "x" konnte nicht geladen werden: ...", and a
// server (or program) out of memory or time as "Die Datei "x" ist zu groß ..." with advice. Two
// messages are kept whole as their first line, with the file named on the line below: the
// conversion error ("Variante des Typs (Error) konnte nicht in Typ (String) konvertiert werden",
// followed by a line naming the option that loads error values as text) and "OLE-Fehler
// XXXXXXXX". With a sheet (a name or a number from 1, see LoadSheetIntoGrid), that worksheet is
// loaded instead of the first. With note, a load that left cells out says so there (see
// loadNoteText), and note is emptied otherwise. With sheetName, the loaded worksheet's name is put
// there.
TableGrid loadTable(const std::string& fileName,
                    const std::optional<std::string>& sheet = std::nullopt,
                    const LoadOptions& options = {}, std::string* note = nullptr,
                    std::string* sheetName = nullptr);

// What the user is told of a load's notes, for the status label's tooltip; empty when there is
// nothing to tell. "Geladen bis zur letzten Zelle mit einem Wert; die benutzte Fläche reicht bis
// XFD1048576, ist aber zu groß zum Laden. Dahinter liegt nur Formatierung."
std::string loadNoteText(const LoadNotes& notes);

// "25 Zeilen, 4 Spalten": the data rows (row count - 1) and the column count of a loaded table.
std::string tableStatusText(const TableGrid& table);

// Registers the embedded spreadsheet server under "Excel.Application": every object created from
// that ProgID starts a fresh "pairsheet-server" process from programDirectory, handed the inputs
// it could not open by their names.
void registerSpreadsheetServer(const std::filesystem::path& programDirectory,
                               std::vector<automation::HandedInput> inputs = {});

} // namespace pairsheet
