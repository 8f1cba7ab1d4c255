/*
 * Checks how a Sheet keeps what is written to it: which write wins, how far the used range
 * reaches, how rows and texts are read back, and what a copy shares with its original. Where a
 * whole sheet matters, the tests compare the text of dumpSheet, which shows the used range and the
 * cells in it, so that one string covers values, order and extent together. Smaller tests read
 * single cells through cell, row and rowTexts. The larger ones fill a sheet with generated
 * contents and compare it with sheets written in other orders, or with the strings that went in.
 */
#include "workbook/Sheet.h"
#include "workbook/SheetDump.h"
#include "workbook/WorkbookError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace pairsheet::workbook;

namespace {

// One write into a sheet: a value, or without one a cell that carries only formatting.
struct Write {
    std::uint32_t row;
    std::uint32_t column;
    // An absent value and a value of kind Empty are different writes: on a cell holding "a", the
    // absent one leaves "a" in place, while the Empty one removes it. Both count toward the used
    // range.
    std::optional<CellValue> value;
};

// Keeps the listed order, since a case may write one address several times and expects the last
// value to remain.
void apply(Sheet& sheet, const std::vector<Write>& writes) {
    for (const Write& w : writes) {
        if (w.value)
            sheet.setCell(w.row, w.column, *w.value);
        else
            sheet.markUsed(w.row, w.column);
    }
}

struct StoreCase {
    const char* name;
    std::vector<Write> writes;
    // The expected dump: rows and columns of the used range, then one line per row with its cells
    // parted by bars and a letter for the kind. A used range of 2x3 with only the text a in its
    // first cell gives "2x3", "t:a||" and "||". A bar or line break inside a text appears escaped,
    // so it cannot pass for a separator.
    const char* dump;
};

// GoogleTest finds this overload through the parameter's type and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.name;
}

class SheetStore : public testing::TestWithParam<StoreCase> {};

TEST_P(SheetStore, holdsWhatWasWrittenLast) {
    Sheet sheet;
    apply(sheet, GetParam().writes);
    EXPECT_EQ(dumpSheet(sheet), GetParam().dump);
}

const CellValue kEmpty;

// The case names become part of the test names, so they have to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SheetStore,
    testing::Values(
        StoreCase{"inOrder",
                  {{1, 1, CellValue::makeText("a")},
                   {1, 2, CellValue::makeNumber(1.5)},
                   {2, 1, CellValue::makeBoolean(true)}},
                  "2x2\nt:a|n:1.5\nb:1|\n"},
        StoreCase{"everyKind",
                  {{1, 1, CellValue::makeDate(46006.25)},
                   {1, 2, CellValue::makeLeapDay1900(0.5)},
                   {1, 3, CellValue::makeCurrency(-1234.56)},
                   {1, 4, CellValue::makeError(CellErrorCode::Div0)},
                   {1, 5, CellValue::makeBoolean(false)},
                   {1, 6, CellValue::makeText("")},
                   {1, 7, CellValue::makeText("Zeile|mit\nUmbruch")}},
                  "1x7\nd:46006.25|d:29.02.1900+0.5|c:-1234.56|e:#DIV/"
                  "0!|b:0|t:|t:Zeile\\|mit\\nUmbruch\n"},
        StoreCase{"replaceKeepsOneCell",
                  {{1, 1, CellValue::makeText("alt")},
                   {1, 2, CellValue::makeNumber(1)},
                   {1, 1, CellValue::makeText("neu")},
                   {1, 2, CellValue::makeText("zwei")},
                   {1, 1, CellValue::makeNumber(7)}},
                  "1x2\nn:7|t:zwei\n"},
        StoreCase{"emptyReplacesValueAndKeepsRange",
                  {{2, 3, CellValue::makeText("a")}, {2, 3, kEmpty}},
                  "2x3\n||\n||\n"},
        StoreCase{"emptyCountsTowardRange",
                  {{1, 1, CellValue::makeText("a")}, {3, 4, kEmpty}},
                  "3x4\nt:a|||\n|||\n|||\n"},
        StoreCase{"markUsedExtendsRangeOnly",
                  {{1, 1, CellValue::makeText("a")}, {2, 3, std::nullopt}, {1, 1, std::nullopt}},
                  "2x3\nt:a||\n||\n"},
        StoreCase{"columnsOutOfOrder",
                  {{1, 3, CellValue::makeText("c")},
                   {1, 1, CellValue::makeText("a")},
                   {1, 4, CellValue::makeText("d")},
                   {1, 2, CellValue::makeText("b")},
                   {1, 3, CellValue::makeText("C")}},
                  "1x4\nt:a|t:b|t:C|t:d\n"},
        StoreCase{"rowsOutOfOrder",
                  {{3, 1, CellValue::makeText("c")},
                   {1, 2, CellValue::makeText("b")},
                   {2, 1, CellValue::makeNumber(2)},
                   {1, 1, CellValue::makeText("a")},
                   {3, 2, CellValue::makeText("d")},
                   {1, 3, CellValue::makeText("e")}},
                  "3x3\nt:a|t:b|t:e\nn:2||\nt:c|t:d|\n"}),
    [](const testing::TestParamInfo<StoreCase>& info) { return info.param.name; });

TEST(SheetStoreAddress, rowOrColumnZeroAndColumnsBeyondTheStoreThrow) {
    Sheet sheet;
    sheet.name = "Daten";
    // Runs one write and gives back its error text, so each check can compare the full message. An
    // exception of another type is not caught here and fails the test.
    const auto message = [&](auto write) -> std::string {
        try {
            write();
        } catch (const WorkbookError& e) {
            return e.what();
        }
        // Reached only when the write did not throw; the text matches none of the expected
        // messages, so the comparison fails and shows why.
        return "kein Fehler";
    };
    EXPECT_EQ(message([&] { sheet.setText(0, 1, "x"); }),
              "Das Tabellenblatt \"Daten\" enthält eine Zelle ohne gültige Adresse (Zeile 0, "
              "Spalte 1).");
    EXPECT_EQ(message([&] { sheet.setCell(1, 0, CellValue::makeNumber(1)); }),
              "Das Tabellenblatt \"Daten\" enthält eine Zelle ohne gültige Adresse (Zeile 1, "
              "Spalte 0).");
    EXPECT_EQ(message([&] { sheet.markUsed(0, 0); }),
              "Das Tabellenblatt \"Daten\" enthält eine Zelle ohne gültige Adresse (Zeile 0, "
              "Spalte 0).");
    // The limit is 134217727, which is 2^27 - 1, so this is the first column past it. The address
    // itself is valid, hence a message of its own.
    EXPECT_EQ(message([&] { sheet.setText(1, Sheet::kLargestColumn + 1, "x"); }),
              "Das Tabellenblatt \"Daten\" hat einen Wert in Spalte 134217728; mehr als "
              "134.217.727 Spalten kann Pairsheet nicht laden.");
    // A rejected write must leave no trace, neither a cell nor a larger used range.
    EXPECT_TRUE(sheet.empty());

    // The limit itself is still a usable column.
    sheet.setText(1, Sheet::kLargestColumn, "letzte");
    // markUsed stores no value, so the column limit for values does not apply; it only moves the
    // end of the used range.
    sheet.markUsed(2, Sheet::kLargestColumn + 5);
    EXPECT_EQ(sheet.cell(1, Sheet::kLargestColumn)->text, "letzte");
    EXPECT_EQ(sheet.lastColumn(), Sheet::kLargestColumn + 5);
}

TEST(SheetStoreRows, rowListsCellsWithoutValueButCellDoesNot) {
    Sheet sheet;
    sheet.setText(2, 4, "d");
    // An empty value still takes a place in the row, which is what separates the results of row
    // and cell below.
    sheet.setCell(2, 2, CellValue{});
    // Written last but first by column: row has to deliver the cells sorted by column, here 1, 2,
    // 4, and not in the order of writing.
    sheet.setCell(2, 1, CellValue::makeNumber(3));

    const Sheet::RowView row = sheet.row(2);
    // Stops the test on a wrong size, because the lines below index the row.
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0].column, 1u);
    EXPECT_EQ(row[0].value, CellValue::makeNumber(3).view());
    EXPECT_EQ(row[1].column, 2u);
    EXPECT_EQ(row[1].value.kind, CellKind::Empty);
    EXPECT_EQ(row[2].column, 4u);
    EXPECT_EQ(row[2].value.text, "d");

    // The first address holds an empty value, the next lies between two cells and the last lies
    // beyond the row's end; all three read as no value.
    EXPECT_EQ(sheet.cell(2, 2), std::nullopt);
    EXPECT_EQ(sheet.cell(2, 3), std::nullopt);
    EXPECT_EQ(sheet.cell(2, 5), std::nullopt);
    EXPECT_TRUE(sheet.row(1).empty());
    EXPECT_TRUE(sheet.row(3).empty());
    // Reading row 0 gives an empty row, whereas writing to it throws.
    EXPECT_TRUE(sheet.row(0).empty());
}

// Formatting alone makes the used range larger, but not the extent of the cells holding values;
// an empty text is a value.
TEST(SheetStoreExtent, lastValueCellLeavesFormattingOut) {
    Sheet sheet;
    EXPECT_EQ(sheet.lastValueRow(), 0u);
    EXPECT_EQ(sheet.lastValueColumn(), 0u);
    // The two extents come from different cells: this one in row 3 sets the last value row, and
    // the number in column 5 sets the last value column.
    sheet.setText(3, 2, "");
    sheet.setCell(1, 5, CellValue::makeNumber(1));
    sheet.markUsed(1048576, 16384);
    // An empty value at row 9, column 9 lies outside both value extents and must not widen them.
    sheet.setCell(9, 9, CellValue{});
    EXPECT_EQ(sheet.lastRow(), 1048576u);
    EXPECT_EQ(sheet.lastColumn(), 16384u);
    EXPECT_EQ(sheet.lastValueRow(), 3u);
    EXPECT_EQ(sheet.lastValueColumn(), 5u);
}

TEST(SheetStoreRows, rowTextsGiveTextsAndCountOtherValues) {
    Sheet sheet;
    sheet.setText(1, 1, "a");
    sheet.setCell(1, 2, CellValue::makeNumber(3));
    sheet.setCell(1, 3, CellValue{});
    sheet.setText(1, 4, "");
    sheet.setText(1, 5, "e");
    sheet.setCell(1, 7, CellValue::makeBoolean(true));
    sheet.setText(1, 8, "h");

    const auto texts = [&](std::uint32_t row, std::uint32_t firstColumn, std::size_t count,
                           std::size_t& others) {
        // The slots start with a text that is not in the sheet, so a slot that rowTexts fails to
        // overwrite shows up, even where the result should be no text.
        std::vector<std::optional<std::string_view>> out(count, std::string_view("alt"));
        others = sheet.rowTexts(row, firstColumn, out);
        return out;
    };
    using Texts = std::vector<std::optional<std::string_view>>;
    std::size_t others = 0;
    // Columns 1 to 9: the number in 2 and the boolean in 7 give no text but are counted, making 2.
    // The empty value in 3 and the unwritten columns 6 and 9 give no text and are not counted.
    EXPECT_EQ(texts(1, 1, 9, others), (Texts{"a", std::nullopt, std::nullopt, "", "e", std::nullopt,
                                             std::nullopt, "h", std::nullopt}));
    EXPECT_EQ(others, 2u);
    // A window from column 4 to 6 leaves out the number and the boolean, so the count falls back
    // to 0.
    EXPECT_EQ(texts(1, 4, 3, others), (Texts{"", "e", std::nullopt}));
    EXPECT_EQ(others, 0u);
    // A row without cells still has its slots cleared.
    EXPECT_EQ(texts(2, 1, 2, others), (Texts{std::nullopt, std::nullopt}));
    EXPECT_EQ(others, 0u);
}

// Texts written as parts of the held text are read from there; every other text is copied, and
// the sheet and its copies keep the held text alive.
TEST(SheetStoreTexts, textsInsideTheHeldTextAreKeptInPlace) {
    // The ö takes two bytes in UTF-8, so "Köln" covers bytes 6 to 10 and the run of x starts at
    // byte 12; the offsets below rely on this.
    auto owner = std::make_shared<const std::string>("Kunde;Köln;" + std::string(70000, 'x'));
    const std::string_view held = *owner;
    const std::string elsewhere = "Kunde";
    const struct {
        const char* name;
        std::string_view text;
        // True where the sheet must point into the held text itself. The boundary is between 65535
        // bytes, still read in place, and 65536, copied.
        bool inPlace;
    } cases[] = {
        {"the start", held.substr(0, 5), true},
        {"the middle", held.substr(6, 5), true},
        {"the end", held.substr(held.size() - 3), true},
        {"a text as long as the shared buffers take", held.substr(12, 65535), true},
        {"a long text, kept on its own", held.substr(12, 65536), false},
        {"an equal text elsewhere", elsewhere, false},
    };
    // Observes the held text without owning it, so the check below can tell whether a sheet still
    // keeps it.
    std::weak_ptr<const std::string> watch = owner;
    std::optional<Sheet> sheet(std::in_place);
    // Moving the pointer away leaves the sheet as the only owner; a second owner in the test would
    // hide a sheet that fails to keep the text.
    sheet->holdText(std::move(owner), held);
    for (std::uint32_t row = 1; row <= std::size(cases); ++row)
        sheet->setText(row, 1, cases[row - 1].text);
    const Sheet copy = *sheet;
    // From here on the copy alone can keep the held text alive.
    sheet.reset();

    // Has to stop the test, since the views in cases point into the held text and must not be read
    // once it is gone.
    ASSERT_FALSE(watch.expired());
    for (std::uint32_t row = 1; row <= std::size(cases); ++row) {
        const auto& c = cases[row - 1];
        const std::string_view text = copy.cell(row, 1)->text;
        EXPECT_EQ(text, c.text) << c.name;
        // Equal characters are not enough here: equal start addresses show that the text was not
        // copied.
        EXPECT_EQ(text.data() == c.text.data(), c.inPlace) << c.name;
    }
}

// The dots vary the length by row, from none to six: row 8, column 1 gives "Zelle 8/1.".
std::string cellText(std::uint32_t row, std::uint32_t column) {
    return "Zelle " + std::to_string(row) + "/" + std::to_string(column) +
           std::string(row % 7, '.');
}

// A sheet filled as the readers fill it: rows in order, each row left to right.
Sheet filledInOrder(std::uint32_t rows, std::uint32_t columns) {
    // Cells whose row and column add up to a multiple of 5 hold numbers, the others texts: row 2,
    // column 3 holds 2003.
    Sheet sheet;
    for (std::uint32_t r = 1; r <= rows; ++r)
        for (std::uint32_t c = 1; c <= columns; ++c)
            if ((r + c) % 5 == 0)
                sheet.setCell(r, c, CellValue::makeNumber(r * 1000.0 + c));
            else
                sheet.setText(r, c, cellText(r, c));
    return sheet;
}

struct Address {
    std::uint32_t row;
    std::uint32_t column;
};

// Large enough that rows move between blocks of records and texts fill several buffers.
constexpr std::uint32_t kRows = 3000;
constexpr std::uint32_t kColumns = 40;

TEST(SheetStoreOrder, anyWritingOrderGivesTheSameSheet) {
    const std::string expected = dumpSheet(filledInOrder(kRows, kColumns));
    // Down each column in turn, so every row grows by one cell per pass instead of being filled at
    // once.
    std::vector<Address> columnMajor;
    for (std::uint32_t c = 1; c <= kColumns; ++c)
        for (std::uint32_t r = 1; r <= kRows; ++r)
            columnMajor.push_back({r, c});
    // From the last cell back to the first, so new rows and cells come before those already there.
    std::vector<Address> reversed(columnMajor.rbegin(), columnMajor.rend());
    std::vector<Address> shuffled = columnMajor;
    // The fixed seed keeps the order the same from run to run, so a failure can be repeated.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(42));

    for (const auto* order : {&columnMajor, &reversed, &shuffled}) {
        Sheet sheet;
        for (const Address& a : *order) {
            // A wrong value first, so every cell is replaced once as well.
            sheet.setText(a.row, a.column, "falsch");
            // Must follow the same rule as filledInOrder, or the dumps differ without any fault in
            // the sheet.
            if ((a.row + a.column) % 5 == 0)
                sheet.setCell(a.row, a.column, CellValue::makeNumber(a.row * 1000.0 + a.column));
            else
                sheet.setText(a.row, a.column, cellText(a.row, a.column));
        }
        EXPECT_EQ(dumpSheet(sheet), expected);
    }
}

TEST(SheetStoreTexts, textsOfEveryLengthComeBackWhole) {
    // Lengths on both sides of 64 KiB and of 1 MiB, along with very short ones. The row number is
    // appended later, so row 4 stores 65535 letters plus one digit, 65536 bytes.
    const std::vector<std::size_t> lengths = {0,         1,     15,     16,      64 * 1024 - 1,
                                              64 * 1024, 98301, 300000, 1 << 20, (1 << 20) + 1};
    Sheet sheet;
    std::vector<std::string> texts;
    // Many middling texts between the long ones, so the shared buffers fill and run over.
    for (std::uint32_t r = 1; r <= 200; ++r) {
        const std::size_t length = lengths[r % lengths.size()] + (r % 3 == 0 ? 20000 : 0);
        // Letter and row number make each text different, so a text read from the wrong place does
        // not pass for the right one.
        texts.push_back(std::string(length, static_cast<char>('a' + r % 26)) + std::to_string(r));
        sheet.setText(r, 2, texts.back());
    }
    // Reads only after all the writes, so a later text that overwrites or moves an earlier one is
    // noticed.
    for (std::uint32_t r = 1; r <= 200; ++r)
        ASSERT_EQ(sheet.cell(r, 2)->text, texts[r - 1]) << "Zeile " << r;
}

TEST(SheetStoreCopy, aCopyChangesOnItsOwn) {
    Sheet original = filledInOrder(50, 4);
    const std::string before = dumpSheet(original);
    Sheet copy = original;
    // The changes cover a replaced value, a cell appended to the last row, a new row and a text of
    // 70000 bytes; none of them may reach the original.
    copy.setText(1, 1, "neu");
    copy.setText(50, 5, "angehängt");
    copy.setText(51, 1, "neue Zeile");
    copy.setText(2, 9, std::string(70000, 'x'));

    EXPECT_EQ(dumpSheet(original), before);
    EXPECT_EQ(copy.cell(1, 1)->text, "neu");
    // A cell that neither side changed still reads the same in both.
    EXPECT_EQ(copy.cell(50, 4)->text, original.cell(50, 4)->text);
    EXPECT_EQ(copy.cell(50, 5)->text, "angehängt");
    EXPECT_EQ(copy.cell(51, 1)->text, "neue Zeile");
    EXPECT_EQ(copy.cell(2, 9)->text.size(), 70000u);
    EXPECT_EQ(copy.lastRow(), 51u);
    EXPECT_EQ(copy.lastColumn(), 9u);
}

} // namespace
