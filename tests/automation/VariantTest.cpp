/*
 * Checks the value type that automation calls pass around: which type tag a stored value gets,
 * which conversions succeed or throw, and how blocks of values are addressed. Failing conversions
 * run as one parameterized test over a table of actions and expected messages. The block tests
 * cover three ways of holding elements: as variants, as texts and as sparse values. The text and
 * sparse tests read through const references, since writing an element replaces either form with
 * plain variants.
 */
#include "automation/Variant.h"
#include "automation/Dispatch.h"
#include "automation/SparseBlock.h"

#include "tests/support/GeneratedTexts.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace pairsheet::automation;
using pairsheet::test::messageOf;

TEST(VariantTest, typeFollowsTheStoredValue) {
    EXPECT_EQ(Variant().type(), VariantType::Empty);
    EXPECT_EQ(Variant(std::int16_t{-4167}).type(), VariantType::Int16);
    EXPECT_EQ(Variant(42).type(), VariantType::Int32);
    EXPECT_EQ(Variant(1.5).type(), VariantType::Double);
    EXPECT_EQ(Variant(Currency{12345}).type(), VariantType::Currency);
    EXPECT_EQ(Variant(Date{46371.5}).type(), VariantType::Date);
    EXPECT_EQ(Variant(true).type(), VariantType::Boolean);
    // A literal has to arrive as String. Its pointer also converts to bool by a standard
    // conversion, which overload resolution prefers to building a std::string.
    EXPECT_EQ(Variant("Übernommen").type(), VariantType::String);
    EXPECT_EQ(Variant(ErrorValue{0x800A07FA}).type(), VariantType::Error);
    EXPECT_EQ(Variant(std::make_shared<VariantArray>(1, 1)).type(), VariantType::Array);
}

// An omitted argument is an Error variant with one particular code, so neither another error code
// nor an Empty variant may count as missing.
TEST(VariantTest, missingIsTheOmittedArgumentErrorValue) {
    EXPECT_TRUE(Variant::missing().isMissing());
    EXPECT_EQ(Variant::missing().type(), VariantType::Error);
    EXPECT_FALSE(Variant(ErrorValue{0x800A07FA}).isMissing());
    EXPECT_FALSE(Variant().isMissing());
}

TEST(VariantTest, integersConvertFromWholeNumbersInRange) {
    EXPECT_EQ(Variant(std::int16_t{-7}).toInt32(), -7);
    EXPECT_EQ(Variant(25.0).toInt32(), 25);
    EXPECT_EQ(Variant(40000).toInt32(), 40000);
    EXPECT_EQ(Variant(-4167).toInt16(), -4167);
    // Currency holds ten-thousandths in an integer: 15000 / 10000 = 1.5.
    EXPECT_EQ(Variant(Currency{15000}).toDouble(), 1.5);
    EXPECT_EQ(Variant(3).toDouble(), 3.0);
    EXPECT_TRUE(Variant(-1).toBoolean());
    EXPECT_FALSE(Variant(false).toBoolean());
    EXPECT_EQ(Variant("Blatt").toStringValue(), "Blatt");
}

// One failing conversion. The name becomes part of the test name, so it has to be unique and made
// of letters and digits; the message is compared as a whole.
struct ConversionFailure {
    const char* name;
    std::function<void()> action;
    const char* message;
};

class VariantConversionFailure : public testing::TestWithParam<ConversionFailure> {};

TEST_P(VariantConversionFailure, throwsTheConversionMessage) {
    EXPECT_EQ(messageOf<AutomationError>(GetParam().action, kTypeMismatch), GetParam().message);
}

// Integer conversion neither rounds nor clamps: 2.5 has a fraction, 1e10 exceeds 2147483647 and
// 40000 exceeds the 32767 of a 16-bit integer. Texts are not parsed, not even "1,5". The messages
// call Int32 "Integer" and Int16 "Smallint".
INSTANTIATE_TEST_SUITE_P(
    VariantTest, VariantConversionFailure,
    testing::Values(
        ConversionFailure{
            "errorToString", [] { Variant(ErrorValue{0x800A07FA}).toStringValue(); },
            "Variante des Typs (Error) konnte nicht in Typ (String) konvertiert werden"},
        ConversionFailure{
            "doubleToString", [] { Variant(1.5).toStringValue(); },
            "Variante des Typs (Double) konnte nicht in Typ (String) konvertiert werden"},
        ConversionFailure{
            "fractionToInteger", [] { Variant(2.5).toInt32(); },
            "Variante des Typs (Double) konnte nicht in Typ (Integer) konvertiert werden"},
        ConversionFailure{
            "hugeDoubleToInteger", [] { Variant(1e10).toInt32(); },
            "Variante des Typs (Double) konnte nicht in Typ (Integer) konvertiert werden"},
        ConversionFailure{
            "nanToInteger", [] { Variant(std::numeric_limits<double>::quiet_NaN()).toInt32(); },
            "Variante des Typs (Double) konnte nicht in Typ (Integer) konvertiert werden"},
        ConversionFailure{
            "integerToSmallint", [] { Variant(40000).toInt16(); },
            "Variante des Typs (Integer) konnte nicht in Typ (Smallint) konvertiert werden"},
        ConversionFailure{
            "stringToDouble", [] { Variant("1,5").toDouble(); },
            "Variante des Typs (String) konnte nicht in Typ (Double) konvertiert werden"},
        ConversionFailure{
            "emptyToObject", [] { Variant().toObject(); },
            "Variante des Typs (Empty) konnte nicht in Typ (Dispatch) konvertiert werden"},
        ConversionFailure{
            "stringToArray", [] { Variant("A1").toArray(); },
            "Variante des Typs (String) konnte nicht in Typ (Array) konvertiert werden"},
        ConversionFailure{
            "dateToBoolean", [] { Variant(Date{1.0}).toBoolean(); },
            "Variante des Typs (Date) konnte nicht in Typ (Boolean) konvertiert werden"}),
    [](const testing::TestParamInfo<ConversionFailure>& info) { return info.param.name; });

TEST(VariantArrayTest, elementsAreAddressedFromOneByRowAndColumn) {
    VariantArray block(2, 3);
    EXPECT_EQ(block.rows(), 2u);
    EXPECT_EQ(block.columns(), 3u);
    block.at(1, 1) = "A1";
    // Element [row,column] lies at place (row - 1) * columns + (column - 1), here 1 * 3 + 2 = 5,
    // the last of six.
    block.at(2, 3) = 7;
    EXPECT_EQ(block.at(1, 1), Variant("A1"));
    EXPECT_EQ(block.at(2, 3), Variant(7));
    EXPECT_EQ(block.at(1, 2).type(), VariantType::Empty);
    // Row by row: [2,3] is the last element.
    EXPECT_EQ(block.values().back(), Variant(7));
    EXPECT_EQ(block.values().size(), 6u);
}

TEST(VariantArrayTest, outsideTheBoundsIsAnInvalidArgument) {
    VariantArray block(2, 3);
    // Row and column need separate checks: [1,4] in three columns would give place 3, which is the
    // existing element [2,1]. Zero is outside too, because both count from one.
    for (auto [row, column] : {std::pair{0u, 1u}, {1u, 0u}, {3u, 1u}, {1u, 4u}}) {
        EXPECT_EQ(messageOf<AutomationError>([&] { block.at(row, column); }, kInvalidArgument),
                  "Ungültiges Argument")
            << row << "," << column;
    }
    const VariantArray empty(0, 0);
    EXPECT_EQ(messageOf<AutomationError>([&] { empty.at(1, 1); }, kInvalidArgument),
              "Ungültiges Argument");
}

// A block of texts hands out its elements as variants and lends its texts; changing an element
// turns it into a block of variants with the same elements.
TEST(VariantArrayTest, blockOfTextsReadsAsVariants) {
    VariantArray block(std::make_shared<pairsheet::test::GeneratedTexts>(
        pairsheet::test::listedTexts(2, 2, {"Köln", "", std::nullopt, "7"})));
    // Reading goes through a const reference because at() on the non-const block, used further
    // down for writing, gives up the text form.
    const VariantArray& texts = block;
    ASSERT_NE(texts.texts(), nullptr);
    EXPECT_EQ(texts.at(1, 1), Variant("Köln"));
    EXPECT_EQ(texts.at(1, 2), Variant(""));
    // An absent text reads as Empty and stays distinct from the empty string at [1,2].
    EXPECT_EQ(texts.at(2, 1), Variant());
    EXPECT_EQ(texts.text(2, 2), "7");
    EXPECT_EQ(texts.text(2, 1), std::nullopt);
    EXPECT_EQ(messageOf<AutomationError>([&] { texts.text(3, 1); }, kInvalidArgument),
              "Ungültiges Argument");
    // A block of texts has no variants to lend, so values() throws here; after the write below it
    // is text() that throws.
    EXPECT_THROW(texts.values(), std::logic_error);

    block.at(2, 2) = 7.0;
    EXPECT_EQ(block.texts(), nullptr);
    // The second reference sees the change, as it names the same block. The absent text has become
    // an Empty variant, and the text "7" is now the number 7.0.
    const std::vector<Variant> expected{"Köln", "", Variant(), 7.0};
    EXPECT_TRUE(std::ranges::equal(texts.values(), expected));
    EXPECT_THROW(texts.text(1, 1), std::logic_error);
}

// A sparse block hands out Empty for every element it does not hold, in row order or out of it,
// and refuses elements out of place; changing an element turns it into a block of variants.
TEST(VariantArrayTest, sparseBlockReadsAsVariants) {
    // Places count from 0 in row order. With 30 columns, place 31 is row 31 / 30 + 1 = 2, column
    // 31 % 30 + 1 = 2, and 29,999,999 is the last element.
    auto sparse = std::make_shared<SparseBlock>(1'000'000, 30);
    sparse->append(0, 1.5);
    sparse->append(31, Date{46371.5});
    sparse->append(29'999'999, "Ende");
    // Places must rise strictly and stay inside the block: a repeated place, one past the end and
    // a step back are refused, and none of the refused calls adds a value.
    EXPECT_THROW(sparse->append(29'999'999, true), std::invalid_argument);
    EXPECT_THROW(sparse->append(30'000'000, true), std::invalid_argument);
    EXPECT_THROW(sparse->append(5, true), std::invalid_argument);
    EXPECT_THROW(sparse->append(29'999'998, Variant()), std::invalid_argument);
    EXPECT_EQ(sparse->values().size(), 3u);

    VariantArray block{std::shared_ptr<const SparseBlock>(sparse)};
    const VariantArray& held = block;
    // The array shares the sparse block it was given, so the pointers are equal.
    ASSERT_EQ(held.sparse(), sparse.get());
    EXPECT_EQ(held.rows(), 1'000'000u);
    EXPECT_EQ(held.columns(), 30u);
    const std::pair<std::uint32_t, std::uint32_t> rowOrder[] = {
        {1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}, {500'000, 7}, {1'000'000, 30}};
    const Variant expected[] = {1.5,       Variant(), Variant(), Date{46371.5},
                                Variant(), Variant(), "Ende"};
    for (std::size_t i = 0; i < std::size(rowOrder); ++i)
        EXPECT_EQ(held.element(rowOrder[i].first, rowOrder[i].second), expected[i]) << i;
    // The second pass runs backwards, so a lookup that relied on rising places would fail. The
    // condition compares before it decrements, which ends the loop after index 0 without wrapping
    // the unsigned counter.
    for (std::size_t i = std::size(rowOrder); i-- > 0;)
        EXPECT_EQ(held.at(rowOrder[i].first, rowOrder[i].second), expected[i]) << i;
    EXPECT_EQ(messageOf<AutomationError>([&] { held.element(1'000'001, 1); }, kInvalidArgument),
              "Ungültiges Argument");
    EXPECT_THROW(held.values(), std::logic_error);
    EXPECT_THROW(held.text(1, 1), std::logic_error);

    VariantArray small(std::make_shared<SparseBlock>(2, 2));
    small.at(2, 1) = 3;
    EXPECT_EQ(small.sparse(), nullptr);
    // The write to [2,1] lands at place 1 * 2 + 0 = 2; the elements the sparse block did not hold
    // become Empty variants.
    const std::vector<Variant> variants{Variant(), Variant(), 3, Variant()};
    EXPECT_TRUE(std::ranges::equal(std::as_const(small).values(), variants));
}
