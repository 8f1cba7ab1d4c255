/*
 * Serves cells from two layers: those in sheet_ and, laid over them, the written blocks, with the
 * newest block winning. A read asks written() first and falls back to sheet_; cellText yields
 * views of texts, value yields Variants. An area of texts goes out as AreaTexts, which keeps
 * reading the live sheet, so writeBlock, writeValue and the destructor call detachAreaTexts before
 * the cells change or go. Texts walks the same layers for the workbook writers, but counts rows
 * and columns from 0 where the sheet counts from 1.
 */
#include "server/SheetModel.h"

#include "automation/SparseBlock.h"
#include "automation/TextBlock.h"
#include "server/DispatchSupport.h"
#include "workbook/CellError.h"
#include "workbook/ExcelSheetName.h"

#include <algorithm>
#include <cmath>

namespace pairsheet::server {

using automation::Variant;
using automation::VariantArray;
using workbook::CellKind;
using workbook::CellValue;
using workbook::CellValueView;

namespace {

// The range of the currency type: its amounts are whole ten-thousandths in 64 bits.
constexpr double kLargestCurrency = 922337203685477.5807;

Variant toVariant(const CellValueView& cell, const automation::LocaleSettings& locale) {
    switch (cell.kind) {
    case CellKind::Empty:
        return {};
    case CellKind::Number:
        return cell.number;
    case CellKind::Date:
        // No Date value can hold a day that never existed; the cell shows as the text of that day.
        if (cell.leapDay1900)
            return automation::leapDay1900Text(cell.number, locale);
        return automation::Date{cell.number};
    // The test below is negated so that NaN, which fails every comparison, also leaves as a
    // Double; llround has no defined result for it.
    case CellKind::Currency:
        // An amount beyond the currency type is handed out as the number it is, never wrapped.
        if (!(std::fabs(cell.number) < kLargestCurrency))
            return cell.number;
        // 12.34 becomes 123400 ten-thousandths. Rounding matters because the product can land a
        // hair below the whole number, and truncating would then lose one unit.
        return automation::Currency{static_cast<std::int64_t>(std::llround(cell.number * 10000.0))};
    case CellKind::Text:
        return std::string(cell.text);
    case CellKind::Boolean:
        return cell.boolean;
    case CellKind::Error:
        return automation::ErrorValue{workbook::kErrorValueBase +
                                      static_cast<std::uint32_t>(cell.error)};
    }
    return {};
}

// Undoes the offset that toVariant adds to an error code; a number that matches no cell error is
// shown as the NA error.
std::string_view errorName(std::uint32_t code) {
    return workbook::errorName(workbook::errorCodeNumbered(code - workbook::kErrorValueBase)
                                   .value_or(workbook::CellErrorCode::NA));
}

} // namespace

SheetModel::SheetModel(workbook::Sheet sheet, automation::LocaleSettings locale)
    : sheet_(std::move(sheet)), locale_(std::move(locale)) {}

// The name is moved into the new sheet first, because the assignment replaces the whole of sheet_,
// name included. Blocks and handed-out texts are left alone: a block already written would go on
// covering the cells that arrive here.
void SheetModel::takeCells(workbook::Sheet cells) {
    cells.name = std::move(sheet_.name);
    sheet_ = std::move(cells);
}

// A block counts with its full area, so Empty elements along its lower edge still extend the used
// range.
std::uint32_t SheetModel::lastRow() const {
    std::uint32_t last = sheet_.lastRow();
    for (const Block& block : blocks_)
        last = std::max(last, block.area.lastRow);
    return last;
}

std::uint32_t SheetModel::lastColumn() const {
    std::uint32_t last = sheet_.lastColumn();
    for (const Block& block : blocks_)
        last = std::max(last, block.area.lastColumn);
    return last;
}

// Collects candidates from the blocks and from sheet_ and keeps the greatest in the search order.
// Between (5,2) and (4,9), byRows chooses (5,2) for its row, while the search by columns chooses
// (4,9) for its column.
std::optional<CellPlace> SheetModel::lastValueCell(bool byRows) const {
    std::optional<CellPlace> last;
    // Prefers the cell lower down, or further right, in the order searched.
    const auto keep = [&](std::uint32_t row, std::uint32_t column) {
        // Pairs compare by their first member and then by the second, so swapping row and column
        // is enough to switch the search order.
        const bool later =
            !last || (byRows ? std::pair(row, column) > std::pair(last->row, last->column)
                             : std::pair(column, row) > std::pair(last->column, last->row));
        if (later)
            last = CellPlace{row, column};
    };
    // The bottom right corner is the greatest cell of a block in either order, so no other cell of
    // it needs looking at.
    for (const Block& block : blocks_)
        keep(block.area.lastRow, block.area.lastColumn);
    if (byRows && sheet_.lastValueRow() > 0) {
        const workbook::Sheet::RowView cells = sheet_.row(sheet_.lastValueRow());
        // Runs from the right past cells that carry only formatting. Testing i before lowering it
        // lets the unsigned index stop at 0, also for an empty row.
        for (std::size_t i = cells.size(); i-- > 0;)
            if (cells[i].value.kind != CellKind::Empty) {
                keep(sheet_.lastValueRow(), cells[i].column);
                break;
            }
    } else if (!byRows && sheet_.lastValueColumn() > 0) {
        const std::uint32_t column = sheet_.lastValueColumn();
        // Goes upwards from the last row holding a value, since the rightmost column may end well
        // above it.
        for (std::uint32_t row = sheet_.lastValueRow(); row >= 1; --row)
            if (const auto cell = sheet_.cell(row, column); cell && cell->kind != CellKind::Empty) {
                keep(row, column);
                break;
            }
    }
    return last;
}

// Finds the block that shows at a cell and the cell's 1-based place inside it. With a block
// starting at row 5, column 2, the cell (7,3) is its element (3,2).
std::optional<SheetModel::Written> SheetModel::written(std::uint32_t row,
                                                       std::uint32_t column) const {
    // Blocks are appended as they are written, so walking backwards meets the newest first, and
    // its element hides whatever lies below, even when that element is Empty.
    for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
        const CellArea& a = it->area;
        if (row < a.firstRow || row > a.lastRow || column < a.firstColumn || column > a.lastColumn)
            continue;
        // A repeated block stores a single element whatever the size of its area, so the offset
        // within the area must not be used as an index.
        if (it->repeated)
            return Written{it->values.get(), 1, 1};
        return Written{it->values.get(), row - a.firstRow + 1, column - a.firstColumn + 1};
    }
    return std::nullopt;
}

bool SheetModel::cellText(std::uint32_t row, std::uint32_t column,
                          std::optional<std::string_view>& text) const {
    if (const auto w = written(row, column)) {
        if (const automation::TextCells* texts = w->block->texts()) {
            text = texts->text(w->row, w->column);
            return true;
        }
        const Variant& v = w->block->element(w->row, w->column);
        if (const auto* s = v.get<std::string>()) {
            text = *s;
            return true;
        }
        // The caller's text is cleared here because it may still hold the text of a cell asked for
        // earlier.
        text.reset();
        return v.type() == automation::VariantType::Empty;
    }
    const auto cell = sheet_.cell(row, column);
    if (cell && cell->kind == CellKind::Text) {
        text = cell->text;
        return true;
    }
    text.reset();
    return !cell;
}

void SheetModel::rowTexts(std::uint32_t row, std::uint32_t firstColumn,
                          std::span<std::optional<std::string_view>> texts,
                          std::uint64_t& otherCells) const {
    // Neighbouring cells may belong to different blocks, so with blocks present each one is looked
    // up by itself; the single walk along the row works only on the bare sheet. Either way the
    // count is added to otherCells, which the caller has to set to 0.
    if (!blocks_.empty()) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (!cellText(row, firstColumn + static_cast<std::uint32_t>(i), texts[i]))
                ++otherCells;
        return;
    }
    otherCells += sheet_.rowTexts(row, firstColumn, texts);
}

Variant SheetModel::value(std::uint32_t row, std::uint32_t column) const {
    if (const auto w = written(row, column))
        return w->block->at(w->row, w->column);
    const auto cell = sheet_.cell(row, column);
    return cell ? toVariant(*cell, locale_) : Variant{};
}

// An area of the sheet as a block of texts, read from the cells when asked for; a cell holding
// anything but a text reads as Empty and is counted. Detached, it reads from a copy of its own.
class SheetModel::AreaTexts : public automation::TextCells {
public:
    // Keeps a plain pointer to the sheet, so the sheet must detach this object before it changes
    // or is destroyed.
    AreaTexts(const SheetModel& sheet, const CellArea& area) : sheet_(&sheet), area_(area) {}
    std::uint32_t rows() const override { return area_.rows(); }
    std::uint32_t columns() const override { return area_.columns(); }
    std::optional<std::string_view> text(std::uint32_t row, std::uint32_t column) const override {
        if (copy_)
            return copy_->text(row, column);
        std::optional<std::string_view> text;
        // Block places count from 1: in an area starting at row 5, block row 1 is sheet row 5.
        if (!sheet_->cellText(area_.firstRow + row - 1, area_.firstColumn + column - 1, text))
            ++otherCells_;
        return text;
    }
    std::optional<std::size_t> entryBytes() const override { return entryBytes_; }
    void rowTexts(std::uint32_t row,
                  std::span<std::optional<std::string_view>> texts) const override {
        if (copy_)
            return copy_->rowTexts(row, texts);
        sheet_->rowTexts(area_.firstRow + row - 1, area_.firstColumn, texts, otherCells_);
    }

    // Spells the area once: how many bytes its entries take, and how many of its cells are
    // Empty and how many hold something else.
    void measure(std::uint64_t& emptyCells, std::uint64_t& otherCells) {
        using automation::TextBlock;
        // An entry takes 4 bytes for its header plus the bytes of its text. Cells without a text
        // come as runs, whose length sits in the header's low bits; runs of empty texts carry a
        // second flag and are not counted, as those cells do hold a text.
        std::size_t bytes = 0;
        std::uint64_t emptyOrOther = 0;
        // Reading the cells below raises this counter as a side effect, so it is reset before the
        // walk and read after it. Non-text cells read as Empty and so fall into the same runs,
        // which is why they are subtracted: runs of 10 cells with 3 others leave 7 empty.
        otherCells_ = 0;
        TextBlock::forEachEntry(*this, [&](std::uint32_t header, std::string_view text) {
            bytes += 4 + text.size();
            if ((header & (TextBlock::kRunFlag | TextBlock::kEmptyTextRunFlag)) ==
                TextBlock::kRunFlag)
                emptyOrOther += header & TextBlock::kMaxRunCells;
        });
        entryBytes_ = bytes;
        otherCells = otherCells_;
        emptyCells = emptyOrOther - otherCells_;
    }
    // The copy is made by reading through this object, so sheet_ must still be set while copyOf
    // runs and may be dropped only afterwards.
    void detach() {
        copy_ = automation::TextBlock::copyOf(*this);
        sheet_ = nullptr;
    }

private:
    const SheetModel* sheet_;
    CellArea area_;
    std::size_t entryBytes_ = 0;
    std::shared_ptr<const automation::TextBlock> copy_;
    // Mutable because the reading methods are const and still have to count.
    mutable std::uint64_t otherCells_ = 0;
};

// The body runs before the members are destroyed, so the cells can still be read for the copies.
SheetModel::~SheetModel() {
    detachAreaTexts();
}

// Blocks their holders have let go of are skipped, so no copy is made for them. The list can be
// emptied afterwards, since the remaining blocks no longer read this sheet.
void SheetModel::detachAreaTexts() {
    for (const auto& weak : areaTexts_)
        if (const auto texts = weak.lock())
            texts->detach();
    areaTexts_.clear();
}

// Measures the area as texts first, then chooses the form of the result. The AreaTexts is
// registered only if it is handed out; otherwise it is dropped on return.
std::shared_ptr<VariantArray> SheetModel::values(const CellArea& area) const {
    auto texts = std::make_shared<AreaTexts>(*this, area);
    std::uint64_t emptyCells = 0;
    std::uint64_t otherCells = 0;
    texts->measure(emptyCells, otherCells);
    if (otherCells == 0) {
        // Clearing out expired entries at each registration keeps the list from growing with every
        // read of a sheet that is not written to.
        std::erase_if(areaTexts_, [](const auto& weak) { return weak.expired(); });
        areaTexts_.push_back(texts);
        return std::make_shared<VariantArray>(std::move(texts));
    }
    // Dense storage costs a Variant per cell, sparse storage a Variant and an 8-byte place per
    // filled cell, so sparse is smaller when the places cost less than the Variants saved. With a
    // Variant of 32 bytes, for instance, 20 filled and 80 empty cells compare 160 with 2560.
    const std::uint64_t cells = std::uint64_t{area.rows()} * area.columns();
    // A value in a sparse block costs its place as well; it pays when most cells are empty.
    if ((cells - emptyCells) * sizeof(std::uint64_t) < emptyCells * sizeof(Variant)) {
        auto sparse = std::make_shared<automation::SparseBlock>(area.rows(), area.columns());
        // Places count from 0 along the rows and advance over Empty cells too: in an area three
        // columns wide, the third cell of the second row has place 5.
        std::uint64_t place = 0;
        for (std::uint32_t r = area.firstRow; r <= area.lastRow; ++r)
            for (std::uint32_t c = area.firstColumn; c <= area.lastColumn; ++c, ++place)
                if (Variant v = value(r, c); v.type() != automation::VariantType::Empty)
                    sparse->append(place, std::move(v));
        return std::make_shared<VariantArray>(
            std::shared_ptr<const automation::SparseBlock>(std::move(sparse)));
    }
    auto block = std::make_shared<VariantArray>(area.rows(), area.columns());
    auto out = block->values().begin();
    for (std::uint32_t r = area.firstRow; r <= area.lastRow; ++r)
        for (std::uint32_t c = area.firstColumn; c <= area.lastColumn; ++c)
            *out++ = value(r, c);
    return block;
}

void SheetModel::writeBlock(const CellArea& area, std::shared_ptr<const VariantArray> values) {
    // Must precede the new block, or texts handed out earlier would show the new values. The array
    // being written may itself be such a block read from this sheet; with its own copy it cannot
    // end up reading itself through the area it now covers.
    detachAreaTexts();
    // An array without rows or columns would otherwise give a covered area that ends before it
    // starts.
    if (values->rows() == 0 || values->columns() == 0)
        return;
    // Counted in 64 bits: an area far down the sheet plus a tall block passes 2^32.
    CellArea covered = area;
    // With an area of rows 3 to 10 and an array of 4 rows, the last row covered is min(10, 3 + 4 -
    // 1) = 6.
    covered.lastRow = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(area.lastRow, std::uint64_t{area.firstRow} + values->rows() - 1));
    covered.lastColumn = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        area.lastColumn, std::uint64_t{area.firstColumn} + values->columns() - 1));
    // Checked before the block is added, so a refused array leaves the sheet's values as they
    // were. Blocks of texts need no walk, and a sparse block is checked by its stored values
    // alone.
    if (values->texts() == nullptr) {
        const automation::SparseBlock* sparse = values->sparse();
        for (const Variant& v : sparse ? sparse->values() : values->values()) {
            const auto type = v.type();
            if (type == automation::VariantType::Object || type == automation::VariantType::Array)
                throw automation::AutomationError(automation::kTypeMismatch, "Typen unverträglich");
        }
    }
    blocks_.push_back({covered, std::move(values), false});
}

void SheetModel::writeValue(const CellArea& area, const Variant& value) {
    detachAreaTexts();
    const auto type = value.type();
    if (type == automation::VariantType::Object || type == automation::VariantType::Array)
        throw automation::AutomationError(automation::kTypeMismatch, "Typen unverträglich");
    const bool single = area.rows() == 1 && area.columns() == 1;
    // A lone cell goes straight into sheet_ unless a block covers it; there the block would hide
    // the new value, so another block has to go on top.
    if (single && !written(area.firstRow, area.firstColumn)) {
        // An Empty value matches no branch and stores the cell as constructed. Integers become
        // Numbers here and read back as Double, whereas a value laid down as a block keeps its
        // type.
        CellValue cell;
        if (const auto* d = value.get<double>())
            cell = CellValue::makeNumber(*d);
        else if (const auto* i = value.get<std::int32_t>())
            cell = CellValue::makeNumber(*i);
        else if (const auto* s = value.get<std::int16_t>())
            cell = CellValue::makeNumber(*s);
        else if (const auto* date = value.get<automation::Date>())
            cell = CellValue::makeDate(date->serial);
        else if (const auto* money = value.get<automation::Currency>())
            cell = CellValue::makeCurrency(static_cast<double>(money->scaled) / 10000.0);
        else if (const auto* b = value.get<bool>())
            cell = CellValue::makeBoolean(*b);
        else if (const auto* text = value.get<std::string>())
            cell = CellValue::makeText(*text);
        else if (const auto* error = value.get<automation::ErrorValue>())
            cell = CellValue::makeError(
                workbook::errorCodeNumbered(error->code - workbook::kErrorValueBase)
                    .value_or(workbook::CellErrorCode::NA));
        sheet_.setCell(area.firstRow, area.firstColumn, std::move(cell));
        return;
    }
    // One element stands for the whole area, so filling an entire column costs no more memory than
    // filling two cells.
    auto one = std::make_shared<VariantArray>(1, 1);
    one->at(1, 1) = value;
    blocks_.push_back({area, std::move(one), true});
}

SheetModel::Texts::Texts(const SheetModel& sheet, automation::LocaleSettings locale)
    : sheet_(sheet), locale_(std::move(locale)) {
    if (sheet.blocks_.empty())
        return;
    // Only the newest block qualifies, as a later one could cover parts of it. It must also start
    // in column A, keep the full width of its pieces and reach the last used column: with cells
    // used up to column 7, a block ending at column 5 would leave two columns out.
    const Block& last = sheet.blocks_.back();
    const auto* pieces = dynamic_cast<const automation::PieceRows*>(last.values->texts());
    if (pieces != nullptr && last.area.firstColumn == 1 &&
        last.area.columns() == pieces->columns() && last.area.lastColumn >= columnCount()) {
        pieces_ = pieces;
        piecesArea_ = last.area;
    }
}

std::uint32_t SheetModel::Texts::rowCount() const {
    return sheet_.lastRow();
}

std::uint32_t SheetModel::Texts::columnCount() const {
    return sheet_.lastColumn();
}

// The view may point into the sheet, a block or scratch_. In the last case the next call that
// formats a value overwrites it, so a caller must use or copy the text before asking again.
std::string_view SheetModel::Texts::text(std::uint32_t row, std::uint32_t column) const {
    std::optional<std::string_view> text;
    if (sheet_.cellText(row + 1, column + 1, text))
        return text.value_or(std::string_view());
    const Variant v = sheet_.value(row + 1, column + 1);
    if (const auto* error = v.get<automation::ErrorValue>())
        return errorName(error->code);
    scratch_ = automation::variantToText(v, locale_);
    return scratch_;
}

std::optional<workbook::CellTextSource::RowPieces>
SheetModel::Texts::rowPieces(std::uint32_t row) const {
    // For a block starting at sheet row 3, row 4 here is sheet row 5 and the block's row 3.
    const std::uint32_t sheetRow = row + 1;
    if (pieces_ == nullptr || sheetRow < piecesArea_.firstRow || sheetRow > piecesArea_.lastRow)
        return std::nullopt;
    const auto named = pieces_->rowPieces(sheetRow - piecesArea_.firstRow + 1);
    return RowPieces{named.first, named.second};
}

// Requires that rowPieces has returned a row; without such a block pieces_ is null.
std::uint32_t SheetModel::Texts::pieceWidth(std::uint32_t piece) const {
    return pieces_->pieceWidth(piece);
}

// Looks only at written blocks of texts that may hold values; cells from sheet_ and blocks of
// Variants yield nothing here.
std::optional<workbook::TypedCell> SheetModel::Texts::typedCell(std::uint32_t row,
                                                                std::uint32_t column) const {
    const auto w = sheet_.written(row + 1, column + 1);
    const automation::TextCells* texts = w ? w->block->texts() : nullptr;
    if (texts == nullptr || !texts->mayHoldValues())
        return std::nullopt;
    const auto value = texts->value(w->row, w->column);
    if (!value)
        return std::nullopt;
    using Kind = automation::TextCells::Value::Kind;
    CellKind kind = CellKind::Number;
    if (value->kind == Kind::Date)
        kind = CellKind::Date;
    else if (value->kind == Kind::Currency)
        kind = CellKind::Currency;
    else if (value->kind == Kind::Boolean)
        kind = CellKind::Boolean;
    return workbook::typedCellFor(kind, value->number,
                                  texts->text(w->row, w->column).value_or(std::string_view()),
                                  shownConventions());
}

// Judges the name by itself; whether another sheet already bears it is not looked at here.
void checkSheetName(const std::string& name) {
    if (const auto problem = workbook::excelSheetNameProblem(name))
        throwRefusal("Der Blattname \"" + name + "\" ist nicht erlaubt, " + *problem);
}

} // namespace pairsheet::server
