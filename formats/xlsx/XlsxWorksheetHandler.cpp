/*
 * Builds a Sheet from the stream of XML events of one worksheet part. startElement and endElement
 * keep flags for where the parser stands (sheet data, cell, value, inline text), characters
 * collects text according to them, and the end of a cell makes finishCell turn the collected text
 * into a value. Values pass through place, which writes cells in rising order straight into the
 * sheet and holds the others in late_. finish merges those in and must be called once the part is
 * parsed.
 */
#include "formats/xlsx/XlsxWorksheetHandler.h"

#include "formats/xlsx/XlsxText.h"
#include "formats/xlsx/XlsxValues.h"
#include "workbook/MessageText.h"
#include "workbook/Utf8.h"
#include "workbook/WorkbookError.h"

#include <algorithm>
#include <iterator>

namespace pairsheet::formats::xlsx {

using formats::package::XmlAttributes;
using formats::package::XmlName;
using workbook::cellName;
using workbook::CellValue;
using workbook::NumberFormatKind;
using workbook::Sheet;
using workbook::WorkbookError;

void WorksheetHandler::startElement(const XmlName& name, const XmlAttributes& attributes) {
    // The root is checked by its local name before the isMain filter, so a part with a foreign
    // root is reported rather than skipped as a sheet without cells.
    if (!rootSeen_) {
        rootSeen_ = true;
        if (name.local != "worksheet")
            book_.damaged("das Tabellenblatt \"" + sheet_.name + "\" verweist auf den Teil \"" +
                          part_ + "\", der kein Tabellenblatt ist");
    }
    if (!isMain(name))
        return;
    const std::string_view local = name.local;
    // Until sheetData opens, other elements are passed over, so a "row" or "c" elsewhere in the
    // part creates no cell.
    if (!inSheetData_) {
        inSheetData_ = local == "sheetData";
        return;
    }
    if (inCell_) {
        if (local == "v") {
            inValue_ = true;
            hasValue_ = true;
        } else if (local == "f") {
            // Only the presence of a formula is noted. Its text is not collected, because
            // characters looks at inValue_ and inInline_ alone; the cell's value comes from <v>.
            hasFormula_ = true;
        } else if (local == "is") {
            inInline_ = true;
            hasInline_ = true;
        } else if (inInline_) {
            inlineText_.start(local);
        }
    } else if (local == "row") {
        startRow(attributes);
    } else if (local == "c") {
        startCell(attributes);
    }
}

void WorksheetHandler::endElement(const XmlName& name) {
    if (!isMain(name) || !inSheetData_)
        return;
    const std::string_view local = name.local;
    if (inCell_) {
        if (local == "v")
            inValue_ = false;
        else if (local == "is")
            inInline_ = false;
        else if (local == "c")
            finishCell();
        else if (inInline_)
            inlineText_.end(local);
    } else if (local == "sheetData") {
        inSheetData_ = false;
    }
}

// The text of one element may arrive in several pieces, so each is appended; startCell clears the
// buffers.
void WorksheetHandler::characters(std::string_view text) {
    if (inValue_)
        value_ += text;
    else if (inInline_)
        inlineText_.characters(text);
}

// Rebuilds the sheet by merging the cells already placed with the sorted late ones, row by row.
// With A1 and C1 placed and a second C1 and then B1 held back, the result is A1, B1 and the second
// C1.
void WorksheetHandler::finish() {
    if (late_.empty())
        return;
    // The sort must be stable: cells with the same position stay in file order, so the last of
    // them can be picked below.
    std::stable_sort(late_.begin(), late_.end(), [](const LateCell& a, const LateCell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    // Only the name, the cells and the used range are carried over; anything else a handler puts
    // into the sheet would have to be copied here too.
    Sheet rebuilt;
    rebuilt.name = sheet_.name;
    auto late = late_.begin();
    const std::uint32_t lastRow = std::max(sheet_.lastRow(), late_.back().row);
    for (std::uint32_t row = 1; row <= lastRow; ++row) {
        const Sheet::RowView placed = sheet_.row(row);
        std::size_t early = 0;
        while (early < placed.size() || (late != late_.end() && late->row == row)) {
            // On equal columns the late cell is taken, as it came later in the file than the
            // placed one.
            const bool takeLate = late != late_.end() && late->row == row &&
                                  (early == placed.size() || late->column <= placed[early].column);
            if (!takeLate) {
                rebuilt.setCell(row, placed[early].column, placed[early].value);
                ++early;
                continue;
            }
            // The placed cell at the same position is skipped, or it would be written after the
            // late one and undo it.
            if (early < placed.size() && placed[early].column == late->column)
                ++early;
            auto last = late;
            // Moves to the last of the late cells that share this position; the earlier ones are
            // dropped.
            while (std::next(last) != late_.end() && std::next(last)->row == row &&
                   std::next(last)->column == late->column)
                ++last;
            rebuilt.setCell(row, last->column, std::move(last->value));
            late = std::next(last);
        }
    }
    // Cells recorded only through markUsed have no value for the merge to copy, so the range they
    // stretched is set again.
    if (!sheet_.empty())
        rebuilt.markUsed(sheet_.lastRow(), sheet_.lastColumn());
    sheet_ = std::move(rebuilt);
    late_.clear();
}

// A row without a number follows the one before it. Row numbers have no upper limit here;
// startCell checks it once a cell turns up.
void WorksheetHandler::startRow(const XmlAttributes& attributes) {
    if (const std::string_view* r = attributes.find("r")) {
        const auto number = parseCount(*r);
        if (!number || *number == 0)
            book_.damaged("das Tabellenblatt \"" + sheet_.name +
                          "\" enthält eine ungültige Zeilennummer \"" + std::string(*r) + "\"");
        row_ = *number;
    } else {
        ++row_;
    }
    column_ = 0;
}

// Resets what the previous cell left behind and settles the position. In row 5 a first cell
// without a reference is A5; after a cell marked D7, the next one without a reference is E7.
void WorksheetHandler::startCell(const XmlAttributes& attributes) {
    inCell_ = true;
    hasValue_ = hasFormula_ = hasInline_ = inValue_ = inInline_ = false;
    value_.clear();
    inlineText_.clear();
    if (const std::string_view* r = attributes.find("r"))
        parseReference(*r);
    else
        cellRow_ = std::max<std::uint64_t>(row_, 1), cellColumn_ = column_ + 1;
    // Later cells and rows without a position count on from here, so after D7 an unnumbered row is
    // row 8.
    row_ = cellRow_;
    column_ = cellColumn_;
    // Past this check both numbers fit into 32 bits, which the casts in finishCell depend on.
    if (cellRow_ > workbook::kMaxRows || cellColumn_ > workbook::kMaxColumns)
        throw WorkbookError(
            "Die Datei \"" + book_.fileName + "\" enthält im Tabellenblatt \"" + sheet_.name +
            "\" eine Zelle außerhalb von 1.048.576 Zeilen und 16.384 Spalten "
            "(Zeile " +
            std::to_string(cellRow_) + ", Spalte " + std::to_string(cellColumn_) + ").");
    const std::string_view* type = attributes.find("t");
    type_ = type ? std::string(*type) : std::string();
    style_.reset();
    // An unreadable style index counts as style 0. style_ is set all the same, which lets a cell
    // without a value still stretch the used range.
    if (const std::string_view* s = attributes.find("s"))
        style_ = parseCount(*s).value_or(0);
}

// Reads the letters as a number in base 26 with A as 1: "XFD1" gives (24 * 26 + 6) * 26 + 4 =
// 16384, row 1. Lower-case letters count as well.
void WorksheetHandler::parseReference(std::string_view reference) {
    std::uint64_t column = 0;
    std::size_t i = 0;
    for (; i < reference.size(); ++i) {
        char c = reference[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            break;
        // The cap keeps a long run of letters from overflowing, and the result is still large
        // enough for startCell to refuse.
        column = std::min<std::uint64_t>(column * 26 + static_cast<std::uint64_t>(c - 'A' + 1),
                                         std::uint64_t{1} << 32);
    }
    const auto row = parseCount(reference.substr(i));
    // parseCount trims its text and would accept "A 1", so a space is looked for separately.
    if (column == 0 || !row || *row == 0 || reference.substr(i).find(' ') != std::string_view::npos)
        book_.damaged("das Tabellenblatt \"" + sheet_.name +
                      "\" enthält einen ungültigen Zellbezug \"" + std::string(reference) + "\"");
    cellRow_ = *row;
    cellColumn_ = column;
}

void WorksheetHandler::invalidValue() const {
    book_.damaged("die Zelle " + cellName(cellRow_, cellColumn_) + " im Tabellenblatt \"" +
                  sheet_.name + "\" enthält einen ungültigen Wert");
}

// Counts UTF-16 units, not bytes, so a character outside the basic plane counts as two.
void WorksheetHandler::checkLength(const std::string& text) const {
    if (workbook::utf16Length(text) > workbook::kMaxCellTextLength)
        refuseLongText();
}

void WorksheetHandler::refuseLongText() const {
    throw WorkbookError("Die Datei \"" + book_.fileName + "\" enthält im Tabellenblatt \"" +
                        sheet_.name + "\" in Zelle " + cellName(cellRow_, cellColumn_) +
                        " einen Text mit mehr als 32.767 Zeichen.");
}

// A cell without a style, or with an index past the list, is read as a plain number.
NumberFormatKind WorksheetHandler::styleKind() const {
    if (!style_ || *style_ >= book_.styleKinds.size())
        return NumberFormatKind::General;
    return book_.styleKinds[*style_];
}

// Takes the type first, since it decides what value_ means: text, an index into the shared strings
// or a stored value. Cells without content only stretch the used range.
void WorksheetHandler::finishCell() {
    inCell_ = inValue_ = inInline_ = false;
    const auto row = static_cast<std::uint32_t>(cellRow_);
    const auto column = static_cast<std::uint32_t>(cellColumn_);
    if (type_ == "inlineStr") {
        // An inline string without any text is the empty text, which counts for the used range.
        std::string text = hasInline_ ? inlineText_.take() : decodeEscapes(value_);
        checkLength(text);
        place(row, column, CellValue::makeText(std::move(text)));
        return;
    }
    // A cell with neither value, style nor formula leaves no trace in the sheet.
    if (!hasValue_) {
        if (style_ || hasFormula_)
            sheet_.markUsed(row, column);
        return;
    }
    if (type_ == "s") {
        // Some writers leave <v/> in a shared-string cell they mean to be empty.
        if (trimmedSpace(value_).empty()) {
            sheet_.markUsed(row, column);
            return;
        }
        const auto index = parseCount(value_);
        // The index is used right after this, so damaged must not return.
        if (!index || *index >= book_.sharedStrings.size())
            book_.damaged("die Zelle " + cellName(cellRow_, cellColumn_) + " im Tabellenblatt \"" +
                          sheet_.name + "\" verweist auf eine fehlende Zeichenkette");
        // Indexed with the position checked against sharedStrings, so both lists must have the
        // same length.
        if (book_.sharedStringTooLong[*index])
            refuseLongText();
        place(row, column, CellValue::makeText(book_.sharedStrings[*index]));
    } else if (type_ == "str") {
        std::string text = decodeEscapes(value_);
        checkLength(text);
        place(row, column, CellValue::makeText(std::move(text)));
    } else {
        auto value = storedValue(type_, value_, styleKind(), book_.dateSystem);
        // value is dereferenced next, so invalidValue must not return either.
        if (!value)
            invalidValue();
        if (value->kind == workbook::CellKind::Empty)
            sheet_.markUsed(row, column);
        else
            place(row, column, std::move(*value));
    }
}

// Cells usually arrive in row and column order and go straight into the sheet. Cells that
// arrive out of order are held back: inserting each into the middle of its row would take
// quadratic time on a hostile file.
void WorksheetHandler::place(std::uint32_t row, std::uint32_t column, CellValue value) {
    // A repeated position is not greater than the last one, so it is held back too and replaces
    // the earlier cell in finish. For A1, C1, B1, D1 only B1 waits: the mark stays at C1, and D1
    // goes straight in.
    if (row > placedRow_ || (row == placedRow_ && column > placedColumn_)) {
        sheet_.setCell(row, column, std::move(value));
        placedRow_ = row;
        placedColumn_ = column;
    } else {
        late_.push_back({row, column, std::move(value)});
    }
}

} // namespace pairsheet::formats::xlsx
