/*
 * Compares an index of keys and the targets that contain them with a plain search of every target
 * for every key. Most tests hand their texts to expectSamePairs, which builds the index over views
 * of those texts and checks both the list of each key and the total number of pairs. Fixed texts
 * cover nesting, empty texts, raw bytes and equal keys, and seeded random ones cover the rest. A
 * separate test lowers the limit on kept pairs. The parameterised cases at the end check
 * keyOccurrences instead, with its byte ranges written out as text.
 */
#include "match/SubstringPairs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pairsheet {
namespace {

using Texts = std::vector<std::string>;

// The views borrow the characters of the strings, so the vector must outlive them and must not be
// changed while they are in use.
std::vector<std::string_view> views(const Texts& texts) {
    return {texts.begin(), texts.end()};
}

// Each key's targets by std::string_view::find, as the index must find them.
std::vector<std::vector<std::int32_t>> naivePairs(const Texts& keys, const Texts& targets) {
    std::vector<std::vector<std::int32_t>> pairs(keys.size());
    // An empty key is skipped because find would report it at position 0 of every target, while
    // the index is to give it none. Targets are visited in ascending order, so each list is
    // ascending too.
    for (std::size_t k = 0; k < keys.size(); ++k)
        for (std::size_t t = 0; t < targets.size(); ++t)
            if (!keys[k].empty() && targets[t].find(keys[k]) != std::string::npos)
                pairs[k].push_back(static_cast<std::int32_t>(t));
    return pairs;
}

// Must return void, as ASSERT macros need it. A failed ASSERT leaves only this helper, and the
// calling test goes on.
void expectSamePairs(const Texts& keys, const Texts& targets) {
    const auto keyViews = views(keys);
    const auto targetViews = views(targets);
    const SubstringPairs pairs(keyViews, targetViews);
    const auto expected = naivePairs(keys, targets);
    // Checked first, since an index that went over its limit has no lists to compare.
    ASSERT_TRUE(pairs.complete());
    std::uint64_t count = 0;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const auto found = pairs.targetsOf(k);
        // Compares whole vectors, so a wrong order or a target listed twice fails as well as a
        // missing one.
        ASSERT_EQ(std::vector<std::int32_t>(found.begin(), found.end()), expected[k])
            << "key " << k;
        count += expected[k].size();
    }
    EXPECT_EQ(pairs.pairCount(), count);
}

// Keys that are suffixes and prefixes of each other: every position of the target ends many
// keys, and the report chains are long.
TEST(SubstringPairsTest, NestedRunsOfOneLetter) {
    Texts keys, targets;
    for (int n = 1; n <= 60; ++n)
        keys.push_back(std::string(static_cast<std::size_t>(n), 'a'));
    keys.push_back("ab");
    keys.push_back("ba");
    // The first target holds all sixty runs. The second holds the runs up to 45 letters, found in
    // its tail, and also "ab" and "ba". The last two targets hold no key, as "b" alone is not one.
    targets = {std::string(200, 'a'), std::string(30, 'a') + "b" + std::string(45, 'a'), "", "b"};
    expectSamePairs(keys, targets);
}

// "abc" is found in targets 0 and 2, "bcd" in 2 and 3, "c" in 0, 2 and 3. The empty key and
// "abcdefg", which is longer than each target, get empty lists.
TEST(SubstringPairsTest, KeysLongerThanTargetsAndEmptyTexts) {
    expectSamePairs({"abcdef", "", "abc", "bcd", "c", "abcdefg"}, {"abc", "", "abcdef", "xbcdx"});
}

// Bytes above 0x7F (UTF-8 lead and continuation bytes) and the zero byte are ordinary bytes.
TEST(SubstringPairsTest, HighAndZeroBytes) {
    // Matching is by byte, not by character: "\xA4" is the second byte of "ä" and is therefore
    // found in "Bär". Texts with a zero byte need an explicit length, or the string would end at
    // that byte.
    expectSamePairs({"ä", "\xA4", "€", std::string("\0a", 2), "\xFF", "\xFF\xFF"},
                    {"Bär", std::string("x\0a", 3), "\xE2\x82\xAC\xFF", "\xFF\xFF\xFF", "a"});
}

// Keys are told apart by their first sixteen bytes where they can be; these are not.
TEST(SubstringPairsTest, KeysAlikeInTheirFirstSixteenBytes) {
    // Exactly sixteen bytes, so the keys made from it differ only in what follows or in length. A
    // fifteen-byte key and the same key with a zero byte appended would look equal if short keys
    // were padded with zeros, so length has to count too.
    const std::string head = "0123456789abcdef";
    expectSamePairs({head + "x", head, head + "y", head + "x", head + std::string(1, '\0'),
                     head.substr(0, 15), head.substr(0, 15) + std::string(1, '\0'), head + "xy"},
                    {head + "xy", "-" + head + "y-", head.substr(0, 15) + std::string(2, '\0'),
                     head + std::string(1, '\0'), head});
}

TEST(SubstringPairsTest, EqualKeysShareTheirTargets) {
    const Texts keys = {"ab", "x", "ab", "ab"};
    const Texts targets = {"ab", "xab", "b"};
    const auto keyViews = views(keys);
    const auto targetViews = views(targets);
    const SubstringPairs pairs(keyViews, targetViews);
    // Three times "ab" in two targets makes six, and "x" in "xab" is the seventh.
    EXPECT_EQ(pairs.pairCount(), 7u);
    // Equal addresses show that equal keys refer to one stored list; comparing contents would not
    // tell it from a copy.
    EXPECT_EQ(pairs.targetsOf(0).data(), pairs.targetsOf(3).data());
    expectSamePairs(keys, targets);
}

// Random texts over alphabets of different sizes: two letters (deep, narrow automaton) and
// forty bytes (wide nodes, searched by halving) including high bytes.
TEST(SubstringPairsTest, EqualsFindOnRandomTexts) {
    // The fixed seed repeats the same texts on each run with the same standard library; the
    // distributions may differ between libraries.
    std::mt19937 random(7);
    const std::string narrow = "ab";
    std::string wide;
    // Gives the letters "a" to "t" and the bytes 0xD4 to 0xE7, twenty of each.
    for (int c = 0; c < 40; ++c)
        wide += static_cast<char>(c < 20 ? 'a' + c : 0xC0 + c);
    // Both ends of the length range are included, so empty keys and targets occur as well.
    auto text = [&](const std::string& alphabet, int maxLength) {
        std::string out(std::uniform_int_distribution<std::size_t>(
                            0, static_cast<std::size_t>(maxLength))(random),
                        ' ');
        for (char& c : out)
            c = alphabet[std::uniform_int_distribution<std::size_t>(0,
                                                                    alphabet.size() - 1)(random)];
        return out;
    };
    for (int round = 0; round < 300; ++round) {
        const std::string& alphabet = round % 2 ? narrow : wide;
        // With two letters and at most two bytes there are only seven different keys, counting the
        // empty one, so these rounds are full of duplicates.
        const int keyLength = round % 3 == 0 ? 2 : 8;
        Texts keys(static_cast<std::size_t>(1 + round % 150)),
            targets(static_cast<std::size_t>(1 + round % 70));
        for (auto& key : keys)
            key = text(alphabet, keyLength);
        for (auto& target : targets)
            target = text(alphabet, 40);
        SCOPED_TRACE("round " + std::to_string(round));
        expectSamePairs(keys, targets);
    }
}

TEST(SubstringPairsTest, PairsBeyondTheLimitAreCountedNotKept) {
    const Texts keys = {"a", "a", "b", "ab"};
    const Texts targets = {"ab", "a", "b", "bab"};
    const auto keyViews = views(keys);
    const auto targetViews = views(targets);
    // "a" twice x 3 targets, "b" x 3, "ab" x 2.
    const std::uint64_t total = 11;
    // Even at 10, one below the total, the first key has no targets: the lists are dropped, not
    // cut short, while the count stays exact.
    for (const std::uint64_t limit : {std::uint64_t{0}, std::uint64_t{1}, total - 1}) {
        const SubstringPairs pairs(keyViews, targetViews, limit);
        EXPECT_FALSE(pairs.complete()) << limit;
        EXPECT_EQ(pairs.pairCount(), total) << limit;
        EXPECT_TRUE(pairs.targetsOf(0).empty()) << limit;
    }
    // The limit is inclusive: exactly 11 pairs are still kept.
    const SubstringPairs pairs(keyViews, targetViews, total);
    EXPECT_TRUE(pairs.complete());
    EXPECT_EQ(pairs.pairCount(), total);
    EXPECT_EQ(pairs.targetsOf(3).size(), 2u);
}

// Where a key occurs in a target under each option, in bytes of the original target: "[b,e)"
// per occurrence. The pairing itself is checked above and in the run's tests; these are the
// places a result view marks.
struct OccurrenceCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique.
    const char* name;
    const char* key;
    const char* target;
    MatchOptions options;
    const char* places;
};

MatchOptions withMode(MatchMode mode) {
    MatchOptions options;
    options.mode = mode;
    return options;
}

// Joins the ranges with single spaces and gives an empty string for no occurrence, which is what
// the cases expect as "".
std::string placesOf(const std::vector<KeyOccurrence>& found) {
    std::string out;
    for (const KeyOccurrence& o : found)
        out += (out.empty() ? "" : " ") +
               ("[" + std::to_string(o.begin) + "," + std::to_string(o.end) + ")");
    return out;
}

class KeyOccurrencesTest : public ::testing::TestWithParam<OccurrenceCase> {};

TEST_P(KeyOccurrencesTest, MarksWhereTheMatchFindsTheKey) {
    const OccurrenceCase& c = GetParam();
    EXPECT_EQ(placesOf(keyOccurrences(c.key, c.target, c.options)), c.places);
}

INSTANTIATE_TEST_SUITE_P(
    EachOption, KeyOccurrencesTest,
    ::testing::Values(OccurrenceCase{"contains_every_place", "12", "A12B12", {}, "[1,3) [4,6)"},
                      OccurrenceCase{"contains_overlapping", "aa", "aaa", {}, "[0,2) [1,3)"},
                      OccurrenceCase{"case_kept", "a", "A", {}, ""},
                      OccurrenceCase{"empty_key", "", "abc", {}, ""},
                      OccurrenceCase{"starts", "ab", "abab", withMode(MatchMode::Starts), "[0,2)"},
                      OccurrenceCase{"ends", "ab", "abab", withMode(MatchMode::Ends), "[2,4)"},
                      OccurrenceCase{"equals", "ab", "ab", withMode(MatchMode::Equals), "[0,2)"},
                      OccurrenceCase{"equals_not_part", "ab", "abab", withMode(MatchMode::Equals),
                                     ""},
                      OccurrenceCase{"case_ignored_umlaut", "müller", "Herr MÜLLER",
                                     MatchOptions{.ignoreCase = true}, "[5,12)"},
                      OccurrenceCase{"case_ignored_sharp_s", "strasse", "STRAẞE 1",
                                     MatchOptions{.ignoreCase = true}, "[0,8)"},
                      OccurrenceCase{"spaces_ignored", "a b", "x  a \t b  ",
                                     MatchOptions{.ignoreSpace = true}, "[3,8)"},
                      OccurrenceCase{"no_break_space", "12", "\u00a012\u00a0",
                                     MatchOptions{.ignoreSpace = true}, "[2,4)"},
                      OccurrenceCase{"umlauts_written_out", "Mueller", "Frau Müller",
                                     MatchOptions{.umlauts = true}, "[5,12)"},
                      OccurrenceCase{"umlaut_key_in_plain_target", "Müller", "Mueller",
                                     MatchOptions{.umlauts = true}, "[0,7)"},
                      OccurrenceCase{"whole_words", "12", "12a 12 x12",
                                     MatchOptions{.wholeWords = true}, "[4,6)"},
                      OccurrenceCase{"composed_forms", "ü", "Mu\u0308ller",
                                     MatchOptions{.ignoreCase = true}, "[1,4)"}),
    [](const ::testing::TestParamInfo<OccurrenceCase>& info) { return info.param.name; });

} // namespace
} // namespace pairsheet
