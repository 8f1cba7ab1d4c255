/*
 * Names a cell by handing both numbers, converted to 64 bits, to workbook::cellName.
 */
#include "exchange/SaveWorkbook.h"

#include "workbook/MessageText.h"

namespace pairsheet {

std::string CellRef(int row, int column) {
    return workbook::cellName(static_cast<std::uint64_t>(row), static_cast<std::uint64_t>(column));
}

} // namespace pairsheet
