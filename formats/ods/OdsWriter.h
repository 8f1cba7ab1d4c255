#pragma once

#include "workbook/CellTextSource.h"
#include "workbook/SheetOutput.h"

#include <filesystem>
#include <span>
#include <string>

namespace pairsheet::formats::ods {

// Writes an OpenDocument spreadsheet with one table named sheetName that holds every non-empty cell
// of `cells` as a text cell, starting at A1; a cell the block gives as a typed cell is written as
// its number, date, time or truth value with a data style of its format, its text kept as the
// paragraph. Rows are streamed into the archive as they are read,
// so a block of a million rows is never copied. Leading, trailing and repeated spaces and tabs
// survive; LF, CRLF and a lone CR become a line break (the format has no carriage return in cell
// text). Bytes that are not UTF-8 are left out. Empty rows and cells after the last text are not
// written. Writes exactly `file` (the caller provides atomicity) and removes what it wrote when it
// fails. Throws WorkbookError (German, naming the file) when the block is larger than the format
// holds (more than 1,048,576 rows or 16,384 columns, a cell of more than 32,767 characters), when
// a cell holds a character that XML 1.0 cannot carry and the format has no escape for (a control
// character other than tab and line ends, U+FFFE, U+FFFF; the message names the cell), in all of
// these before anything is written; when sheetName is empty or holds one of [ ] * ? : / \, or when
// the file cannot be written (folder missing or read-only, disk full).
void writeOds(const workbook::CellTextSource& cells, const std::string& sheetName,
              const std::filesystem::path& file);

// The same for a document of several tables, in their order: frozen rows as the view settings of
// each table (settings.xml), filter buttons as an anonymous database range of the table. Every
// table is checked before anything is written. The names must differ.
void writeOds(std::span<const workbook::SheetOutput> sheets, const std::filesystem::path& file);

} // namespace pairsheet::formats::ods
