#pragma once

#include "workbook/Sheet.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace pairsheet::workbook {

// A workbook file kept open so that each worksheet's cells are read only when asked for: opening
// reads what the whole workbook shares and the worksheets' names, so a workbook of many sheets
// costs the time and memory of the sheets actually read.
class WorkbookFile {
public:
    explicit WorkbookFile(std::string displayName) : displayName_(std::move(displayName)) {}
    virtual ~WorkbookFile() = default;
    WorkbookFile(const WorkbookFile&) = delete;
    WorkbookFile& operator=(const WorkbookFile&) = delete;

    // The worksheets in tab order (chart, dialog and macro sheets are no worksheets), never empty,
    // and the one that was active when the file was saved.
    const std::vector<std::string>& sheetNames() const { return sheetNames_; }
    std::size_t activeSheet() const { return activeSheet_; }

    // The cells of worksheet `index` (from 0, below sheetNames().size()). Throws WorkbookError
    // with a German message naming the file (and, where known, the sheet and cell) when they
    // cannot be read or do not fit into memory.
    Sheet readSheet(std::size_t index);

    // The workbook as a whole: every worksheet by name, the first with its cells.
    Workbook readFirstSheet();

protected:
    // Called once by the reader as it opens the file. Throws WorkbookError when there is no
    // worksheet; an active sheet out of range is the first.
    void setSheets(std::vector<std::string> sheetNames, std::size_t activeSheet);
    virtual Sheet parseSheet(std::size_t index) = 0;

private:
    std::string displayName_;
    std::vector<std::string> sheetNames_;
    std::size_t activeSheet_ = 0;
};

} // namespace pairsheet::workbook
