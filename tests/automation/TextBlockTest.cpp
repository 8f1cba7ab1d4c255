// The compact form of a block of texts: its entries byte for byte, reading elements in any
// order, and refusing entries that are malformed or not in their one spelling.
#include "automation/TextBlock.h"

#include "tests/support/GeneratedTexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

using namespace pairsheet::automation;
using pairsheet::test::GeneratedTexts;
using pairsheet::test::listedTexts;

namespace {

// Gives a header as the four bytes of the value in the machine's own byte order, so the expected
// entries can be written out by hand.
std::string u32(std::uint32_t value) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// TextBlock takes its buffer as a shared pointer to constant bytes, so a block and the test can
// hold the same buffer.
std::shared_ptr<const std::string> bytesOf(std::string bytes) {
    return std::make_shared<const std::string>(std::move(bytes));
}

// A run header is a flag with the element count or-ed in: kEmptyRun | 2 stands for two Empty
// elements, kEmptyTextRun | 3 for three empty texts. A header without the flag is the byte length
// of the text behind it.
constexpr std::uint32_t kEmptyRun = TextBlock::kRunFlag;
constexpr std::uint32_t kEmptyTextRun = TextBlock::kRunFlag | TextBlock::kEmptyTextRunFlag;

// Texts, empty texts and Empty elements in stretches of every length, runs across row ends.
std::optional<std::string> mixedElement(std::uint32_t row, std::uint32_t column) {
    // Numbers the elements from 1 in row order for 37 columns. By the remainder of 11, four are
    // Empty, two are empty texts and five hold text. As 37 is no multiple of 11, the pattern
    // shifts from row to row: elements 37 and 38 have remainders 4 and 5, so this run of empty
    // texts crosses from row 1 into row 2.
    const std::uint32_t n = (row - 1) * 37 + column;
    if (n % 11 < 4)
        return std::nullopt;
    if (n % 11 < 6)
        return std::string();
    return "Zelle " + std::to_string(n) + (n % 3 == 0 ? " äöü" : "");
}

} // namespace

TEST(TextBlockTest, entriesSpellTextsAndRunsOfEmptyElements) {
    const GeneratedTexts cells =
        listedTexts(2, 4, {"ab", std::nullopt, std::nullopt, "", "", "", "Ü", std::nullopt});
    const auto block = TextBlock::copyOf(cells);
    // The three empty texts at (1, 4), (2, 1) and (2, 2) form one run, since entries take no
    // notice of row ends. "Ü" has the length 2 because lengths count UTF-8 bytes, not characters.
    EXPECT_EQ(block->entries(), u32(2) + "ab" + u32(kEmptyRun | 2) + u32(kEmptyTextRun | 3) +
                                    u32(2) + "Ü" + u32(kEmptyRun | 1));
    EXPECT_EQ(block->text(1, 1), "ab");
    EXPECT_EQ(block->text(1, 3), std::nullopt);
    EXPECT_EQ(block->text(2, 1), "");
    EXPECT_EQ(block->text(2, 3), "Ü");
    EXPECT_EQ(block->text(2, 4), std::nullopt);
}

// Reading may start from any point, so a position remembered from an earlier read must not change
// the result. Forward, backward and scattered reads put that to the test.
TEST(TextBlockTest, elementsReadTheSameInEveryOrder) {
    constexpr std::uint32_t rows = 90;
    constexpr std::uint32_t columns = 37;
    const GeneratedTexts cells(rows, columns, mixedElement);
    const auto block = TextBlock::copyOf(cells);
    auto expectSame = [&](std::uint32_t row, std::uint32_t column) {
        const auto expected = mixedElement(row, column);
        const auto got = block->text(row, column);
        ASSERT_EQ(got.has_value(), expected.has_value()) << row << "," << column;
        if (got) {
            ASSERT_EQ(*got, *expected) << row << "," << column;
        }
    };
    for (std::uint32_t r = 1; r <= rows; ++r)
        for (std::uint32_t c = 1; c <= columns; ++c)
            expectSame(r, c);
    for (std::uint32_t r = rows; r >= 1; --r)
        for (std::uint32_t c = columns; c >= 1; --c)
            expectSame(r, c);
    // 7919 is a prime that does not divide 3330, the number of elements, so the steps visit each
    // element exactly once, in a scattered order. The largest product, 3329 * 7919, still fits
    // into 32 bits.
    for (std::uint32_t i = 0; i < rows * columns; ++i) {
        const std::uint32_t cell = (i * 7919) % (rows * columns);
        expectSame(cell / columns + 1, cell % columns + 1);
    }
}

// Whole rows read as their elements do, from a block built here and from the same entries as
// received, whose checkpoints are found anew; runs that cross row ends are cut at them.
TEST(TextBlockTest, rowsReadAsTheirElementsInEveryOrder) {
    constexpr std::uint32_t rows = 90;
    constexpr std::uint32_t columns = 37;
    const GeneratedTexts cells(rows, columns, mixedElement);
    const auto built = TextBlock::copyOf(cells);
    const TextBlock received(bytesOf(std::string(built->entries())), 0, rows, columns);
    for (const TextBlock* block : {built.get(), &received}) {
        // One vector serves all rows, so whatever the previous row left in it has to be
        // overwritten, Empty elements included.
        std::vector<std::optional<std::string_view>> row(columns);
        const auto expectRow = [&](std::uint32_t r) {
            block->rowTexts(r, row);
            for (std::uint32_t c = 1; c <= columns; ++c) {
                const auto expected = mixedElement(r, c);
                ASSERT_EQ(row[c - 1].has_value(), expected.has_value()) << r << "," << c;
                if (expected) {
                    ASSERT_EQ(*row[c - 1], *expected) << r << "," << c;
                }
            }
        };
        for (std::uint32_t r = 1; r <= rows; ++r)
            expectRow(r);
        for (std::uint32_t r = rows; r >= 1; --r)
            expectRow(r);
        // 53 and 90 share no factor, so each row comes up once, out of order.
        for (std::uint32_t i = 0; i < rows; ++i)
            expectRow((i * 53) % rows + 1);
        // A row's first columns only, and elements read between rows.
        std::vector<std::optional<std::string_view>> start(3);
        // The length of the span decides how many columns are read; three entries ask for columns
        // 1 to 3.
        block->rowTexts(40, start);
        EXPECT_EQ(start[2], mixedElement(40, 3));
        // A single element of row 41 is read before the whole row, which must still start at its
        // first column.
        EXPECT_EQ(block->text(41, 2), mixedElement(41, 2));
        block->rowTexts(41, row);
        EXPECT_EQ(row[36], mixedElement(41, 37));
    }
}

// One walk along the entries gives every element in row order, each run as one count, from a
// block built here and from the same entries as received.
TEST(TextBlockTest, walkGivesEveryElementInRowOrder) {
    constexpr std::uint32_t rows = 90;
    constexpr std::uint32_t columns = 37;
    const GeneratedTexts cells(rows, columns, mixedElement);
    // The entries start behind four foreign bytes and are followed by four more, so the walk must
    // begin at the offset and stop at the last element, not at the end of the buffer.
    const auto built = TextBlock::copyOf(cells);
    const TextBlock received(bytesOf("Kopf" + std::string(built->entries()) + "Rest"), 4, rows,
                             columns);
    for (const TextBlock* block : {built.get(), &received}) {
        std::vector<std::string> walked;
        std::size_t runs = 0;
        // The second function gets a bare count and no word on whether the run is of Empty
        // elements or empty texts. Both are written down as "", and the comparison below does the
        // same with value_or.
        block->forEachElement([&](std::string_view text) { walked.emplace_back(text); },
                              [&](std::uint32_t count) {
                                  ++runs;
                                  walked.insert(walked.end(), count, "");
                              });
        ASSERT_EQ(walked.size(), std::size_t{rows} * columns);
        for (std::uint32_t r = 1; r <= rows; ++r)
            for (std::uint32_t c = 1; c <= columns; ++c)
                ASSERT_EQ(walked[std::size_t{r - 1} * columns + (c - 1)],
                          mixedElement(r, c).value_or(""))
                    << r << "," << c;
        // Each run comes as one count, not as one call per element.
        EXPECT_GT(runs, 0u);
        // The pattern has two runs in every 11 elements, about 605 among 3330, which is under the
        // limit of 832. One call for each element in a run would make about 1800.
        EXPECT_LT(runs, std::size_t{rows} * columns / 4);
    }
}

// Two runs of the same kind may follow each other only when the first is full. Here a full run and
// a run of one cover all columns but the last, which holds "x".
TEST(TextBlockTest, runsBeyondWhatOneHeaderCountsGoOnInTheNext) {
    const std::uint32_t columns = TextBlock::kMaxRunCells + 2;
    const TextBlock block(
        bytesOf(u32(kEmptyRun | TextBlock::kMaxRunCells) + u32(kEmptyRun | 1) + u32(1) + "x"), 0, 1,
        columns);
    EXPECT_EQ(block.text(1, 1), std::nullopt);
    EXPECT_EQ(block.text(1, columns - 1), std::nullopt);
    EXPECT_EQ(block.text(1, columns), "x");
    // Three headers of four bytes and one byte of text make 13.
    EXPECT_EQ(block.entriesEnd(), 4u * 3 + 1);
}

TEST(TextBlockTest, receivedEntriesStayInTheirBuffer) {
    const auto bytes = bytesOf("Kopf" + u32(3) + "abc" + u32(kEmptyRun | 1) + "Rest");
    const TextBlock block(bytes, 4, 1, 2);
    // The end is a position in the whole buffer, not counted from the offset: 4 + 4 + 3 + 4 is 15,
    // which leaves the four bytes of "Rest".
    EXPECT_EQ(block.entriesEnd(), bytes->size() - 4);
    // The returned view points into the buffer itself: four bytes of "Kopf" and four of the header
    // come before "abc".
    EXPECT_EQ(block.text(1, 1)->data(), bytes->data() + 8);
}

// Each case breaks one rule. Some would be readable but are not in the one permitted spelling: an
// empty text must be written as a run and not as a text of length 0, and runs of 1 and 2 Empty
// elements must be one run of 3. Others do not match the size: 1 + 2 elements cannot fill a 2 x 2
// block.
TEST(TextBlockTest, malformedEntriesAreRefused) {
    struct Case {
        const char* name;
        std::uint32_t rows, columns;
        std::string entries;
    };
    const Case cases[] = {
        {"noEntries", 1, 1, ""},
        {"headerCut", 1, 1, "\x01\x00"},
        {"textBeyondTheBytes", 1, 1, u32(4) + "abc"},
        {"textWithoutBytes", 1, 1, u32(0)},
        {"runOfNothing", 1, 1, u32(kEmptyRun)},
        {"runBeyondTheBlock", 1, 2, u32(kEmptyRun | 3)},
        {"runSpelledTwice", 1, 3, u32(kEmptyRun | 1) + u32(kEmptyRun | 2)},
        {"emptyTextRunSpelledTwice", 1, 2, u32(kEmptyTextRun | 1) + u32(kEmptyTextRun | 1)},
        {"tooFewElements", 2, 2, u32(1) + "a" + u32(kEmptyRun | 2)},
    };
    for (const Case& c : cases)
        EXPECT_THROW(TextBlock(bytesOf(c.entries), 0, c.rows, c.columns), std::invalid_argument)
            << c.name;
    // Adjoining runs of different kinds are no second spelling, since one header cannot stand for
    // both.
    EXPECT_NO_THROW(TextBlock(bytesOf(u32(kEmptyTextRun | 1) + u32(kEmptyRun | 1)), 0, 1, 2));
}

// With 0 columns the block has no elements, however large the row count. The source would return a
// text for any element it was asked for, so empty entries show that none was taken from it.
TEST(TextBlockTest, blockWithoutColumnsHasNoEntriesHoweverManyRows) {
    const GeneratedTexts cells(0xFFFFFFFF, 0, [](std::uint32_t, std::uint32_t) {
        return std::optional<std::string>("nie gelesen");
    });
    const auto block = TextBlock::copyOf(cells);
    EXPECT_EQ(block->rows(), 0xFFFFFFFFu);
    EXPECT_TRUE(block->entries().empty());
}
