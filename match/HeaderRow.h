#pragma once

#include "grid/TableGrid.h"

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

// As columnTextOf, but a text that no header carries exactly and that is no integer may name a
// header that differs from it in case only (Unicode case folding), as the window's column fields
// accept it. Several headers of that kind throw ColumnNameError as several of the same name do.
std::string columnTextOfTitle(std::string_view text, const std::vector<std::string>& headers,
                              int tableNumber);

// Puts a header row taken by takeHeaderRow back in front of the table's rows: the inverse of
// takeHeaderRow for the table it left and the texts it returned.
void giveHeaderRowBack(TableGrid& table, const std::vector<std::string>& headers);

} // namespace pairsheet
