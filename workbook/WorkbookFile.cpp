/*
 * Keeps the worksheet names and the active index, and leaves the parsing of cells to the derived
 * class's parseSheet. setSheets has to run before any read, because readSheet refuses every index
 * while the name list is empty.
 */
#include "workbook/WorkbookFile.h"

#include "workbook/ReadWithinMemory.h"
#include "workbook/WorkbookError.h"

#include <stdexcept>

namespace pairsheet::workbook {

void WorkbookFile::setSheets(std::vector<std::string> sheetNames, std::size_t activeSheet) {
    if (sheetNames.empty())
        throw WorkbookError("Die Datei \"" + displayName_ + "\" enthält kein Tabellenblatt.");
    sheetNames_ = std::move(sheetNames);
    activeSheet_ = activeSheet < sheetNames_.size() ? activeSheet : 0;
}

Sheet WorkbookFile::readSheet(std::size_t index) {
    if (index >= sheetNames_.size())
        throw std::out_of_range("worksheet index beyond the workbook");
    return readWithinMemory(displayName_, [&] {
        Sheet sheet = parseSheet(index);
        sheet.name = sheetNames_[index];
        return sheet;
    });
}

Workbook WorkbookFile::readFirstSheet() {
    Workbook book;
    book.sheets.push_back(readSheet(0));
    // The other sheets get a name but no cells, which keeps positions equal to those in
    // sheetNames_, so activeSheet_ fits the book too.
    for (std::size_t index = 1; index < sheetNames_.size(); ++index)
        book.sheets.emplace_back().name = sheetNames_[index];
    book.activeSheet = activeSheet_;
    return book;
}

} // namespace pairsheet::workbook
