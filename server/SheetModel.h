#pragma once

#include "automation/PieceRows.h"
#include "automation/Variant.h"
#include "automation/VariantText.h"
#include "server/CellAddress.h"
#include "workbook/CellTextSource.h"
#include "workbook/Sheet.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pairsheet::server {

// One worksheet as the server holds it: the cells read from a file, with the blocks written
// through Range.Value laid over them. A written block is kept as the very array the caller
// handed over, so a million-row result is neither copied on arrival nor on saving.
class SheetModel {
public:
    // The locale gives the text of the one day no Date value holds (see value).
    SheetModel(workbook::Sheet sheet, automation::LocaleSettings locale);
    SheetModel(const SheetModel&) = delete;
    SheetModel& operator=(const SheetModel&) = delete;
    ~SheetModel();

    const std::string& name() const { return sheet_.name; }
    void setName(std::string name) { sheet_.name = std::move(name); }
    // Puts the cells read from a file in place of the sheet's, for a sheet that held only its name
    // until then (nothing written, no texts handed out); the sheet keeps its name.
    void takeCells(workbook::Sheet cells);

    // The used range: the largest row and the largest column of any cell present, written
    // blocks included; 0 for an empty sheet.
    std::uint32_t lastRow() const;
    std::uint32_t lastColumn() const;

    // The last cell holding a value, cells that carry only formatting left out (written blocks
    // count whole): byRows, the last such cell of the lowest row holding one; else the lowest
    // such cell of the rightmost column holding one. Nothing for a sheet without values.
    std::optional<CellPlace> lastValueCell(bool byRows) const;

    // The value of one cell as the server hands it out: Number -> Double, Date -> Date,
    // Currency -> Currency, Text -> String, Boolean -> Boolean, Error -> ErrorValue
    // (0x800A07D0 + the cell error code), no value -> Empty. A currency amount beyond the
    // currency type's range is a Double; the leap day 29 February 1900 is the String of that date
    // in the locale.
    automation::Variant value(std::uint32_t row, std::uint32_t column) const;

    // The values of the area, [1,1] at its top-left corner: a block of texts when every cell
    // holds a text or nothing, else a block of variants, kept sparse when most cells are empty.
    // A block of texts is not copied: it reads the cells when asked, and the sheet gives it a
    // copy of its own before it is written to or goes, so it keeps the values it was read with.
    std::shared_ptr<automation::VariantArray> values(const CellArea& area) const;

    // Lays the array over the area, [1,1] at its top-left corner; only the part that both
    // cover is written.
    void writeBlock(const CellArea& area, std::shared_ptr<const automation::VariantArray> values);
    // Writes one value into every cell of the area. Throws AutomationError for objects and
    // arrays.
    void writeValue(const CellArea& area, const automation::Variant& value);

    std::uint32_t activeRow = 1;
    std::uint32_t activeColumn = 1;
    // How a window shows the sheet: the rows above splitRow stay in view when the panes are
    // frozen, and the block in autoFilter has filter buttons in its first row.
    std::uint32_t splitRow = 0;
    bool panesFrozen = false;
    std::optional<CellArea> autoFilter;

    // The used range from A1 as texts, for the writers: texts as they are, numbers, dates,
    // currency and booleans as the locale writes them, error values as "#N/A" and the like.
    class Texts : public workbook::CellTextSource {
    public:
        Texts(const SheetModel& sheet, automation::LocaleSettings locale);
        std::uint32_t rowCount() const override;
        std::uint32_t columnCount() const override;
        std::string_view text(std::uint32_t row, std::uint32_t column) const override;
        // A row of the block written last, when that block is held as pieces and covers the
        // used columns from A: what lies beneath it does not show. The sheet must not be
        // written to while the texts are read.
        std::optional<RowPieces> rowPieces(std::uint32_t row) const override;
        std::uint32_t pieceWidth(std::uint32_t piece) const override;
        // A cell of a written block that stands for a value, where the value under the format
        // its text is written in shows that text again in the locale (workbook::typedCellFor).
        std::optional<workbook::TypedCell> typedCell(std::uint32_t row,
                                                     std::uint32_t column) const override;
        workbook::ShownConventions shownConventions() const override {
            return {locale_.decimalSeparator, locale_.trueText, locale_.falseText};
        }

    private:
        const SheetModel& sheet_;
        // The block written last when its rows are pieces, and where it lies.
        const automation::PieceRows* pieces_ = nullptr;
        CellArea piecesArea_{};
        automation::LocaleSettings locale_;
        mutable std::string scratch_;
    };

private:
    class AreaTexts;
    // Gives every block of texts still reading this sheet a copy of its own.
    void detachAreaTexts();

    struct Block {
        CellArea area;
        std::shared_ptr<const automation::VariantArray> values;
        bool repeated; // one value for every cell of the area
    };
    // The element of the newest block covering a cell.
    struct Written {
        const automation::VariantArray* block;
        std::uint32_t row;
        std::uint32_t column;
    };
    std::optional<Written> written(std::uint32_t row, std::uint32_t column) const;
    // The cell as an element of a block of texts: true with its text, or with no value for an
    // empty cell; false when it holds anything else.
    bool cellText(std::uint32_t row, std::uint32_t column,
                  std::optional<std::string_view>& text) const;
    // The cells [row, firstColumn] on as cellText gives them, with one walk along the sheet's
    // row; adds the cells holding anything else to otherCells.
    void rowTexts(std::uint32_t row, std::uint32_t firstColumn,
                  std::span<std::optional<std::string_view>> texts,
                  std::uint64_t& otherCells) const;

    workbook::Sheet sheet_;
    automation::LocaleSettings locale_;
    std::vector<Block> blocks_;
    mutable std::vector<std::weak_ptr<AreaTexts>> areaTexts_;
};

// A sheet name the workbook formats accept (workbook::excelSheetNameProblem: 1 to 31 characters,
// none of [ ] : * ? / \, not beginning or ending with an apostrophe). Throws AutomationError with
// a German reason.
void checkSheetName(const std::string& name);

} // namespace pairsheet::server
