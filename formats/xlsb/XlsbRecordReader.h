#pragma once

#include "formats/package/ZipPackage.h"
#include "formats/xlsb/XlsbFields.h"
#include "formats/xlsx/XlsxPartHandlers.h"

#include <cstdint>
#include <string>

namespace pairsheet::formats::xlsb {

// The record types this reader acts on; the others (formatting, views, printing, formulas'
// parsed forms) are passed over.
enum RecordType : std::uint16_t {
    kRowHeader = 0,
    kCellBlank = 1,
    kCellRk = 2,
    kCellError = 3,
    kCellBool = 4,
    kCellReal = 5,
    kCellText = 6,
    kCellSharedText = 7,
    kFormulaText = 8,
    kFormulaNumber = 9,
    kFormulaBool = 10,
    kFormulaError = 11,
    // The same cells without their column, which is the one after the row's previous cell.
    kShortBlank = 12,
    kShortRk = 13,
    kShortError = 14,
    kShortBool = 15,
    kShortReal = 16,
    kShortText = 17,
    kShortSharedText = 18,
    kSharedTextItem = 19,
    kFormat = 44,
    kXf = 47,
    kCellRichText = 62,
    kBeginSheet = 129,
    kBeginBook = 131,
    kWorkbookProperties = 153,
    kBundleSheet = 156,
    kBookView = 158,
    kBeginCellXfs = 617,
    kEndCellXfs = 618,
};

// Receives the records of one part in order.
class XlsbRecordHandler {
public:
    virtual ~XlsbRecordHandler() = default;
    // One record: its type and its data. May throw XlsbFields::Short for data too short for the
    // record's fields.
    virtual void record(std::uint16_t type, XlsbFields data) = 0;
};

// Reads the records of one part of the package, streamed, and hands each to handler. A record
// is a type of one or two bytes and a size of one to four (seven bits a byte, the high bit saying
// another byte follows), then that many bytes of data. Throws WorkbookError saying that the file
// is damaged, naming the part, for a type or size field longer than that, a record cut off by the
// part's end, or data too short for the record's fields; and what the package and handler throw.
void readRecords(formats::package::ZipPackage& package, const std::string& part,
                 XlsbRecordHandler& handler, const xlsx::XlsxBook& book);

} // namespace pairsheet::formats::xlsb
