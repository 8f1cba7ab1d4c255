#pragma once

#include "exchange/SaveSheets.h"
#include "grid/GridCells.h"
#include "grid/TableGrid.h"
#include "match/MatchRun.h"

#include <ctime>
#include <string>
#include <vector>

namespace pairsheet {

// The names of the sheets of --layout sheets, in their order.
inline constexpr const char* kMatchesSheet = "Übereinstimmungen";
inline constexpr const char* kRest1Sheet = "Rest Tabelle 1";
inline constexpr const char* kRest2Sheet = "Rest Tabelle 2";
inline constexpr const char* kSummarySheet = "Zusammenfassung";

// One table of a run as the summary sheet names it.
struct SummaryTable {
    std::string file;      // as the user gave it
    std::string sheetName; // the worksheet loaded
    int column = 0;        // the column number the run accepted
    bool header = false;   // its first sheet row was its header
};

// What a run was: its tables, its options, its counts and when it ran, for the summary sheet.
struct RunFacts {
    MatchCounts counts;
    SummaryTable table1;
    SummaryTable table2;
    MatchOptions options;
    std::tm startedAt{};
};

// The texts of a loaded table's fixed row ("Spalte 1", ...), one per column: the header texts of
// a table without a header row of its own.
std::vector<std::string> columnNames(const TableGrid& table);

// The rows of the summary sheet: a header row ("Angabe", "Wert"), the three counts, each table's
// file, the name of its sheet, its column and whether its first row was a header, the options,
// and the date and time of the run as the German locale writes them.
std::vector<std::vector<std::string>> summaryRows(const RunFacts& run);

// The result of a finished run as the sheets of pairsheet-match --layout sheets:
// "Übereinstimmungen" (the header texts of table 1 then of table 2 above the pairs), "Rest Tabelle
// 1" and "Rest Tabelle 2" (each table's header texts above its rows left over) and
// "Zusammenfassung" (summary). The sheets read their rows from result, which must outlive them
// unchanged.
std::vector<HeaderedSheet> resultSheets(const GridCells& result, const MatchCounts& counts,
                                        const std::vector<std::string>& headers1,
                                        const std::vector<std::string>& headers2,
                                        std::vector<std::vector<std::string>> summary);

} // namespace pairsheet
