#include "match/ResultSections.h"

namespace pairsheet {

ResultSections resultSectionsOf(const MatchCounts& counts, int columns1, int columns2) {
    // Each section: its title row and one empty row, then its rows; an empty row ends it.
    ResultSections sections;
    sections.pairs = {2, static_cast<int>(counts.matches), columns1 + columns2};
    sections.rest1 = {sections.pairs.firstRow + sections.pairs.rows + 3,
                      static_cast<int>(counts.rest1), columns1};
    sections.rest2 = {sections.rest1.firstRow + sections.rest1.rows + 3,
                      static_cast<int>(counts.rest2), columns2};
    return sections;
}

} // namespace pairsheet
