#pragma once

#include "formats/package/ZipPackage.h"
#include "formats/xlsx/XlsxPartHandlers.h"
#include "formats/xlsx/XlsxRelationships.h"
#include "workbook/Sheet.h"
#include "workbook/WorkbookFile.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pairsheet::formats::xlsx {

// A workbook package held open, .xlsx or .xlsb alike: what the whole workbook shares is read on
// opening, each worksheet's part when its cells are asked for, by the reader of the format's
// worksheet parts.
class PackageWorkbookFile : public workbook::WorkbookFile {
public:
    // Reads one worksheet part into a sheet of the given name.
    using ReadWorksheet = workbook::Sheet (*)(formats::package::ZipPackage& package,
                                              const std::string& part, const XlsxBook& book,
                                              const std::string& name);

    // tabs are the workbook's sheets in tab order, activeTab the one active when it was saved.
    // Only worksheets are tabs of the table: chart, dialog and macro sheets are left out, and
    // their parts are never read. Throws WorkbookError saying that the file is damaged for a tab
    // whose relationship is missing.
    PackageWorkbookFile(formats::package::ZipPackage package, XlsxBook book,
                        const std::vector<WorkbookSheetEntry>& tabs, std::size_t activeTab,
                        const XlsxRelationships& relationships, ReadWorksheet readWorksheet);

protected:
    workbook::Sheet parseSheet(std::size_t index) override;

private:
    formats::package::ZipPackage package_;
    XlsxBook book_;
    std::vector<std::string> parts_; // the part of each worksheet, in tab order
    ReadWorksheet readWorksheet_;
};

} // namespace pairsheet::formats::xlsx
