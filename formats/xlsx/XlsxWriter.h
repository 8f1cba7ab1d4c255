#pragma once

#include "workbook/CellTextSource.h"
#include "workbook/SheetOutput.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace pairsheet::formats::xlsx {

// Writes the block as the only sheet, named sheetName, of a new .xlsx workbook at exactly file
// (callers that want an atomic replacement pass a temporary name and rename it). Every non-empty
// cell becomes a text cell, whatever it looks like ("=A1", "0042", "1,5" stay texts), except a
// cell the block gives as a typed cell: that is written as its number or truth value with its
// format (workbook::excelFormatCode). Empty cells are left out. Memory stays constant however many
// rows the block has. Throws workbook::WorkbookError with a German message naming the file, and
// writes nothing, when the block exceeds 1,048,576 rows or 16,384 columns, a cell exceeds 32,767
// characters or the sheet name is not allowed. A failure while writing (folder missing or
// read-only, disk full) throws the same way and leaves no partial file behind.
void writeXlsx(const workbook::CellTextSource& cells, const std::string& sheetName,
               const std::filesystem::path& file);

// The same for a workbook of several sheets, in their order, each with its frozen rows and its
// filter buttons. Every sheet is checked before anything is written. The names must differ.
void writeXlsx(std::span<const workbook::SheetOutput> sheets, const std::filesystem::path& file);

// Sets the estimated size of a sheet part above which the package is written with ZIP64 fields
// (3 GiB, so that a part that may pass 4 GiB has them), and returns the one it replaces. Tests
// lower it to write a small sheet as a big one is written.
std::uint64_t setZip64Threshold(std::uint64_t bytes);

} // namespace pairsheet::formats::xlsx
