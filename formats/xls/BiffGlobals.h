#pragma once

#include "formats/xls/BiffRecordStream.h"
#include "formats/xls/BiffSegments.h"
#include "formats/xls/CodepageDecoder.h"
#include "formats/xls/NumberFormatTable.h"
#include "workbook/DateSerial.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pairsheet::formats::xls {

// A sheet as its BOUNDSHEET record names it: where its substream starts, its type and its name.
struct BiffSheetEntry {
    std::uint32_t offset = 0;
    std::uint8_t type = 0;
    std::string name;
};

// What the globals substream of a workbook stream says about the whole workbook, as its sheets'
// cells need it.
struct BiffGlobals {
    bool biff8 = true;
    workbook::DateSystem dateSystem = workbook::DateSystem::Days1900;
    CodepageDecoder decoder;
    NumberFormatTable formats;
    std::vector<std::string> sst;
    // The worksheets in tab order, and which of them was selected when the file was saved.
    std::vector<BiffSheetEntry> worksheets;
    std::size_t activeWorksheet = 0;

    // A cell's text as the version stores it (a BIFF8 unicode string, or 8-bit text in the
    // workbook's code page), into the empty text as UTF-8; returns its length in UTF-16 code
    // units. Throws BiffSegments::Truncated when the data ends inside the text.
    std::size_t readCellText(BiffSegments& data, std::string& text) const;
};

// Reads the globals substream at the start of the stream and finds the worksheets. Chart and
// macro sheets are left out by their BOUNDSHEET type; a dialog sheet shares the worksheets' type
// and shows itself only in its substream, by a flag among the records before the sheet's
// dimensions. Throws WorkbookError naming the file for a stream that is no Excel workbook, one of
// a version that cannot be read, a password-protected one or a damaged one.
BiffGlobals readBiffGlobals(const BiffRecordStream& stream);

} // namespace pairsheet::formats::xls
