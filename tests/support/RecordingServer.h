#pragma once

#include "automation/Dispatch.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pairsheet::test {

// What the recording server answers and what it saw. Every call on any of its objects is logged
// as one line: "<kind> <Object>.<Member>(<args>)" with kind get, put or call, and each argument
// as "<Type>:<value>" ("Smallint:-4167", "String:/a/b.xls", "Error:missing", "Array:10x7",
// "Dispatch:Cell"), so a whole sequence of automation calls compares in one line per call.
struct RecordingScript {
    std::vector<std::string> log;
    // The sheet: its last used cell, and what Range(...).Value delivers.
    int lastRow = 1;
    // What Worksheet.Name gives.
    std::string sheetName = "Tabelle1";
    int lastColumn = 1;
    automation::Variant values;
    // The last row and column holding a value, as Cells.Find gives them; 0 finds nothing.
    int lastValueRow = 0;
    int lastValueColumn = 0;
    // The first call whose log line starts with this fails with the code and description.
    std::string failOn;
    std::string failDescription;
    std::uint32_t failCode = automation::kException;
    // What Range(...).Value := received.
    automation::Variant written;
    // Called with every log line before the call is answered, on the thread making the call: lets
    // a test hold the server inside a call.
    std::function<void(const std::string& line)> duringCall;
};

// Registers the recording server under "Excel.Application" for the lifetime of this object.
class RecordingServer {
public:
    RecordingServer();
    ~RecordingServer();
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    RecordingScript& script() { return *script_; }
    // A sheet delivered as Range.Value: texts and numbers row by row, each row a vector.
    void setSheet(const std::vector<std::vector<automation::Variant>>& rows);

private:
    std::shared_ptr<RecordingScript> script_;
};

std::string describe(const automation::Variant& value);

// A value block as the grid dump shows a grid ("a|b\n"); every element must be a text.
std::string dumpBlock(const automation::Variant& block);

} // namespace pairsheet::test
