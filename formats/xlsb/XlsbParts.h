#pragma once

#include "formats/package/ZipPackage.h"
#include "formats/xlsx/XlsxPartHandlers.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pairsheet::formats::xlsb {

// The parts a whole binary workbook shares, read into what its worksheets need. Each throws
// WorkbookError naming the file for a damaged part, and what readRecords throws.

// The workbook part: its sheets in tab order with their relationship ids, its date system and the
// tab that was active when it was saved. A part that does not begin as a workbook is no workbook.
struct XlsbWorkbookPart {
    bool date1904 = false;
    std::size_t activeTab = 0;
    std::vector<xlsx::WorkbookSheetEntry> sheets;
};
XlsbWorkbookPart readWorkbookPart(formats::package::ZipPackage& package, const std::string& part,
                                  const xlsx::XlsxBook& book);

// The styles part: the number format of each cell style, as a kind, into book.styleKinds.
void readStylesPart(formats::package::ZipPackage& package, const std::string& part,
                    xlsx::XlsxBook& book);

// The shared strings part: every string into book.sharedStrings, noting those too long for a cell.
void readSharedStringsPart(formats::package::ZipPackage& package, const std::string& part,
                           xlsx::XlsxBook& book);

} // namespace pairsheet::formats::xlsb
