#pragma once

#include "server/FileSystemCalls.h"
#include "workbook/CellTextSource.h"
#include "workbook/Sheet.h"
#include "workbook/SheetOutput.h"
#include "workbook/WorkbookFile.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace pairsheet::server {

// Opens a workbook, choosing the format by the file's content, never by its name, as
// detectInputFormat does: an OLE2 container is an Excel 97-2003 workbook, a zip package whose
// officeDocument relationship names a part it holds an Excel workbook, a zip package whose
// mimetype (or, without one, manifest) names an OpenDocument spreadsheet an .ods file, markup
// whose root is a flat OpenDocument spreadsheet, an XML spreadsheet 2003 or an HTML document that
// format; other markup, empty files and what is no text are refused, and text is read as separated
// values. The file is opened once (InputFile): the check reads its first bytes, the reader goes on
// from the same opening, so a pipe, a device or a descriptor the program handed over is read once
// and whole. A stream's first bytes decide before the rest is read, so an endless device that is
// no table is refused at once. What the whole workbook shares and the worksheets' names are read
// now, each worksheet's cells by readWorksheet. The bytes read so far go out as the call's
// progress (a stream of separated values tells its lines, its end being unknown); once the
// program asks to give the call up, the read or the wait for a stream's data stops with
// automation::OperationCancelled. Throws AutomationError (kException) with the German
// description: 'Die Datei "x" wurde nicht gefunden', 'Die Datei "x" ist leer.', or the reader's
// own message.
std::unique_ptr<workbook::WorkbookFile> openWorkbookFile(const std::string& fileName);

// The cells of worksheet `index` (from 0) of a file openWorkbookFile opened as fileName, read with
// progress and stop as there. Throws AutomationError (kException) with the reader's message when
// they cannot be read.
workbook::Sheet readWorksheet(workbook::WorkbookFile& file, std::size_t index,
                              const std::string& fileName);

// Saves the cells as a workbook with one sheet, the format chosen by the extension of fileName
// (case-insensitive, from the name's last dot on, so ".csv" alone is one): .xlsx, .ods and .csv as
// named, .xls and every other name as an Excel 97-2003 workbook under the name as given. A
// symbolic link stays a link: the file at the end of its chain is replaced (a dangling link's file
// is created). The file is replaced atomically (see AtomicFileReplacement), keeping its permission
// bits, owner and group where permitted; on any failure the temporary file is removed and an
// existing file stays as it was. A folder, named pipe, device or socket under the name, and a file
// the user may not write, are refused before anything is created. A request to give the call up
// is heeded until the written file is about to take the target's place (OperationCancelled, the
// target untouched); from there on it waits for the reply, which reports the file saved. A name
// that no longer leads to the file it led to when the save began (another program replaced,
// moved or removed it, put a file where there was none, or pointed the link elsewhere) is left as
// it now is, and the save is refused. Throws AutomationError (kException) with 'Die Datei "x" ist
// schreibgeschützt.', 'Die Datei "x" konnte nicht gespeichert werden: <Grund>' or the writer's
// own message.
void saveWorkbookFile(const workbook::CellTextSource& cells, const std::string& sheetName,
                      const std::string& fileName,
                      FileSystemCalls& calls = FileSystemCalls::system());

// The same for a workbook of several sheets, in their order, each with its frozen rows and filter
// buttons where the format has them. A .csv file holds one sheet: more are refused before
// anything is created, with the message of workbook::checkSheetCountFits.
void saveWorkbookFile(std::span<const workbook::SheetOutput> sheets, const std::string& fileName,
                      FileSystemCalls& calls = FileSystemCalls::system());

} // namespace pairsheet::server
