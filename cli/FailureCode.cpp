#include "cli/FailureCode.h"

#include "automation/Cancellation.h"
#include "match/ColumnNumber.h"
#include "match/HeaderRow.h"
#include "match/MatchRun.h"
#include "match/SubstringPairs.h"

#include <new>
#include <string>

namespace pairsheet {

namespace {

bool says(const std::exception& error, std::string_view words) {
    return std::string_view(error.what()).find(words) != std::string_view::npos;
}

// The servers' messages are the only account of a load's refusal that crosses the pipe; the
// readers word their refusals with the few phrases below, and whatever else a reader refuses is
// a file it found damaged.
std::string_view loadFailureCode(const std::exception& error) {
    if (const auto* automation = dynamic_cast<const automation::AutomationError*>(&error)) {
        switch (automation->code()) {
        case automation::kException:
            break;
        case automation::kServerOutOfMemory:
        case automation::kServerTimedOut:
            return "too-large";
        case automation::kServerDied:
            return "damaged";
        default:
            return "failed";
        }
    }
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return "too-large";
    if (says(error, "\" wurde nicht gefunden"))
        return "file-not-found";
    if (says(error, "\" kann nicht geöffnet werden"))
        return "unreadable";
    if (says(error, "\" ist kennwortgeschützt"))
        return "password-protected";
    if (says(error, "\" hat kein Tabellenblatt"))
        return "sheet-not-found";
    if (says(error, "\" ist zu groß") || says(error, " größer als ") ||
        says(error, " eine Zelle außerhalb von "))
        return "too-large";
    if (says(error, "\" ist keine ") || says(error, "\" ist ein Ordner"))
        return "not-a-table";
    return "damaged";
}

} // namespace

std::string_view failureCode(RunPhase phase, const std::exception& error) {
    // A cancelled call's error may have been passed on in an error of the plain kind.
    if (dynamic_cast<const automation::OperationCancelled*>(&error) ||
        std::string_view(error.what()) == automation::OperationCancelled().what())
        return "cancelled";
    switch (phase) {
    case RunPhase::Load:
        return loadFailureCode(error);
    case RunPhase::Match:
        if (dynamic_cast<const MatchTooLargeError*>(&error) ||
            dynamic_cast<const IndexTooLargeError*>(&error) ||
            dynamic_cast<const std::bad_alloc*>(&error))
            return "too-large";
        if (dynamic_cast<const ColumnNameError*>(&error) ||
            dynamic_cast<const ConversionError*>(&error))
            return "column-not-found";
        return "failed";
    case RunPhase::Save:
        return "save-refused";
    }
    return "failed";
}

} // namespace pairsheet
