#pragma once

#include "grid/TableGrid.h"
#include "match/MatchOptions.h"
#include "match/ResultGrid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pairsheet {

// The three counts of a run, for the result status text.
struct MatchCounts {
    std::int64_t matches = 0, rest1 = 0, rest2 = 0;
};

enum class MatchOutcome { Done, Column1Refused, Column2Refused };

struct MatchRunResult {
    MatchOutcome outcome;
    MatchCounts counts;
};

// A match whose result would not fit in memory. The message names the number of pairs and asks
// for a column with more selective values. Thrown before any grid is changed.
class MatchTooLargeError : public std::runtime_error {
public:
    explicit MatchTooLargeError(std::uint64_t pairs);
};

// A wide safety margin below the machine's physical memory: a quarter of it.
std::uint64_t defaultMemoryBudget();

// Called now and then while a run works, with how far it has come: done of total steps (a step
// is a table-2 row read or a table-1 row whose result rows are made). It may throw to stop the
// run; the exception passes on and every grid is left as it was.
using MatchCheckpoint = std::function<void(std::uint64_t done, std::uint64_t total)>;

// One "Starten" run on plain grids, the window's controls left to the caller.
//
// The column texts are checked first, table 1 completely before table 2: an empty text or a
// number outside 1..column count refuses the run (Column1Refused / Column2Refused), a text that
// is no integer throws ConversionError. Either way the result is left with its title rows only
// (ResultGrid::keepTitleRowsOnly) and the marks are untouched.
//
// Otherwise both mark grids are cleared, so marks from an earlier run keep no row out of its
// "Rest" section, and the result becomes the run's ResultGrid, referring to the two tables: one
// pair per (table-1 row i, table-2 row j) whose table-1 key cell occurs in the table-2 cell as a
// byte substring (data rows from 1, empty keys never match), ascending i, then ascending j; the
// unmatched table-1 rows; the unmatched table-2 rows. Matched rows get kMatchedMark in their
// mark grid. The options decide which cells pair, compared in their normalizedForMatch form
// (MatchText.h); the result holds the original texts, and the key columns and options as its
// keys().
//
// Throws MatchTooLargeError, with every grid unchanged, when the result would need more than
// memoryBudgetBytes or more rows than a grid holds, and IndexTooLargeError (SubstringPairs.h)
// when the chosen column of table 1 holds 4 GiB of text or more. What checkpoint throws passes
// on with every grid unchanged.
MatchRunResult runMatch(std::shared_ptr<const TableGrid> table1, std::string_view column1Text,
                        std::shared_ptr<const TableGrid> table2, std::string_view column2Text,
                        ResultGrid& result, TableGrid& marks1, TableGrid& marks2,
                        std::uint64_t memoryBudgetBytes = defaultMemoryBudget(),
                        const MatchOptions& options = {}, const MatchCheckpoint& checkpoint = {});

// The outcome and counts runMatch would give on these tables and columns, without keeping a
// single pair, so any number of pairs is counted. Throws as runMatch does, except
// MatchTooLargeError.
MatchRunResult countMatches(const TableGrid& table1, std::string_view column1Text,
                            const TableGrid& table2, std::string_view column2Text,
                            const MatchOptions& options = {});

// "3 Übereinstimmungen, 1 Zeilen Rest in Tabelle 1, 2 Zeilen Rest in Tabelle 2"
std::string resultStatusText(const MatchCounts& counts);

} // namespace pairsheet
