/*
 * Keeps the package open and matches each worksheet tab with its part, so that a sheet is parsed
 * only on request. The constructor fills the sheet names and parts_ side by side, and parseSheet
 * uses one index for both.
 */
#include "formats/xlsx/PackageWorkbookFile.h"

#include <utility>

namespace pairsheet::formats::xlsx {

// The base class is initialized first, so it reads book.fileName before book is moved from.
PackageWorkbookFile::PackageWorkbookFile(formats::package::ZipPackage package, XlsxBook book,
                                         const std::vector<WorkbookSheetEntry>& tabs,
                                         std::size_t activeTab,
                                         const XlsxRelationships& relationships,
                                         ReadWorksheet readWorksheet)
    : WorkbookFile(book.fileName), package_(std::move(package)), book_(std::move(book)),
      readWorksheet_(readWorksheet) {
    std::vector<std::string> names;
    std::size_t activeSheet = 0;
    for (std::size_t tab = 0; tab < tabs.size(); ++tab) {
        const auto* relationship = relationships.byId(tabs[tab].relationshipId);
        if (!relationship)
            book_.damaged("das Tabellenblatt \"" + tabs[tab].name + "\" fehlt");
        if (relationship->type != "worksheet")
            continue;
        // Translates the tab position into a worksheet position: with worksheet, chart, worksheet
        // and active tab 2, the result is 1. If the active tab is no worksheet, the first one is
        // chosen.
        if (tab == activeTab)
            activeSheet = names.size();
        names.push_back(tabs[tab].name);
        parts_.push_back(relationship->target);
    }
    setSheets(std::move(names), activeSheet);
}

workbook::Sheet PackageWorkbookFile::parseSheet(std::size_t index) {
    return readWorksheet_(package_, parts_[index], book_, sheetNames()[index]);
}

} // namespace pairsheet::formats::xlsx
