/*
 * Tests the hints drawn from a finished match. matched() builds two one-column tables, runs the
 * match and hands on the result; hintOf() picks the hint of one kind and turns it and its result
 * rows into text. A key pairs with each target containing it, and the result lists the pairs
 * first, then the rows without a partner of table 1 and of table 2.
 */
#include "match/MatchHints.h"
#include "match/MatchRun.h"
#include "tests/support/GridDump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pairsheet {
namespace {

using test::dumpGrid;

// A loaded table of one key column: header row, then one row per key.
std::shared_ptr<const TableGrid> keyTable(const std::vector<std::string>& keys) {
    auto table = std::make_shared<TableGrid>();
    // One row more than there are keys, for the header; key r therefore goes to row r + 1.
    table->setRowCount(static_cast<int>(keys.size()) + 1);
    table->setCell(0, 0, "Spalte 1");
    for (std::size_t r = 0; r < keys.size(); ++r)
        table->setCell(0, static_cast<int>(r) + 1, keys[r]);
    table->setFixedRows(1);
    return table;
}

ResultGrid matched(const std::vector<std::string>& keys, const std::vector<std::string>& targets,
                   const MatchOptions& options = {}) {
    ResultGrid result;
    TableGrid marks1, marks2;
    // The marks are required by runMatch but not looked at here. The memory budget is the default,
    // named because the options come after it.
    runMatch(keyTable(keys), "1", keyTable(targets), "1", result, marks1, marks2,
             defaultMemoryBudget(), options);
    return result;
}

// The hint of a kind as "count: text", and the result rows it is about as their cells.
struct Shown {
    std::string line;
    std::string rows;
};

// Returns "none" where the result has no hint of this kind, so a test can compare that too.
Shown hintOf(const ResultGrid& result, MatchHint::Kind kind) {
    for (const MatchHint& hint : matchHints(result)) {
        if (hint.kind != kind)
            continue;
        Shown shown{std::to_string(hint.count) + ": " + hint.text, {}};
        for (const int row : hint.resultRows)
            shown.rows +=
                std::string(result.cell(0, row)) + "|" + std::string(result.cell(1, row)) + "\n";
        return shown;
    }
    return {"none", {}};
}

TEST(MatchHints, KeysPairingWithManyRowsAreNamedMostFirst) {
    // "a" is in 12 targets, a0 to a11, and "b" in 11, bb0 to bb10. "a1" is in just 3 (a1, a10,
    // a11), below the limit, and "c" in none.
    std::vector<std::string> targets;
    for (int i = 0; i < 12; ++i)
        targets.push_back("a" + std::to_string(i));
    for (int i = 0; i < 11; ++i)
        targets.push_back("bb" + std::to_string(i));
    const ResultGrid result = matched({"c", "b", "a", "a1", "a"}, targets);
    const Shown hint = hintOf(result, MatchHint::Kind::BroadKeys);
    // The count takes "a" twice, once per key row, while the text names it once. The rows are 11 +
    // 12 + 12 = 35, in the order of the keys, so "b" leads.
    EXPECT_EQ(hint.line, "3: 3 Schlüssel passen zu mehr als 10 Zeilen von Tabelle 2, am "
                         "häufigsten \"a\" (12), \"b\" (11)");
    EXPECT_EQ(std::count(hint.rows.begin(), hint.rows.end(), '\n'), 35);
    EXPECT_EQ(hint.rows.substr(0, 8), "b|bb0\nb|");
}

TEST(MatchHints, TargetsPairedByMoreThanOneKey) {
    // "xyz" contains all three keys and counts as one target with three result rows; the target
    // "x" is paired by one key and stays out.
    const ResultGrid result = matched({"x", "xy", "z"}, {"xyz", "x", "q"});
    const Shown hint = hintOf(result, MatchHint::Kind::SharedTargets);
    EXPECT_EQ(hint.line, "1: 1 Zeilen von Tabelle 2 passen zu mehreren Schlüsseln");
    EXPECT_EQ(hint.rows, "x|xyz\nxy|xyz\nz|xyz\n");
}

TEST(MatchHints, EmptyKeysOfTableOne) {
    const ResultGrid result = matched({"", "a", ""}, {"a"});
    const Shown hint = hintOf(result, MatchHint::Kind::EmptyKeys);
    EXPECT_EQ(hint.line, "2: 2 leere Schlüssel in Tabelle 1");
    EXPECT_EQ(hint.rows, "|\n|\n");
}

TEST(MatchHints, KeyCellsWithOuterSpacesInEitherTable) {
    // The no-break space stands in a literal of its own, since a "c" right behind \xA0 would be
    // read as another hex digit. The space inside "xa y" is not an outer one and does not count.
    const ResultGrid result = matched({"a ", "b",
                                       "\xC2\xA0"
                                       "c",
                                       "d"},
                                      {"xa y", " b", "e\t", "d"});
    const Shown hint = hintOf(result, MatchHint::Kind::OuterSpaces);
    EXPECT_EQ(hint.line, "4: 4 Schlüsselzellen mit Leerzeichen am Anfang oder Ende");
    EXPECT_EQ(hint.rows, "a |xa y\nb| b\n\xC2\xA0"
                         "c|\ne\t|\n");
}

// Keys without a partner that would pair once case and outer or doubled spaces are set aside,
// counted against the rest of table 2 only; none when the run already set both aside.
TEST(MatchHints, KeysThatWouldPairWithoutCaseOrSpaces) {
    // "Müller " needs both case and space set aside, "MEIER" case alone. "Kunz" has its partner
    // already and "weg" finds none either way.
    const ResultGrid result = matched({"Müller ", "MEIER", "Kunz", "weg"},
                                      {"herr müller", "Frau Meier", "Kunz", "nichts"});
    const Shown hint = hintOf(result, MatchHint::Kind::NearMisses);
    EXPECT_EQ(hint.line, "2: 2 Schlüssel ohne Treffer passen mit \"Leerzeichen ignorieren\" "
                         "oder \"Groß-/Kleinschreibung ignorieren\"");
    // The keys come first, then the targets they would pair with.
    EXPECT_EQ(hint.rows, "Müller |\nMEIER|\nherr müller|\nFrau Meier|\n");
    const ResultGrid relaxed = matched({"Müller ", "weg"}, {"herr müller", "nichts"},
                                       MatchOptions{.ignoreCase = true, .ignoreSpace = true});
    EXPECT_EQ(hintOf(relaxed, MatchHint::Kind::NearMisses).line, "none");
}

TEST(MatchHints, NumbersWrittenWithLeadingZerosOrDecimals) {
    const ResultGrid result =
        matched({"0042", "7,00", "12,5", "13", "x1"}, {"42", "7", "12.50", "13,1", "1"});
    const Shown hint = hintOf(result, MatchHint::Kind::NumberForms);
    EXPECT_EQ(hint.line, "3: 3 Schlüssel ohne Treffer sind Zahlen, die Tabelle 2 mit führenden "
                         "Nullen oder Nachkommastellen schreibt");
    EXPECT_EQ(hint.rows, "0042|\n7,00|\n12,5|\n42|\n7|\n12.50|\n");
}

TEST(MatchHints, PlainRunHasNoneAndAGridWithoutRunNone) {
    EXPECT_TRUE(matchHints(matched({"a", "b"}, {"xa", "b"})).empty());
    // A new ResultGrid holds no run and has to be accepted, giving an empty list.
    EXPECT_TRUE(matchHints(ResultGrid()).empty());
}

} // namespace
} // namespace pairsheet
