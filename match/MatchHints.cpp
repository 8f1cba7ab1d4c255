/*
 * Examines a finished match result and reports what may explain surprising pairs or leftovers.
 * matchHints() gathers the result, its section positions and its key columns in a Run, then hands
 * it to six checks that append to one list. A check works with positions in the lists of pairs and
 * rests, looks up the table rows behind them, and reports rows of the result grid, so a hint can
 * point at the lines it concerns. The checks do not depend on each other; their order is the order
 * of the hints.
 */
#include "match/MatchHints.h"

#include "match/MatchText.h"
#include "match/ResultSections.h"
#include "match/SubstringPairs.h"

#include <algorithm>
#include <unordered_set>

namespace pairsheet {

namespace {

// Blank, tab, line breaks and the no-break space U+00A0 at either end of a text.
bool hasOuterSpace(std::string_view text) {
    const auto isSpaceAt = [&](std::size_t pos) {
        const char ch = text[pos];
        return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
    };
    // Tested first, because both ends of the text are indexed next.
    if (text.empty())
        return false;
    if (isSpaceAt(0) || isSpaceAt(text.size() - 1))
        return true;
    return text.starts_with("\xC2\xA0") || text.ends_with("\xC2\xA0");
}

// A number written as digits with an optional decimal part ("0042", "42,50", "42.0"), as the
// digits that tell its value: no leading zeros, no trailing zeros after the separator, the
// separator as "."; empty for any other text.
std::string numberValue(std::string_view text) {
    // Splits at the first separator of either kind, so "1.234,5" leaves "234,5" as its fraction
    // and is refused for the comma in it.
    const std::size_t separator = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, separator);
    const std::string_view fraction =
        separator == text.npos ? std::string_view() : text.substr(separator + 1);
    const auto allDigits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(),
                           [](char ch) { return ch >= '0' && ch <= '9'; });
    };
    // A separator needs digits on both sides: ",5" and "42," are not numbers here.
    if (whole.empty() || !allDigits(whole) || !allDigits(fraction) ||
        (separator != text.npos && fraction.empty()))
        return {};
    // The last digit is kept even when it is a zero: in "000" no other digit is found, the minimum
    // is 2, and "0" remains. "0042" starts at 2 and gives "42".
    std::string value(whole.substr(std::min(whole.find_first_not_of('0'), whole.size() - 1)));
    // "42,50" keeps "5" and becomes "42.5"; "42,00" finds no such digit and stays "42", equal to a
    // plain "42".
    const std::size_t lastDigit = fraction.find_last_not_of('0');
    if (lastDigit != fraction.npos)
        value += "." + std::string(fraction.substr(0, lastDigit + 1));
    return value;
}

// Three kinds of row number meet here: a position in the pair or rest lists, a row of table 1 or
// 2, and a row of the result grid. key() and target() take table rows; pairRow(), rest1Row() and
// rest2Row() turn list positions into result rows by adding the section's first row. The texts are
// views into the tables, and result is a reference, so the result must outlive the run.
struct Run {
    const ResultGrid& result;
    ResultSections sections;
    int keyColumn1;
    int keyColumn2;

    std::string_view key(int row1) const { return result.table1()->cell(keyColumn1, row1); }
    std::string_view target(int row2) const { return result.table2()->cell(keyColumn2, row2); }
    int pairRow(std::size_t pair) const { return sections.pairs.firstRow + static_cast<int>(pair); }
    int rest1Row(std::size_t rest) const {
        return sections.rest1.firstRow + static_cast<int>(rest);
    }
    int rest2Row(std::size_t rest) const {
        return sections.rest2.firstRow + static_cast<int>(rest);
    }
};

// A count of 0 adds nothing, which lets the checks build their text without testing first.
void addHint(std::vector<MatchHint>& hints, MatchHint::Kind kind, std::int64_t count,
             std::string text, std::vector<int> rows) {
    if (count > 0)
        hints.push_back({kind, count, std::move(text), std::move(rows)});
}

// Pairs are in ascending table-1 row, so each key's pairs are one run of the list.
void broadKeys(const Run& run, std::vector<MatchHint>& hints) {
    struct Broad {
        int row1;
        std::int64_t pairs;
    };
    std::vector<Broad> broad;
    std::vector<int> rows;
    const auto pairs = run.result.pairs();
    // For pairs with row1 3, 3, 3, 5 the first round covers positions 0 to 2 and the second
    // position 3. The inner loop moves end by at least one, so the outer loop advances.
    for (std::size_t begin = 0; begin < pairs.size();) {
        std::size_t end = begin;
        while (end < pairs.size() && pairs[end].row1 == pairs[begin].row1)
            ++end;
        const auto count = static_cast<std::int64_t>(end - begin);
        // Exactly kBroadKeyPairs pairs are not yet too many.
        if (count > kBroadKeyPairs) {
            broad.push_back({pairs[begin].row1, count});
            for (std::size_t p = begin; p < end; ++p)
                rows.push_back(run.pairRow(p));
        }
        begin = end;
    }
    // The most frequent keys come first; stability leaves keys with equally many pairs in table
    // order.
    std::stable_sort(broad.begin(), broad.end(),
                     [](const Broad& a, const Broad& b) { return a.pairs > b.pairs; });
    // Equal keys pair alike: each text is named once.
    std::vector<std::string_view> named;
    std::string names;
    // The limit applies to distinct texts, while the reported count is of table rows: if two broad
    // rows both hold "A", they count as 2 but are named once.
    for (std::size_t i = 0; i < broad.size() && named.size() < kBroadKeysNamed; ++i) {
        const std::string_view key = run.key(broad[i].row1);
        if (std::find(named.begin(), named.end(), key) != named.end())
            continue;
        names += (named.empty() ? "\"" : ", \"") + std::string(key) + "\" (" +
                 std::to_string(broad[i].pairs) + ")";
        named.push_back(key);
    }
    addHint(hints, MatchHint::Kind::BroadKeys, static_cast<std::int64_t>(broad.size()),
            std::to_string(static_cast<std::int64_t>(broad.size())) +
                " Schlüssel passen zu mehr als " + std::to_string(kBroadKeyPairs) +
                " Zeilen von Tabelle 2, am häufigsten " + names,
            std::move(rows));
}

void sharedTargets(const Run& run, std::vector<MatchHint>& hints) {
    const auto pairs = run.result.pairs();
    // One counter for each row of table 2, indexed by the row number itself, so the pairs need not
    // be sorted by row2.
    std::vector<std::uint32_t> keysOfRow(static_cast<std::size_t>(run.result.table2()->rowCount()));
    for (const ResultGrid::Pair& pair : pairs)
        ++keysOfRow[static_cast<std::size_t>(pair.row2)];
    std::int64_t shared = 0;
    for (const std::uint32_t keys : keysOfRow)
        shared += keys > 1 ? 1 : 0;
    // A second pass is needed, since whether a pair's target is shared is known only after all
    // pairs were counted. A target in three pairs adds 1 to shared but three rows to the list.
    std::vector<int> rows;
    if (shared > 0)
        for (std::size_t p = 0; p < pairs.size(); ++p)
            if (keysOfRow[static_cast<std::size_t>(pairs[p].row2)] > 1)
                rows.push_back(run.pairRow(p));
    addHint(hints, MatchHint::Kind::SharedTargets, shared,
            std::to_string(shared) + " Zeilen von Tabelle 2 passen zu mehreren Schlüsseln",
            std::move(rows));
}

// An empty key never pairs, so every one stands in the rest of table 1.
void emptyKeys(const Run& run, std::vector<MatchHint>& hints) {
    // Collects result rows first and takes the count from them, so the two agree.
    std::vector<int> rows;
    const auto rest1 = run.result.rest1();
    for (std::size_t r = 0; r < rest1.size(); ++r)
        if (run.key(rest1[r]).empty())
            rows.push_back(run.rest1Row(r));
    const auto count = static_cast<std::int64_t>(rows.size());
    addHint(hints, MatchHint::Kind::EmptyKeys, count,
            std::to_string(count) + " leere Schlüssel in Tabelle 1", std::move(rows));
}

// Every key cell of both tables, wherever its row stands in the result: a pair row counts once
// for each of its two cells that has such spaces. Each cell is looked at once.
void outerSpaces(const Run& run, std::vector<MatchHint>& hints) {
    // Flags are indexed by table row so the loops below can look them up directly. Row 0 is
    // skipped and stays 0.
    const auto flagged = [](const TableGrid& table, int column) {
        std::vector<char> flags(static_cast<std::size_t>(table.rowCount()), 0);
        for (int row = 1; row < table.rowCount(); ++row)
            flags[static_cast<std::size_t>(row)] = hasOuterSpace(table.cell(column, row)) ? 1 : 0;
        return flags;
    };
    const std::vector<char> spaced1 = flagged(*run.result.table1(), run.keyColumn1);
    const std::vector<char> spaced2 = flagged(*run.result.table2(), run.keyColumn2);
    // Counts cells, not rows: a pair with outer spaces in both keys adds 2 here and a single row
    // below.
    const auto cells = static_cast<std::int64_t>(std::count(spaced1.begin(), spaced1.end(), 1) +
                                                 std::count(spaced2.begin(), spaced2.end(), 1));
    std::vector<int> rows;
    if (cells > 0) {
        const auto pairs = run.result.pairs();
        for (std::size_t p = 0; p < pairs.size(); ++p)
            if (spaced1[static_cast<std::size_t>(pairs[p].row1)] ||
                spaced2[static_cast<std::size_t>(pairs[p].row2)])
                rows.push_back(run.pairRow(p));
        const auto rest1 = run.result.rest1();
        for (std::size_t r = 0; r < rest1.size(); ++r)
            if (spaced1[static_cast<std::size_t>(rest1[r])])
                rows.push_back(run.rest1Row(r));
        const auto rest2 = run.result.rest2();
        for (std::size_t r = 0; r < rest2.size(); ++r)
            if (spaced2[static_cast<std::size_t>(rest2[r])])
                rows.push_back(run.rest2Row(r));
    }
    addHint(hints, MatchHint::Kind::OuterSpaces, cells,
            std::to_string(cells) + " Schlüsselzellen mit Leerzeichen am Anfang oder Ende",
            std::move(rows));
}

// The rest keys that pair with a rest row of table 2 once spaces and case are set aside, and
// the rest rows of table 2 they would pair with.
void nearMisses(const Run& run, std::vector<MatchHint>& hints) {
    // With both options already on, relaxing them would repeat the same comparison.
    const MatchOptions& used = run.result.keys().options;
    if (used.ignoreCase && used.ignoreSpace)
        return;
    // Starts from the options in use, so settings other than these two stay as they were in the
    // match.
    MatchOptions relaxed = used;
    relaxed.ignoreCase = true;
    relaxed.ignoreSpace = true;
    const auto rest1 = run.result.rest1();
    const auto rest2 = run.result.rest2();
    // These vectors own the normalized texts that the views below point into, so they must live,
    // unchanged, until the pairs have been read.
    std::vector<std::string> keyTexts, targetTexts;
    keyTexts.reserve(rest1.size());
    for (const std::int32_t row : rest1)
        keyTexts.push_back(normalizedForMatch(run.key(row), relaxed));
    targetTexts.reserve(rest2.size());
    for (const std::int32_t row : rest2)
        targetTexts.push_back(normalizedForMatch(run.target(row), relaxed));
    // Position k in keys is position k in rest1, and likewise for targets and rest2; the loops
    // below rely on this to find the result rows.
    const std::vector<std::string_view> keys(keyTexts.begin(), keyTexts.end());
    const std::vector<std::string_view> targets(targetTexts.begin(), targetTexts.end());
    const SubstringPairs pairs(keys, targets, 0, relaxed);
    std::vector<int> rows;
    std::int64_t count = 0;
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (pairs.keyMatched(k)) {
            // The count is of keys alone, though the row list also takes in the table 2 rows they
            // would pair with.
            ++count;
            rows.push_back(run.rest1Row(k));
        }
    for (std::size_t t = 0; t < targets.size(); ++t)
        if (pairs.targetMatched(t))
            rows.push_back(run.rest2Row(t));
    addHint(hints, MatchHint::Kind::NearMisses, count,
            std::to_string(count) +
                " Schlüssel ohne Treffer passen mit \"Leerzeichen ignorieren\" oder "
                "\"Groß-/Kleinschreibung ignorieren\"",
            std::move(rows));
}

// Rest keys that are numbers whose value a rest cell of table 2 writes otherwise: "42" beside
// "0042" or "42,00".
void numberForms(const Run& run, std::vector<MatchHint>& hints) {
    const auto rest1 = run.result.rest1();
    const auto rest2 = run.result.rest2();
    std::unordered_set<std::string> values2;
    // Kept for each rest row, with an empty text for no number, so the last loop need not parse
    // the cells again.
    std::vector<std::string> rowValues2(rest2.size());
    for (std::size_t r = 0; r < rest2.size(); ++r) {
        rowValues2[r] = numberValue(run.target(rest2[r]));
        if (!rowValues2[r].empty())
            values2.insert(rowValues2[r]);
    }
    if (values2.empty())
        return;
    std::unordered_set<std::string> matchedValues;
    std::vector<int> rows;
    std::int64_t count = 0;
    for (std::size_t r = 0; r < rest1.size(); ++r) {
        const std::string value = numberValue(run.key(rest1[r]));
        // Values are compared as normalized text, not as floating point, so long digit strings
        // stay exact.
        if (value.empty() || !values2.contains(value))
            continue;
        ++count;
        matchedValues.insert(value);
        rows.push_back(run.rest1Row(r));
    }
    // Runs after the keys, because only then is it known which values of table 2 were met by one.
    for (std::size_t r = 0; r < rest2.size(); ++r)
        if (!rowValues2[r].empty() && matchedValues.contains(rowValues2[r]))
            rows.push_back(run.rest2Row(r));
    addHint(hints, MatchHint::Kind::NumberForms, count,
            std::to_string(count) +
                " Schlüssel ohne Treffer sind Zahlen, die Tabelle 2 mit führenden Nullen oder "
                "Nachkommastellen schreibt",
            std::move(rows));
}

} // namespace

std::vector<MatchHint> matchHints(const ResultGrid& result) {
    std::vector<MatchHint> hints;
    // Without a first table or a key column there are no key cells to examine.
    if (!result.table1() || result.keys().column1 < 0)
        return hints;
    // The section positions follow from the three list sizes and the column counts, so they must
    // come from this same result.
    MatchCounts counts;
    counts.matches = static_cast<std::int64_t>(result.pairs().size());
    counts.rest1 = static_cast<std::int64_t>(result.rest1().size());
    counts.rest2 = static_cast<std::int64_t>(result.rest2().size());
    const Run run{
        result,
        resultSectionsOf(counts, result.table1()->columnCount(), result.table2()->columnCount()),
        result.keys().column1, result.keys().column2};
    broadKeys(run, hints);
    sharedTargets(run, hints);
    emptyKeys(run, hints);
    outerSpaces(run, hints);
    nearMisses(run, hints);
    numberForms(run, hints);
    return hints;
}

// Gives each kind a fixed identifier, apart from the German text of the hint. The switch has no
// default, so a compiler can warn when a new kind is not named; the empty text after it covers
// values outside the enumeration.
const char* hintName(MatchHint::Kind kind) {
    switch (kind) {
    case MatchHint::Kind::BroadKeys:
        return "broadKeys";
    case MatchHint::Kind::SharedTargets:
        return "sharedTargets";
    case MatchHint::Kind::EmptyKeys:
        return "emptyKeys";
    case MatchHint::Kind::OuterSpaces:
        return "outerSpaces";
    case MatchHint::Kind::NearMisses:
        return "nearMisses";
    case MatchHint::Kind::NumberForms:
        return "numberForms";
    }
    return "";
}

} // namespace pairsheet
