// Which rows pair under each match option and their combinations, and the normalised form the
// match compares.
#include "match/MatchRun.h"
#include "match/MatchText.h"
#include "tests/support/GridDump.h"
#include "tests/support/MatchFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace pairsheet {
namespace {

using test::dumpGrid;
using test::loadedTable;
using test::shared;

// Starts from the default options and sets just the flags named, so a case shows nothing but what
// differs from the defaults. An empty list is fine: with({}, MatchMode::Ends) changes the mode
// alone.
MatchOptions with(std::initializer_list<bool MatchOptions::*> flags,
                  MatchMode mode = MatchMode::Contains) {
    MatchOptions options;
    // Each flag is a pointer to a bool member, so a new option needs a constant below but no
    // change here.
    for (const auto flag : flags)
        options.*flag = true;
    options.mode = mode;
    return options;
}

// Short names for the member pointers, so that a case in the tables below fits on a line or two.
constexpr auto kCase = &MatchOptions::ignoreCase;
constexpr auto kSpace = &MatchOptions::ignoreSpace;
constexpr auto kUmlauts = &MatchOptions::umlauts;
constexpr auto kWords = &MatchOptions::wholeWords;

// One key and one target under one set of options. The name becomes part of the test's name, so
// GoogleTest needs it unique within the suite and made of ASCII letters, digits and underscores.
struct PairCase {
    const char* name;
    MatchOptions options;
    std::string key;
    std::string target;
    bool pairs;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PairCase. Without it a failing case would be printed as raw bytes of the struct.
void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name;
}

class MatchOptionsPairTest : public testing::TestWithParam<PairCase> {};

// One key row against one target row: the pair is there or not, and the result always holds
// the original texts.
TEST_P(MatchOptionsPairTest, PairsOnlyWhereTheOptionsSay) {
    const PairCase& c = GetParam();
    // One column and one data row each, so the result is two columns wide and its row numbers are
    // known beforehand, which the cell checks below rely on.
    const TableGrid table1 = loadedTable({{c.key}});
    const TableGrid table2 = loadedTable({{c.target}});
    ResultGrid result;
    TableGrid marks1, marks2;
    // The memory budget is spelled out only because the options come after it in the parameter
    // list.
    const MatchRunResult run = runMatch(shared(table1), "1", shared(table2), "1", result, marks1,
                                        marks2, defaultMemoryBudget(), c.options);
    // Has to stop the test here: a refused run fills no sections, and the cell checks below would
    // then read rows that do not exist.
    ASSERT_EQ(run.outcome, MatchOutcome::Done);
    EXPECT_EQ(run.counts.matches, c.pairs ? 1 : 0);
    if (c.pairs) {
        // Row 0 is the title and row 1 is blank, so the only pair stands in row 2, with the key in
        // column 0 and the target beside it in column 1.
        EXPECT_EQ(result.cell(0, 2), c.key);
        EXPECT_EQ(result.cell(1, 2), c.target);
    } else {
        // Without a pair, row 2 is the blank before "Rest Tabelle 1" in row 3; another blank
        // follows and the key is in row 5. The same steps put "Rest Tabelle 2" in row 7 and the
        // target in row 9, again in column 0.
        EXPECT_EQ(result.cell(0, 5), c.key);
        EXPECT_EQ(result.cell(0, 9), c.target);
    }
}

// The single-character form. It looks the same as the next constant but has other bytes, so the
// two meet only under an option that composes the text.
const std::string kUmlautU = "ü";
const std::string kUDiaeresis = "u\xCC\x88"; // u + combining diaeresis
const std::string kCapitalSharpS = "ẞ";
// The byte sequences for spaces are joined with + and not written inside a literal, because a hex
// escape takes in every hex digit after it: "\xA0" directly before "12" or "B" would be read as
// one longer escape.
const std::string kNoBreakSpace = "\xC2\xA0";
const std::string kIdeographicSpace = "\xE3\x80\x80";

// The refusals matter as much as the pairs, since they show an option doing no more than it
// should. With whole words, "12" in "112 12" is refused at offset 1, after a digit, but accepted
// at offset 4, so the search has to go on after a refused occurrence. In Ends mode "ab" is in
// "abab" at 0 and 2, and only the one at 2 reaches the end. A key of nothing but blanks becomes
// empty under ignoreSpace and then pairs with nothing.
INSTANTIATE_TEST_SUITE_P(
    Options, MatchOptionsPairTest,
    testing::Values(
        PairCase{"literalIsCaseSensitive", {}, "abc", "xABCx", false},
        PairCase{"literalKeepsDecomposedApart", {}, kUmlautU, "M" + kUDiaeresis + "ller", false},
        PairCase{"ignoreCaseAscii", with({kCase}), "abc", "xABCx", true},
        PairCase{"ignoreCaseUmlaut", with({kCase}), "MÄRZ", "im märz", true},
        PairCase{"ignoreCaseSharpSAsSS", with({kCase}), "STRASSE", "Straße", true},
        PairCase{"ignoreCaseCapitalSharpS", with({kCase}), "STRA" + kCapitalSharpS + "E", "straße",
                 true},
        PairCase{"ignoreCaseComposesFirst", with({kCase}), "MÜ", "m" + kUDiaeresis + "ller", true},
        PairCase{"ignoreCaseKeepsLettersApart", with({kCase}), "ä", "a", false},
        PairCase{"ignoreSpaceOuter", with({kSpace}), "  12\t", "Nr 12", true},
        PairCase{"ignoreSpaceInnerRuns", with({kSpace}), "A  B", "xA" + kNoBreakSpace + "\tBx",
                 true},
        PairCase{"ignoreSpaceUnicodeSpaces", with({kSpace}), "A B", "A" + kIdeographicSpace + "B",
                 true},
        PairCase{"ignoreSpaceNeedsSomeSpace", with({kSpace}), "A B", "AB", false},
        PairCase{"ignoreSpaceAllBlankKeyNeverMatches", with({kSpace}), " \t ", "a b", false},
        PairCase{"ignoreSpaceComposes", with({kSpace}), kUmlautU, "M" + kUDiaeresis + "ller", true},
        PairCase{"ignoreSpaceStaysCaseSensitive", with({kSpace}), "a b", "A B", false},
        PairCase{"umlautsMueller", with({kUmlauts}), "Müller", "Herr Mueller", true},
        PairCase{"umlautsBothWays", with({kUmlauts}), "Mueller", "Herr Müller", true},
        PairCase{"umlautsSharpS", with({kUmlauts}), "Strasse", "Straße 1", true},
        PairCase{"umlautsCapitalInWord", with({kUmlauts}), "Äpfel", "Aepfel", true},
        PairCase{"umlautsCapitalInCapitals", with({kUmlauts}), "MÜLLER", "MUELLER", true},
        PairCase{"umlautsDecomposed", with({kUmlauts}), "Mueller", "M" + kUDiaeresis + "ller",
                 true},
        PairCase{"umlautsStayCaseSensitive", with({kUmlauts}), "mueller", "Müller", false},
        PairCase{"umlautsOtherAccentsStay", with({kUmlauts}), "e", "é", false},
        PairCase{"wholeWordsRefusesInsideNumber", with({kWords}), "12", "112", false},
        PairCase{"wholeWordsRefusesBeforeLetter", with({kWords}), "12", "12B", false},
        PairCase{"wholeWordsBetweenPunctuation", with({kWords}), "12", "Nr.12-A", true},
        PairCase{"wholeWordsLaterOccurrence", with({kWords}), "12", "112 12", true},
        PairCase{"wholeWordsUmlautIsALetter", with({kWords}), "M", "ÄM", false},
        PairCase{"wholeWordsNoBreakSpaceIsABoundary", with({kWords}), "12",
                 "a" + kNoBreakSpace + "12", true},
        PairCase{"wholeWordsCombiningMarkBelongsToWord", with({kWords}), "u",
                 "M" + kUDiaeresis + "ller " + kUDiaeresis, false},
        PairCase{"equalsWholeText", with({}, MatchMode::Equals), "12", "12", true},
        PairCase{"equalsRefusesLonger", with({}, MatchMode::Equals), "12", "123", false},
        PairCase{"startsAtZero", with({}, MatchMode::Starts), "12", "123", true},
        PairCase{"startsRefusesLater", with({}, MatchMode::Starts), "12", "012", false},
        PairCase{"endsAtEnd", with({}, MatchMode::Ends), "12", "A12", true},
        PairCase{"endsRefusesEarlier", with({}, MatchMode::Ends), "12", "A12B", false},
        PairCase{"endsLastOccurrenceCounts", with({}, MatchMode::Ends), "ab", "abab", true},
        PairCase{"equalsWithCaseAndSpace", with({kCase, kSpace}, MatchMode::Equals), " mü  x",
                 "MÜ X ", true},
        PairCase{"equalsWithUmlautsAndCase", with({kCase, kUmlauts}, MatchMode::Equals), "MÜLLER",
                 "mueller", true},
        PairCase{"startsWithWholeWords", with({kWords}, MatchMode::Starts), "Nr", "Nr. 5", true},
        PairCase{"startsWithWholeWordsRefused", with({kWords}, MatchMode::Starts), "Nr", "Nra",
                 false},
        PairCase{"endsWithWholeWords", with({kWords}, MatchMode::Ends), "12", "A-12", true},
        PairCase{"endsWithWholeWordsRefused", with({kWords}, MatchMode::Ends), "12", "A112", false},
        PairCase{"everythingTogether", with({kCase, kSpace, kUmlauts, kWords}), "  müller  gmbh",
                 "Firma MUELLER" + kNoBreakSpace + "GmbH, Köln", true},
        PairCase{"invalidBytesCompareAsThemselves", with({kCase, kSpace}), "A\xFF", "xa\xFF", true},
        PairCase{"invalidBytesDoNotMatchLetters", with({kCase}), "\xFF", "ÿ", false}),
    [](const testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

// A text and the exact bytes expected after normalising it under the options.
struct NormalCase {
    const char* name;
    MatchOptions options;
    std::string text;
    std::string normalized;
};

void PrintTo(const NormalCase& c, std::ostream* os) {
    *os << c.name;
}

class NormalizedForMatchTest : public testing::TestWithParam<NormalCase> {};

// Checks the form itself, which the pair tests cannot: a wrong form used on both sides would still
// match. The spelling of a written-out capital depends on its neighbours: "Über" gives "Ueber"
// before a small letter, "BÜ" gives "BUE" after a capital, and "Ü" alone gives "Ue". With
// ignoreCase as well, "ÄRGER" ends as "aerger".
TEST_P(NormalizedForMatchTest, GivesTheComparedForm) {
    const NormalCase& c = GetParam();
    EXPECT_EQ(normalizedForMatch(c.text, c.options), c.normalized);
}

// The German rules on top of the library's folding and composition.
INSTANTIATE_TEST_SUITE_P(
    GermanRules, NormalizedForMatchTest,
    testing::Values(
        NormalCase{"noTextOptionKeepsBytes", with({kWords}), "u\xCC\x88 A", "u\xCC\x88 A"},
        NormalCase{"lowerUmlauts", with({kUmlauts}), "äöüß", "aeoeuess"},
        NormalCase{"capitalBeforeLower", with({kUmlauts}), "Ärger Öl Über", "Aerger Oel Ueber"},
        NormalCase{"capitalInCapitals", with({kUmlauts}), "KÄSE ÖL", "KAESE OEL"},
        NormalCase{"capitalAloneAfterCapital", with({kUmlauts}), "BÜ", "BUE"},
        NormalCase{"capitalAlone", with({kUmlauts}), "Ü", "Ue"},
        NormalCase{"capitalSharpS", with({kUmlauts}), "STRAẞE", "STRASSE"},
        NormalCase{"foldedUmlauts", with({kCase, kUmlauts}), "ÄRGER", "aerger"},
        NormalCase{"foldedSharpS", with({kCase}), "ẞßSS", "ssssss"},
        NormalCase{"composed", with({kSpace}), "u\xCC\x88", "ü"},
        NormalCase{"spaces", with({kSpace}), " \t a \xC2\xA0\xE2\x80\x83 b\n", "a b"},
        NormalCase{"invalidBytesKept", with({kCase, kSpace, kUmlauts}), "\xC3\x84\xFF \xC3",
                   "ae\xFF \xC3"}),
    [](const testing::TestParamInfo<NormalCase>& info) { return std::string(info.param.name); });

// "Müller" is compared as "mueller" and found in "firma mueller", and "schmidt" in "schmidt & co",
// while "x" and "y" stay over. The dump has to show the cells as loaded, because the normalised
// texts serve the comparison alone.
TEST(MatchOptionsTest, OptionsDecideThePairsNotTheLayout) {
    const TableGrid table1 = loadedTable({{"Müller", "1"}, {"schmidt", "2"}, {"x", "3"}});
    const TableGrid table2 = loadedTable({{"Firma MUELLER"}, {"SCHMIDT & Co"}, {"y"}});
    ResultGrid result;
    TableGrid marks1, marks2;
    const MatchRunResult run = runMatch(shared(table1), "1", shared(table2), "1", result, marks1,
                                        marks2, defaultMemoryBudget(), with({kCase, kUmlauts}));
    // Cells are separated by "|" and each row ends with a line break. Rows of table 2 start at
    // column 0 in their rest section, hence "y||" in a result three columns wide.
    EXPECT_EQ(dumpGrid(result), "Übereinstimmungen||\n||\n"
                                "Müller|1|Firma MUELLER\n"
                                "schmidt|2|SCHMIDT & Co\n"
                                "||\nRest Tabelle 1||\n||\nx|3|\n"
                                "||\nRest Tabelle 2||\n||\ny||\n");
    EXPECT_EQ(run.counts.matches, 2);
    EXPECT_EQ(run.counts.rest1, 1);
    EXPECT_EQ(run.counts.rest2, 1);
}

} // namespace
} // namespace pairsheet
