#pragma once

#include "match/MatchRun.h"

namespace pairsheet {

// Where one section of a finished run's result lies in the result grid: its data rows from
// firstRow (rows from 0), its title two rows above them, and the columns its rows fill.
struct ResultSection {
    int firstRow = 0;
    int rows = 0;
    int columns = 0;
    int titleRow() const { return firstRow - 2; }
};

// The three sections of a result: the pairs (table-1 columns, then table-2 columns), the rows left
// over in table 1 and those left over in table 2, laid out as runMatch lays them out.
struct ResultSections {
    ResultSection pairs;
    ResultSection rest1;
    ResultSection rest2;
};

// The sections of a run with these counts over tables of columns1 and columns2 columns.
ResultSections resultSectionsOf(const MatchCounts& counts, int columns1, int columns2);

} // namespace pairsheet
