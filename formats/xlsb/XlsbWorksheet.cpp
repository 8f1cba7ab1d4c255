/*
 * Turns the record stream of one worksheet part into a Sheet. readWorksheetPart creates the sheet
 * and a handler that refers to it, and readRecords then pushes the records through record() in
 * order. A row record sets the current row; each cell record passes through cell(), which fixes
 * its place and style, before its value is read and stored. That order matters twice over: the
 * fields are taken from the data one after another, and the storing methods find the place and
 * style in members.
 */
#include "formats/xlsb/XlsbWorksheet.h"

#include "formats/xlsb/XlsbRecordReader.h"
#include "workbook/CellError.h"
#include "workbook/MessageText.h"
#include "workbook/NumberFormatKind.h"
#include "workbook/NumberText.h"
#include "workbook/WorkbookError.h"

#include <optional>

namespace pairsheet::formats::xlsb {

using workbook::CellValue;
using workbook::Sheet;
using workbook::WorkbookError;
using xlsx::XlsxBook;

namespace {

// The error value Excel shows while external data loads; like the newer error values of .xlsx it
// has no number of its own here and shows as #N/A.
constexpr std::uint8_t kGettingData = 0x2B;

// Serves a single part, since the row, the column and the begun flag carry over from record to
// record. It only refers to the book, the sheet and the part name, so these must outlive it.
class WorksheetRecords : public XlsbRecordHandler {
public:
    WorksheetRecords(const XlsxBook& book, Sheet& sheet, const std::string& part)
        : book_(book), sheet_(sheet), part_(part) {}

    void record(std::uint16_t type, XlsbFields data) override {
        // The first record decides: if it is not kBeginSheet the part is refused, even if the type
        // is one the switch would skip. A later kBeginSheet has no effect.
        if (!begun_) {
            if (type != kBeginSheet)
                notAWorksheet();
            begun_ = true;
        }
        switch (type) {
        case kRowHeader:
            row_ = data.u32();
            // Forgetting the column keeps a short cell from continuing where the previous row
            // stopped.
            column_.reset();
            break;
        case kCellBlank:
        case kShortBlank:
            // Blanks go through cell() as well, because a short cell after one counts its column
            // from it.
            cell(type == kShortBlank, data);
            sheet_.markUsed(cellRow_, cellColumn_);
            break;
        case kCellRk:
        case kShortRk:
            cell(type == kShortRk, data);
            place(number(workbook::rkNumber(data.u32())));
            break;
        case kCellReal:
        case kShortReal:
        // Formula results have no short form, so the comparison below is false for them and the
        // column is read from the data. Whatever follows the value in the record stays unread.
        case kFormulaNumber:
            cell(type == kShortReal, data);
            place(number(data.f64()));
            break;
        case kCellBool:
        case kShortBool:
        case kFormulaBool:
            cell(type == kShortBool, data);
            place(CellValue::makeBoolean(data.u8() != 0));
            break;
        case kCellError:
        case kShortError:
        case kFormulaError:
            cell(type == kShortError, data);
            place(error(data.u8()));
            break;
        case kCellText:
        case kShortText:
        case kFormulaText:
            cell(type == kShortText, data);
            // The string is read before text() runs, and text() then checks units_ against the
            // limit.
            text(data.wideString(&units_));
            break;
        case kCellRichText:
            cell(false, data);
            text(data.richString(&units_));
            break;
        case kCellSharedText:
        case kShortSharedText:
            cell(type == kShortSharedText, data);
            sharedText(data.u32());
            break;
        default:
            break;
        }
    }

    void finish() const {
        // A part without a single record never reaches the check in record(); without this one it
        // would pass as an empty sheet.
        if (!begun_)
            notAWorksheet();
    }

private:
    // A relationship that points at the workbook's own records or its shared strings would give
    // an empty or wrong sheet.
    [[noreturn]] void notAWorksheet() const {
        book_.damaged("das Tabellenblatt \"" + sheet_.name + "\" verweist auf den Teil \"" + part_ +
                      "\", der kein Tabellenblatt ist");
    }

    // A cell record's place and style: the column is stored, or for the short form the one after
    // the row's previous cell. A short cell that opens its row has no column to follow; it is
    // refused rather than guessed into one.
    void cell(bool shortForm, XlsbFields& data) {
        if (!row_)
            book_.damaged("das Tabellenblatt \"" + sheet_.name +
                          "\" enthält eine Zelle vor der ersten Zeile");
        // The sum is made in 64 bits so that row 0xFFFFFFFF is not named as row 0.
        if (shortForm && !column_)
            book_.damaged("die erste Zelle der Zeile " + std::to_string(*row_ + std::uint64_t{1}) +
                          " im Tabellenblatt \"" + sheet_.name + "\" hat keine Spalte");
        // Stored columns count from zero. After a cell in column 4, a short cell gets 5, which the
        // sheet knows as column 6.
        const std::uint64_t column = shortForm ? *column_ + 1 : std::uint64_t{data.u32()};
        // Both forms carry this field, so it must be read before the value. Only the low 24 bits
        // are the style index: 0x01000005 gives style 5.
        style_ = data.u32() & 0x00FFFFFF;
        // Both limits are checked before anything is kept, so column_ and the cell position hold
        // only places inside the sheet, and the narrowing cast below loses nothing.
        if (*row_ >= workbook::kMaxRows)
            throw WorkbookError(workbook::beyondRowsMessage(book_.fileName, sheet_.name));
        if (column >= workbook::kMaxColumns)
            throw WorkbookError(workbook::beyondColumnsMessage(book_.fileName, sheet_.name));
        column_ = column;
        cellRow_ = *row_ + 1;
        cellColumn_ = static_cast<std::uint32_t>(column) + 1;
    }

    // A style index past the end of the book's list counts as General instead of making the file
    // damaged.
    CellValue number(double value) const {
        const workbook::NumberFormatKind kind = style_ < book_.styleKinds.size()
                                                    ? book_.styleKinds[style_]
                                                    : workbook::NumberFormatKind::General;
        return workbook::numberCell(value, kind, book_.dateSystem);
    }

    // No return follows the last call because damaged() throws.
    CellValue error(std::uint8_t code) const {
        if (const auto known = workbook::errorCodeNumbered(code))
            return CellValue::makeError(*known);
        if (code == kGettingData)
            return CellValue::makeError(workbook::CellErrorCode::NA);
        book_.damaged("die Zelle " + here() + " enthält einen unbekannten Fehlerwert");
    }

    // Relies on units_ from the string just read; value.size() would count bytes instead.
    void text(const std::string& value) {
        if (units_ > workbook::kMaxCellTextLength)
            refuseLongText();
        sheet_.setText(cellRow_, cellColumn_, value);
    }

    // The index is checked before either list is used, and both lists must be equally long. An
    // overlong shared string is refused only when a cell refers to it, so an unused one does no
    // harm.
    void sharedText(std::uint32_t index) {
        if (index >= book_.sharedStrings.size())
            book_.damaged("die Zelle " + here() + " verweist auf eine fehlende Zeichenkette");
        if (book_.sharedStringTooLong[index])
            refuseLongText();
        sheet_.setText(cellRow_, cellColumn_, book_.sharedStrings[index]);
    }

    [[noreturn]] void refuseLongText() const {
        throw WorkbookError(workbook::textTooLongMessage(
            book_.fileName, "im Tabellenblatt \"" + sheet_.name + "\" in Zelle " +
                                workbook::cellName(cellRow_, cellColumn_)));
    }

    void place(const CellValue& value) { sheet_.setCell(cellRow_, cellColumn_, value); }

    // "B3 im Tabellenblatt "Daten"", for messages.
    std::string here() const {
        return workbook::cellName(cellRow_, cellColumn_) + " im Tabellenblatt \"" + sheet_.name +
               "\"";
    }

    const XlsxBook& book_;
    Sheet& sheet_;
    const std::string& part_;
    bool begun_ = false;
    // Empty until the first row record, which is how a cell before any row is noticed.
    std::optional<std::uint32_t> row_;
    // The zero-based column of the row's previous cell, empty while the row has none.
    std::optional<std::uint64_t> column_;
    std::uint32_t style_ = 0;
    // The current cell's place as the sheet counts it, from one; valid once cell() has returned.
    std::uint32_t cellRow_ = 0;
    std::uint32_t cellColumn_ = 0;
    std::size_t units_ = 0;
};

} // namespace

Sheet readWorksheetPart(formats::package::ZipPackage& package, const std::string& part,
                        const XlsxBook& book, const std::string& name) {
    Sheet sheet;
    sheet.name = name;
    WorksheetRecords records(book, sheet, part);
    readRecords(package, part, records, book);
    // Has to follow the last record, as it reports a part that never began a sheet.
    records.finish();
    return sheet;
}

} // namespace pairsheet::formats::xlsb
