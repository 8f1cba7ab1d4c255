#pragma once

#include "workbook/Sheet.h"

#include <string>
#include <string_view>

namespace pairsheet::workbook {

// A one-line-per-row text form of a sheet's used range, for golden files and test comparisons.
// First line: "<lastRow>x<lastColumn>". Then one line per row 1..lastRow, cells joined by "|":
// empty "", Number "n:<value>", Date "d:<serial>" (the leap day 29 February 1900 as
// "d:29.02.1900+<time of day>"), Currency "c:<amount>" (numbers with up to 15
// significant digits, "." as decimal point), Text "t:<text>" (with "\\" "|" and line breaks written
// as "\\\\" "\\|" "\\n"), Boolean "b:1"/"b:0", Error "e:#N/A" and the like.
std::string dumpSheet(const Sheet& sheet);

// A cell's text inside such a line: "\\", "|" and line feeds written as "\\\\", "\\|", "\\n".
std::string escapedCellText(std::string_view text);

} // namespace pairsheet::workbook
