#pragma once

#include "CellValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pairsheet::workbook {

// The largest sheet an .xlsx or .ods workbook holds; their readers refuse anything beyond it. A
// Sheet itself takes any extent, as a CSV file can be longer.
inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr std::uint32_t kMaxColumns = 16384;
// The longest text a cell can hold, in characters (UTF-16 code units, as the formats count).
inline constexpr std::size_t kMaxCellTextLength = 32767;

// One worksheet: a sparse set of cells addressed by (row, column) from 1. The used range runs
// from A1 to (lastRow, lastColumn): the largest row and column of any cell present, counting
// cells that carry only formatting.
class Sheet {
public:
    struct Cell {
        std::uint32_t column;
        CellValue value;
    };

    std::string name;

    // Stores a value. Row or column 0 throws WorkbookError naming the sheet. An Empty value
    // still counts toward the used range (a cell that carries only formatting).
    void setCell(std::uint32_t row, std::uint32_t column, CellValue value);
    // A cell that carries only formatting: extends the used range, holds no value.
    void markUsed(std::uint32_t row, std::uint32_t column);

    std::uint32_t lastRow() const { return lastRow_; }
    std::uint32_t lastColumn() const { return lastColumn_; }
    bool empty() const { return lastRow_ == 0; }

    // The value at (row, column), or nullptr for a cell without value.
    const CellValue* cell(std::uint32_t row, std::uint32_t column) const;
    // The cells of one row (1-based), sorted by column; empty for rows without cells.
    const std::vector<Cell>& row(std::uint32_t row) const;

private:
    std::vector<std::vector<Cell>> rows_;
    std::uint32_t lastRow_ = 0;
    std::uint32_t lastColumn_ = 0;
};

// A workbook as read from a file: its worksheets in tab order (chart, dialog and macro sheets are
// no worksheets and are left out), and which one was active when saved. The readers fill only the
// first worksheet with cells; the others carry their names, for the active tab and the sheet list.
struct Workbook {
    std::vector<Sheet> sheets;
    std::size_t activeSheet = 0;
};

} // namespace pairsheet::workbook
