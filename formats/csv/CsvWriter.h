#pragma once

#include "workbook/CellTextSource.h"

#include <filesystem>

namespace pairsheet::formats::csv {

// Writes the block as a text file that a spreadsheet application under German settings opens
// correctly on a double-click: UTF-8 with BOM, ";" between fields, CRLF after every row. A field is
// quoted (inner quotes doubled) when it holds ";", '"', CR or LF, or begins or ends with a blank.
// Rows the cells hold as pieces have each piece's fields spelled once and copied for every row
// that repeats it.
// Writes exactly `file` (the caller provides atomicity) and removes what it wrote when it fails.
// Throws WorkbookError (German, naming the file) when the file cannot be written (folder missing or
// read-only, disk full).
void writeCsv(const workbook::CellTextSource& cells, const std::filesystem::path& file);

} // namespace pairsheet::formats::csv
