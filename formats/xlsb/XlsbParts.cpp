/*
 * Turns the workbook, styles and shared strings parts into the data the worksheets need. Each read
 * function passes a handler to readRecords, and the handler picks out the record types it knows
 * and ignores the rest. The workbook handler collects a result of its own, the styles handler
 * fills a format table that is turned into kinds afterwards, and the strings handler appends
 * straight to the book. Handlers keep state between records, so a handler serves one part only.
 */
#include "formats/xlsb/XlsbParts.h"

#include "formats/xls/NumberFormatTable.h"
#include "formats/xlsb/XlsbRecordReader.h"
#include "workbook/Sheet.h"
#include "workbook/WorkbookError.h"

#include <limits>

namespace pairsheet::formats::xlsb {

using formats::package::ZipPackage;
using xlsx::XlsxBook;

namespace {

class WorkbookRecords : public XlsbRecordHandler {
public:
    explicit WorkbookRecords(const XlsxBook& book) : book_(book) {}

    void record(std::uint16_t type, XlsbFields data) override {
        // The first record decides whether this is a workbook at all; later records are not tested
        // again.
        if (!begun_) {
            if (type != kBeginBook)
                throw workbook::WorkbookError("Die Datei \"" + book_.fileName +
                                              "\" ist keine Excel-Arbeitsmappe.");
            begun_ = true;
        }
        switch (type) {
        case kWorkbookProperties:
            result.date1904 = data.u32() & 0x01;
            break;
        case kBookView:
            // Only the first window's active tab counts, as in .xlsx.
            if (!sawView_) {
                sawView_ = true;
                // The active tab is the 32-bit field at offset 24. It is stored as read, without a
                // check against the number of sheets.
                data.skip(24);
                result.activeTab = data.u32();
            }
            break;
        case kBundleSheet: {
            data.skip(8); // visibility and tab id: hidden sheets are sheets all the same
            xlsx::WorkbookSheetEntry entry;
            // The relationship id is stored ahead of the name, so the two reads cannot be swapped.
            // A missing id becomes an empty string and the sheet stays in the list, which keeps
            // the tab positions that activeTab counts.
            entry.relationshipId = data.nullableWideString().value_or(std::string());
            entry.name = data.wideString();
            result.sheets.push_back(std::move(entry));
            break;
        }
        default:
            break;
        }
    }

    // Must be called after the last record: a part without a single record never reaches the check
    // in record().
    void finish() const {
        if (!begun_)
            throw workbook::WorkbookError("Die Datei \"" + book_.fileName +
                                          "\" ist keine Excel-Arbeitsmappe.");
    }

    XlsbWorkbookPart result;

private:
    const XlsxBook& book_;
    bool begun_ = false;
    bool sawView_ = false;
};

// Number formats and the cell styles' formats, through the same table as the .xls reader: the
// binary workbook numbers them the same way.
class StyleRecords : public XlsbRecordHandler {
public:
    void record(std::uint16_t type, XlsbFields data) override {
        switch (type) {
        case kFormat: {
            // Read in a statement of its own because C++ does not fix the order in which call
            // arguments are evaluated.
            const std::uint16_t id = data.u16();
            formats.addFormat(id, data.wideString());
            break;
        }
        case kBeginCellXfs:
            inCellXfs_ = true;
            break;
        case kEndCellXfs:
            inCellXfs_ = false;
            break;
        case kXf:
            // The cell style XFs before the cell XFs are not what a cell's style index counts.
            if (inCellXfs_ && count < std::numeric_limits<std::uint16_t>::max()) {
                data.skip(2);
                // The number format id is the second 16-bit field. Each addXf goes with one step
                // of count, so the XF numbers in the table run from 0 to count - 1.
                formats.addXf(data.u16());
                ++count;
            }
            break;
        default:
            break;
        }
    }

    xls::NumberFormatTable formats;
    std::uint16_t count = 0;

private:
    bool inCellXfs_ = false;
};

class SharedStringRecords : public XlsbRecordHandler {
public:
    explicit SharedStringRecords(XlsxBook& book) : book_(book) {}

    void record(std::uint16_t type, XlsbFields data) override {
        if (type != kSharedTextItem)
            return;
        std::size_t units = 0;
        std::string text = data.richString(&units);
        // Both vectors grow together, so one string index serves both. The length compared is in
        // UTF-16 units, not in bytes of the UTF-8 text: "ü" counts as 1 although it takes 2 bytes.
        book_.sharedStringTooLong.push_back(units > workbook::kMaxCellTextLength);
        book_.sharedStrings.push_back(std::move(text));
    }

private:
    XlsxBook& book_;
};

} // namespace

XlsbWorkbookPart readWorkbookPart(ZipPackage& package, const std::string& part,
                                  const XlsxBook& book) {
    WorkbookRecords records(book);
    readRecords(package, part, records, book);
    records.finish();
    return std::move(records.result);
}

void readStylesPart(ZipPackage& package, const std::string& part, XlsxBook& book) {
    StyleRecords records;
    readRecords(package, part, records, book);
    book.styleKinds.clear();
    book.styleKinds.reserve(records.count);
    // Kinds are looked up only after the whole part has been read, so a cell's style index can be
    // used directly as an index into styleKinds.
    for (std::uint16_t xf = 0; xf < records.count; ++xf)
        book.styleKinds.push_back(records.formats.kindOfXf(xf));
}

void readSharedStringsPart(ZipPackage& package, const std::string& part, XlsxBook& book) {
    SharedStringRecords records(book);
    readRecords(package, part, records, book);
}

} // namespace pairsheet::formats::xlsb
