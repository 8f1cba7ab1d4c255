#pragma once

#include "formats/xls/BiffGlobals.h"
#include "formats/xls/BiffRecordStream.h"
#include "workbook/Sheet.h"

namespace pairsheet::formats::xls {

// Reads the substream of one worksheet up to its EOF: its cell records (numbers, texts, booleans,
// errors, the saved results of formulas) become the sheet's cells, blank cells extend its used
// range, embedded charts are passed over. A sheet that shows itself to be a dialog sheet among its
// records is empty. Numbers take their kind from their XF's number format. Throws WorkbookError
// naming the file and sheet for a damaged substream, a cell beyond the format's 256 columns, a
// text longer than a cell holds, or cells beyond the stream's memory budget.
workbook::Sheet readBiffWorksheet(BiffRecordStream& stream, BiffGlobals& globals,
                                  const BiffSheetEntry& entry);

} // namespace pairsheet::formats::xls
