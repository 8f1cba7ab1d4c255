#pragma once

#include "workbook/CellTextSource.h"
#include "workbook/SheetOutput.h"

#include <filesystem>
#include <span>
#include <string>

namespace pairsheet::formats::xls {

// Writes an Excel 97-2003 workbook (BIFF8 in an OLE2 container) with one worksheet named sheetName
// that holds every non-empty cell of `cells` as a text cell, starting at A1; a cell the block
// gives as a typed cell is written as its number or truth value with its format instead. Texts are
// stored as UTF-16, so every character survives. Writes exactly `file` (the caller provides
// atomicity) and removes what it wrote when it fails. Throws WorkbookError (German, naming the
// file) when the block is larger than the format holds (more than 65,536 rows, more than 256
// columns, a cell of more than 32,767 characters; nothing is written then), when sheetName is not a
// valid sheet name (empty, longer than 31 characters, or holding one of [ ] : * ? / \), or when the
// file cannot be written (folder missing or read-only, disk full).
void writeXls(const workbook::CellTextSource& cells, const std::string& sheetName,
              const std::filesystem::path& file);

// The same for a workbook of several worksheets, in their order, the first one selected, each
// with its frozen rows (a PANE record). Filter buttons are not written: the format keeps them as
// drawing objects and a hidden name, which this writer does not build. Every sheet is checked
// before anything is written. The names must differ.
void writeXls(std::span<const workbook::SheetOutput> sheets, const std::filesystem::path& file);

} // namespace pairsheet::formats::xls
