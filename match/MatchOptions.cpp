/*
 * Maps each match mode to a string literal, so the returned view stays valid.
 */
#include "match/MatchOptions.h"

namespace pairsheet {

std::string_view modeName(MatchMode mode) {
    switch (mode) {
    case MatchMode::Contains:
        return "contains";
    case MatchMode::Equals:
        return "equals";
    case MatchMode::Starts:
        return "starts";
    case MatchMode::Ends:
        return "ends";
    }
    // Reached only by a value that is no enumerator.
    return {};
}

} // namespace pairsheet
