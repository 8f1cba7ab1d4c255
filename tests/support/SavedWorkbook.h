#pragma once

#include "grid/TableGrid.h"
#include "match/ResultGrid.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pairsheet::test {

// The first sheet of a saved workbook as an independent reader (python3-xlrd, -openpyxl, -odf,
// the csv module) sees it: the sheet name, then one line per row with cells joined by "|",
// trailing empty rows and columns left out. kind is "xls", "xlsx", "ods" or "csv".
std::string readSavedWorkbook(const std::string& kind, const std::filesystem::path& file);

// The same form for a grid: what readSavedWorkbook must give for a file holding it.
std::string expectedWorkbook(const std::string& sheetName, const GridCells& grid);

// A result grid as a match leaves it: title rows, pairs, empty separator rows, left-overs.
TableGrid sampleResultGrid();
// The same made by a match: it refers to the rows of its two tables, each row repeated in pairs
// and rests, with labels in the title rows, empty cells, texts that need quotes, and umlauts.
ResultGrid sampleMatchResult();

// The names in a folder, sorted, to prove that a failed save left nothing behind.
std::vector<std::string> folderEntries(const std::filesystem::path& folder);
std::string fileBytes(const std::filesystem::path& file);

} // namespace pairsheet::test
