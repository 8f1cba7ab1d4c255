#pragma once

#include "grid/TableGrid.h"

#include <string_view>

namespace pairsheet {

// The mark of a table row in its mark column: column 0 at the same row index. A mark can be read
// and written at any row index >= 0 without sizing the grid first; unwritten rows read as empty.
inline constexpr std::string_view kMatchedMark = "Übernommen";
std::string_view readMark(const TableGrid& marks, int row);
void writeMark(TableGrid& marks, int row, std::string_view mark);

} // namespace pairsheet
