// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include "automation/TextCells.h"

#include <memory>
#include <string>
#include <vector>

namespace pairsheet {

// One sheet for SaveSheetsToWorkbook: its name and its texts, the first row its header row.
struct HeaderedSheet {
    std::string name;
    std::shared_ptr<const automation::TextCells> cells;
};

// Writes the sheets, in their order, into a new workbook through the "Excel.Application"
// automation server and saves it under fileName exactly as given (the format follows the
// extension). Each sheet gets its name and its texts in one Range.Value call, its header row
// frozen (ActiveWindow.SplitRow and FreezePanes) and filter buttons over its texts
// (Range.AutoFilter), where the format has them. Returns true when the file was written; a
// failed save throws AutomationError with the server's reason, after the server has quit.
// Throws WorkbookError before the server is started when the format holds fewer sheets (.csv
// one) or a sheet larger than the format holds, with the message the server would give.
bool SaveSheetsToWorkbook(const std::vector<HeaderedSheet>& sheets, const std::string& fileName);

} // namespace pairsheet
