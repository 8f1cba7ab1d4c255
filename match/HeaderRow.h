#pragma once

#include "MatchRun.h"
#include "TableGrid.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pairsheet {

// A column given by a header name that no column or several columns carry. The message names
// the table and lists its header names.
class ColumnNameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns a loaded table's first sheet row into its header: returns that row's texts (one per
// column) and leaves the table with its "Spalte n" header row followed by the remaining rows,
// so the header row takes no part in the match. A table without data rows stays as it is and
// gives empty texts.
std::vector<std::string> takeHeaderRow(TableGrid& table);

// The column text for runMatch: a text that is exactly one header's name gives that column's
// number; otherwise the text itself, read as a column number. Throws ColumnNameError when
// several headers carry the name, or when the text is neither a header name nor an integer.
// tableNumber (1 or 2) names the table in the message.
std::string columnTextOf(std::string_view text, const std::vector<std::string>& headers,
                         int tableNumber);

// Writes the header texts into the title row of each section of a finished run's result, each
// above its column: table 1's then table 2's in the row of "Übereinstimmungen", table 1's in the
// row of "Rest Tabelle 1", table 2's in the row of "Rest Tabelle 2". The title keeps column 0,
// so the header text of a table's first column is left out where that column is column 0 (always
// for table 1, in "Rest Tabelle 2" for table 2). An empty list leaves its cells empty.
void labelResultSections(TableGrid& result, const MatchCounts& counts,
                         const std::vector<std::string>& headers1,
                         const std::vector<std::string>& headers2);

} // namespace pairsheet
