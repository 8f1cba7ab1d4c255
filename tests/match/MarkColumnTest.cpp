/*
 * Tests that marks can be read at rows not yet written, and that a write to row 7 leaves rows 6
 * and 8 empty.
 */
#include "match/MarkColumn.h"

#include <gtest/gtest.h>

namespace pairsheet {
namespace {

TEST(MarkColumnTest, MarksReadEmptyAnywhereAndGrowOnWrite) {
    TableGrid marks;
    EXPECT_EQ(readMark(marks, 0), "");
    EXPECT_EQ(readMark(marks, 5000), "");
    writeMark(marks, 7, kMatchedMark);
    EXPECT_EQ(readMark(marks, 7), "Übernommen");
    EXPECT_EQ(readMark(marks, 6), "");
    EXPECT_EQ(readMark(marks, 8), "");
    writeMark(marks, 7, "");
    EXPECT_EQ(readMark(marks, 7), "");
}

} // namespace
} // namespace pairsheet
