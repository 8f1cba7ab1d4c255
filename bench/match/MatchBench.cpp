// The match on generated tables, indexed and naive.
//
// "realistic": table 1 holds invoice ids like "INV-0042137" in column 1 beside a name and an
// amount; table 2 holds free booking texts of 40 to 120 characters in column 2, half of them
// naming one id of table 1. "hard": two-letter keys over the alphabet abcd, so 16 distinct keys
// repeated over all rows, against targets of one to four letters over abcdefgh; each key occurs
// in about 2 % of the targets, so 10k x 10k gives 2.3 million pairs and 100k x 100k 230 million,
// which runMatch refuses as too large.
//
// Pair finding alone (SubstringPairs, or the double loop with std::string_view::find) and the
// whole runMatch including making the result. The double loop on 100k x 100k would take
// minutes; naiveSample measures 1,000 keys against all targets, to scale by 100.
//
// wholeRunWithOptions: the whole run under match options, to compare with the plain run: 1
// --ignore-case, 2 --ignore-case --ignore-space --umlauts, 3 those and --whole-words, 4 those
// and --mode equals.
#include "match/MatchRun.h"
#include "match/SubstringPairs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using pairsheet::TableGrid;

// The values double as the first benchmark argument, shown as "hard" 0 or 1, and go into the
// random seed.
enum Kind { Realistic, Hard };

// One generated pair of grids with its key and target columns. The vectors hold views, not texts,
// so the grids must not be changed once they are filled.
struct Tables {
    TableGrid table1;
    TableGrid table2;
    std::vector<std::string_view> keys;
    std::vector<std::string_view> targets;
};

// Counted from 1, as runMatch is given them in text form; cell and setCell count from 0, hence the
// "- 1" in makeTables.
constexpr int kKeyColumn1 = 1;
constexpr int kKeyColumn2 = 2;

// Fills row 0, so the column count and at least one row must be set before the call.
void addHeader(TableGrid& grid) {
    for (int c = 0; c < grid.columnCount(); ++c)
        grid.setCell(c, 0, "Spalte " + std::to_string(c + 1));
}

// Joins random words with spaces until the text has at least `length` bytes; the last word may run
// past it. Umlauts take more than one byte in UTF-8, so characters can be fewer. A null id gives a
// text of plain words.
std::string bookingText(std::mt19937& random, const std::string* id) {
    static const char* const kWords[] = {
        "Rechnung", "Zahlung",    "Kunde",       "Lieferung",   "offen",      "erhalten",
        "Mahnung",  "für",        "vom",         "Betrag",      "Gutschrift", "Bestellung",
        "Konto",    "überwiesen", "Skonto",      "Teilzahlung", "März",       "Verwendungszweck",
        "Nr.",      "Auftrag",    "Lastschrift", "und",         "GmbH",       "Köln",
        "Straße",   "zurück",     "Storno",      "Porto",       "netto"};
    const std::size_t length = std::uniform_int_distribution<std::size_t>(40, 120)(random);
    // The earliest place for the id, which goes in at a word boundary from there on. The length is
    // at least 40, so the subtraction can't wrap.
    const std::size_t idAt = std::uniform_int_distribution<std::size_t>(0, length - 12)(random);
    std::string text;
    while (text.size() < length) {
        if (!text.empty())
            text += ' ';
        // The find keeps the id from being added a second time once the text has passed idAt.
        if (id && text.size() >= idAt && text.find(*id) == std::string::npos)
            text += *id;
        else
            text += kWords[std::uniform_int_distribution<std::size_t>(0, std::size(kWords) -
                                                                             1)(random)];
    }
    return text;
}

// Both lengths are inclusive, so 2 and 2 always give two letters. The alphabet must not be empty,
// or size() - 1 would wrap.
std::string randomWord(std::mt19937& random, std::string_view alphabet, std::size_t minLength,
                       std::size_t maxLength) {
    std::string word(std::uniform_int_distribution<std::size_t>(minLength, maxLength)(random), ' ');
    for (char& c : word)
        c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    return word;
}

Tables makeTables(Kind kind, int rows) {
    // A fixed seed per kind and size, such as 20000 and 20001 for 10,000 rows, makes runs
    // comparable. Adding, removing or reordering a draw changes all the data after it.
    std::mt19937 random(static_cast<unsigned>(rows) * 2 + kind);
    Tables t;
    t.table1.setColumnCount(3);
    // One row more than the data, for the header in row 0.
    t.table1.setRowCount(rows + 1);
    t.table2.setColumnCount(3);
    t.table2.setRowCount(rows + 1);
    addHeader(t.table1);
    addHeader(t.table2);
    std::vector<std::string> ids;
    for (int r = 1; r <= rows; ++r) {
        std::string key;
        if (kind == Realistic) {
            // "INV-", seven digits and the final zero take 12 bytes. The remainder keeps the
            // number to seven digits: 42137 becomes "INV-0042137". Two rows may draw the same id.
            char id[16];
            std::snprintf(id, sizeof id, "INV-%07d", static_cast<int>(random() % 10'000'000));
            key = id;
        } else {
            key = randomWord(random, "abcd", 2, 2);
        }
        ids.push_back(key);
        t.table1.setCell(0, r, key);
        t.table1.setCell(1, r, "Kunde " + std::to_string(random() % 5000));
        t.table1.setCell(2, r, std::to_string(random() % 100000) + ",00");
    }
    for (int r = 1; r <= rows; ++r) {
        // Odd draws, about half, pick an id from table 1. The draw is made for Hard too, though
        // only bookingText uses the id.
        const std::string* id = random() % 2 ? &ids[random() % ids.size()] : nullptr;
        t.table2.setCell(0, r,
                         "2026-0" + std::to_string(1 + random() % 9) + "-1" +
                             std::to_string(random() % 10));
        t.table2.setCell(1, r,
                         kind == Realistic ? bookingText(random, id)
                                           : randomWord(random, "abcdefgh", 1, 4));
        t.table2.setCell(2, r, std::to_string(random() % 100000) + ",00");
    }
    // The views are taken in a pass of their own, after the last setCell, so no later write can
    // invalidate them. Row 0 is left out: index 0 is the first data row.
    for (int r = 1; r <= rows; ++r) {
        t.keys.push_back(t.table1.cell(kKeyColumn1 - 1, r));
        t.targets.push_back(t.table2.cell(kKeyColumn2 - 1, r));
    }
    return t;
}

// Builds a pair of tables on first use and keeps it for the whole process, as the library may call
// a benchmark function several times. References stay valid because std::map doesn't move its
// elements when others are added.
const Tables& tables(Kind kind, int rows) {
    static std::map<std::pair<Kind, int>, Tables> cache;
    auto it = cache.find({kind, rows});
    if (it == cache.end())
        it = cache.emplace(std::pair{kind, rows}, makeTables(kind, rows)).first;
    return it->second;
}

// The tables are fetched before the loop, so making them isn't timed; building the index and
// destroying it are.
void findPairs(benchmark::State& state) {
    const Tables& t = tables(static_cast<Kind>(state.range(0)), static_cast<int>(state.range(1)));
    std::uint64_t pairs = 0;
    for (auto _ : state) {
        const pairsheet::SubstringPairs found(t.keys, t.targets);
        pairs = found.pairCount();
        benchmark::DoNotOptimize(found.targetsOf(0).data());
    }
    state.counters["pairs"] = static_cast<double>(pairs);
}

// Tries the first `keys` keys against all targets; `keys` must not exceed the number of keys in
// the tables. The pairs are stored rather than just counted, so the cost of collecting them is
// part of the time.
std::uint64_t naivePairs(const Tables& t, std::size_t keys) {
    std::vector<std::pair<int, int>> pairs;
    for (std::size_t k = 0; k < keys; ++k)
        for (std::size_t j = 0; j < t.targets.size(); ++j)
            if (!t.keys[k].empty() && t.targets[j].find(t.keys[k]) != std::string_view::npos)
                pairs.emplace_back(static_cast<int>(k), static_cast<int>(j));
    return pairs.size();
}

void naiveFindPairs(benchmark::State& state) {
    const Tables& t = tables(static_cast<Kind>(state.range(0)), static_cast<int>(state.range(1)));
    std::uint64_t pairs = 0;
    for (auto _ : state)
        pairs = naivePairs(t, t.keys.size());
    state.counters["pairs"] = static_cast<double>(pairs);
}

// 1,000 keys against every target; times 100 for 100k x 100k.
void naiveSample(benchmark::State& state) {
    const Tables& t = tables(static_cast<Kind>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(naivePairs(t, 1000));
}

// The sets build on each other: 3 turns on ignoreCase, ignoreSpace, umlauts and wholeWords, and 4
// adds the Equals mode. 0 leaves the defaults, for the plain run.
pairsheet::MatchOptions optionSet(std::int64_t set) {
    pairsheet::MatchOptions options;
    options.ignoreCase = set >= 1;
    options.ignoreSpace = options.umlauts = set >= 2;
    options.wholeWords = set >= 3;
    if (set >= 4)
        options.mode = pairsheet::MatchMode::Equals;
    return options;
}

void wholeRun(benchmark::State& state) {
    const Tables& t = tables(static_cast<Kind>(state.range(0)), static_cast<int>(state.range(1)));
    const pairsheet::MatchOptions options = optionSet(state.range(2));
    // runMatch takes shared grids, so the cached ones are copied once, before the timed loop.
    const auto table1 = std::make_shared<const TableGrid>(t.table1);
    const auto table2 = std::make_shared<const TableGrid>(t.table2);
    pairsheet::MatchCounts counts;
    std::size_t resultBytes = 0;
    for (auto _ : state) {
        // Timing is paused while the result and marks are made. It is paused again before the
        // inner block closes, so that destroying them isn't counted either, and resumed afterwards
        // because the loop expects a running clock.
        state.PauseTiming();
        {
            pairsheet::ResultGrid result;
            TableGrid marks1, marks2;
            state.ResumeTiming();
            try {
                counts = pairsheet::runMatch(table1, std::to_string(kKeyColumn1), table2,
                                             std::to_string(kKeyColumn2), result, marks1, marks2,
                                             pairsheet::defaultMemoryBudget(), options)
                             .counts;
                resultBytes = result.memoryBytes();
            } catch (const pairsheet::MatchTooLargeError& error) {
                // A refused match doesn't stop the benchmark: the time up to the throw counts, the
                // message becomes the label, and result_MB stays 0.
                state.SetLabel(error.what());
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["pairs"] = static_cast<double>(counts.matches);
    state.counters["result_MB"] = static_cast<double>(resultBytes) / 1e6;
}

// A 1,000,000 x 20 result: each of 1,000,000 ten-column table-1 rows matches exactly one of
// 1,000,000 ten-column table-2 rows. Short texts, as in most sheets.
void fillMillionRows(benchmark::State& state) {
    TableGrid table1, table2;
    for (TableGrid* grid : {&table1, &table2}) {
        grid->setColumnCount(10);
        grid->setRowCount(1'000'001);
        addHeader(*grid);
    }
    for (int r = 1; r <= 1'000'000; ++r) {
        // Adding 10,000,000 gives all numbers eight digits, from K10000001 to K11000000. With
        // equal lengths no key can lie inside another, which keeps the match one to one.
        const std::string key = "K" + std::to_string(10'000'000 + r);
        table1.setCell(0, r, key);
        // The "#" on both sides makes the key a true substring of its target rather than equal to
        // it.
        table2.setCell(0, r, "#" + key + "#");
        for (int c = 1; c < 10; ++c) {
            // The remainders make the texts repeat down the rows. For r = 992 and c = 3 they are
            // "Wert 18" and "3,50".
            table1.setCell(c, r, "Wert " + std::to_string(r % 977 + c));
            table2.setCell(c, r, std::to_string(r % 991 * c) + ",50");
        }
    }
    // Moved, not copied as in wholeRun, since the local grids aren't needed again.
    const auto shared1 = std::make_shared<const TableGrid>(std::move(table1));
    const auto shared2 = std::make_shared<const TableGrid>(std::move(table2));
    double bytesPerRow = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            pairsheet::ResultGrid result;
            TableGrid marks1, marks2;
            state.ResumeTiming();
            const auto run =
                pairsheet::runMatch(shared1, "1", shared2, "1", result, marks1, marks2);
            state.PauseTiming();
            benchmark::DoNotOptimize(run.counts.matches);
            // Read before the block ends, while the result still exists, but with the clock
            // paused.
            bytesPerRow = static_cast<double>(result.memoryBytes()) / result.rowCount();
        }
        state.ResumeTiming();
    }
    state.counters["result_bytes_per_row"] = bytesPerRow;
}

// Adds the arguments in the order the benchmarks read them: kind as range(0), rows as range(1).
// `large` adds the 100,000-row case, which is left out for the double loop.
void sizes(benchmark::internal::Benchmark* b, bool large) {
    for (const int kind : {Realistic, Hard}) {
        b->Args({kind, 10'000});
        if (large)
            b->Args({kind, 100'000});
    }
    b->ArgNames({"hard", "rows"})->Unit(benchmark::kMillisecond);
}

// Apply passes only the benchmark, so a lambda supplies the second argument of sizes.
BENCHMARK(findPairs)->Apply([](auto* b) { sizes(b, true); });
BENCHMARK(wholeRun)
    ->Args({Realistic, 10'000, 0})
    ->Args({Realistic, 100'000, 0})
    ->Args({Hard, 10'000, 0})
    ->Args({Hard, 100'000, 0})
    ->ArgNames({"hard", "rows", "options"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// The two products add up to eight runs. Hard stays at 10,000 rows here, because its 100,000-row
// match is refused for its size.
BENCHMARK(wholeRun)
    ->Name("wholeRunWithOptions")
    ->ArgsProduct({{Realistic}, {100'000}, {1, 2, 3, 4}})
    ->ArgsProduct({{Hard}, {10'000}, {1, 2, 3, 4}})
    ->ArgNames({"hard", "rows", "options"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// One iteration, as a single pass over 10,000 x 10,000 already makes 100 million searches.
BENCHMARK(naiveFindPairs)->Apply([](auto* b) { sizes(b, false); }) -> Iterations(1);
BENCHMARK(naiveSample)
    ->Args({Realistic, 100'000})
    ->ArgNames({"hard", "rows"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(fillMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
