#include "WorkbookFile.h"

#include "WorkbookError.h"

#include <new>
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
    // A few bytes of a file can ask for a huge sheet; running out of memory is this file's fault.
    try {
        Sheet sheet = parseSheet(index);
        sheet.name = sheetNames_[index];
        return sheet;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    throw WorkbookError("Die Datei \"" + displayName_ +
                        "\" ist zu groß für den verfügbaren Arbeitsspeicher.");
}

Workbook WorkbookFile::readFirstSheet() {
    Workbook book;
    book.sheets.push_back(readSheet(0));
    for (std::size_t index = 1; index < sheetNames_.size(); ++index)
        book.sheets.emplace_back().name = sheetNames_[index];
    book.activeSheet = activeSheet_;
    return book;
}

} // namespace pairsheet::workbook
