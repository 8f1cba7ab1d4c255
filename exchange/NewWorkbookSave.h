// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include "automation/Dispatch.h"

#include <functional>
#include <string>

namespace pairsheet {

// One save on its own "Excel.Application" server: Visible := false, Workbooks.Add(-4167), then
// fill(app) fills the new workbook, then Workbooks(1).SaveAs(fileName). Alerts stay on for the
// save and are switched off only to quit, which happens on every path. Returns true once saved.
// An error of fill or of SaveAs reaches the caller after the server has quit; an error while
// quitting does when everything before succeeded, unless the work has been cancelled meanwhile:
// the file is saved then, and true is returned.
bool saveNewWorkbook(const std::string& fileName,
                     const std::function<void(const automation::AutoObject& app)>& fill);

} // namespace pairsheet
