#pragma once

#include <cstdint>
#include <string>

namespace pairsheet::workbook {

// A cell's name as the user sees it in a spreadsheet: 1-based row and column, so (3, 28) is "AB3".
std::string cellName(std::uint64_t row, std::uint64_t column);

// A count with its digits grouped in threes the German way: 1048577 is "1.048.577".
std::string groupedNumber(std::uint64_t value);

// What every reader says of a workbook encrypted with a password, whatever its format.
std::string passwordProtectedMessage(const std::string& fileName);

// What every reader says of a file whose cells do not fit into memory.
std::string tooLargeForMemoryMessage(const std::string& fileName);

// What a reader says of a cell text beyond the 32,767 characters a cell holds; place says where,
// "in Zelle B2" or "im Tabellenblatt "x" in Zelle B2".
std::string textTooLongMessage(const std::string& fileName, const std::string& place);

// What a reader says of a value beyond the rows or columns a sheet holds.
std::string beyondRowsMessage(const std::string& fileName, const std::string& sheetName);
std::string beyondColumnsMessage(const std::string& fileName, const std::string& sheetName);

// What every writer says when memory runs out while it writes the file.
std::string outOfMemoryOnSaveMessage(const std::string& fileName);

} // namespace pairsheet::workbook
