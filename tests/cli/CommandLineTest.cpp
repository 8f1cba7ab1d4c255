/*
 * Exercises the command-line parser and the mapping from exceptions to failure codes inside the
 * test process, without starting the program. The parser tests hand argument lists to
 * parseCommandLine and look at the action, at resultToStandardOutput or at the UsageError thrown.
 * The failure test walks a table whose entries raise an exception, compares the code derived from
 * phase and exception with the expected one, and then looks that code up among the documented
 * ones. Through optionTable and failureCodeTable the help's own data serves as input, so help and
 * behaviour have to agree.
 */
#include "cli/CommandLine.h"
#include "automation/Cancellation.h"
#include "cli/FailureCode.h"
#include "cli/HelpText.h"
#include "match/ColumnNumber.h"
#include "match/HeaderRow.h"
#include "match/MatchRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace pairsheet {
namespace {

// A full set of operands: two pairs of file and column, then a result. Parsing is as far as these
// tests go, so the files are not created.
const std::vector<std::string> kOperands = {"a.xlsx", "1", "b.ods", "2", "c.xlsx"};

TEST(CommandLineTest, EveryOptionOfTheHelpIsOneTheCommandLineTakes) {
    for (const OptionHelp& option : optionTable()) {
        std::vector<std::string> args = {std::string(option.name)};
        // "ART" stands for a fixed choice of words, so the value has to be a real one: --mode gets
        // "equals" and another option of this kind gets "single", which suits --layout. A new
        // option with "ART" needs its own word here if it does not accept "single".
        if (option.value == "ART")
            args.push_back(option.name == "--mode" ? "equals" : "single");
        else if (!option.value.empty())
            args.push_back("Blatt");
        args.insert(args.end(), kOperands.begin(), kOperands.end());
        EXPECT_NO_THROW(parseCommandLine(args)) << option.name;
    }
}

TEST(CommandLineTest, HelpAndVersionAskForNothingElse) {
    EXPECT_EQ(parseCommandLine({"--help"}).action, CommandAction::Help);
    // The single operand "x" would be too few for a run, yet the request for help wins.
    EXPECT_EQ(parseCommandLine({"-h", "x"}).action, CommandAction::Help);
    EXPECT_EQ(parseCommandLine({"--json", "--version"}).action, CommandAction::Version);
    EXPECT_EQ(parseCommandLine(kOperands).action, CommandAction::Run);
    // After "--" they are operands like any other.
    EXPECT_THROW(parseCommandLine({"--", "--help"}), UsageError);
}

TEST(CommandLineTest, ADashAsResultIsStandardOutputAndADashElsewhereAnOperand) {
    EXPECT_TRUE(parseCommandLine({"a", "1", "b", "2", "-"}).resultToStandardOutput());
    // "./-" is the way to name a file that is really called "-".
    EXPECT_FALSE(parseCommandLine({"a", "1", "b", "2", "./-"}).resultToStandardOutput());
    EXPECT_FALSE(parseCommandLine({"a", "1", "b", "2"}).resultToStandardOutput());
}

TEST(CommandLineTest, AMistypedOptionFindsItsNearestAndAStrangerNone) {
    // An empty second text means that no option is suggested. "--ignore-cas" lacks one letter and
    // finds its option, while "--ignore" lacks the five characters of "-case" and finds none.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--ignore-cas", "--ignore-case"},
        {"--ignroe-case", "--ignore-case"},
        {"--whole-word", "--whole-words"},
        {"--hedaer", "--header"},
        {"--verison", "--version"},
        {"--hepl", "--help"},
        {"--quiet", ""},
        {"--ignore", ""},
    };
    for (const auto& [typed, nearest] : cases)
        EXPECT_EQ(nearestOption(typed), nearest) << typed;
}

// The exception is raised by a function instead of being stored, so that it is thrown with its own
// type.
struct CodeCase {
    const char* name;
    RunPhase phase;
    std::function<void()> raise;
    std::string code;
};

bool documented(std::string_view code) {
    const auto codes = failureCodeTable();
    return std::any_of(codes.begin(), codes.end(),
                       [code](const FailureCodeHelp& help) { return help.code == code; });
}

TEST(FailureCodeTest, EachFailureHasTheDocumentedCodeOfWhatItMeansToAScript) {
    using automation::AutomationError;
    // These errors share the kind kException, so only the message and the phase can tell them
    // apart. The message is captured by copy because the returned function outlives the argument.
    const auto refusal = [](const std::string& message) {
        return [message] { throw AutomationError(automation::kException, message); };
    };
    // The phase takes part in the choice: "ist zu groß" while saving is "save-refused", not
    // "too-large". A cancellation is recognised by its text even when it arrives as a plain
    // AutomationError during a save.
    const CodeCase cases[] = {
        {"a cancelled load", RunPhase::Load, [] { throw automation::OperationCancelled(); },
         "cancelled"},
        {"a cancelled save passed on as a plain error", RunPhase::Save,
         refusal(automation::OperationCancelled().what()), "cancelled"},
        {"a missing file", RunPhase::Load, refusal("Die Datei \"a.xlsx\" wurde nicht gefunden"),
         "file-not-found"},
        {"no right to read", RunPhase::Load,
         refusal("Die Datei \"a.xlsx\" kann nicht geöffnet werden. Keine Berechtigung."),
         "unreadable"},
        {"a server out of memory", RunPhase::Load,
         [] { throw AutomationError(automation::kServerOutOfMemory, "x"); }, "too-large"},
        {"a server out of time", RunPhase::Load,
         [] { throw AutomationError(automation::kServerTimedOut, "x"); }, "too-large"},
        {"a crashed server", RunPhase::Load,
         [] { throw AutomationError(automation::kServerDied, "x"); }, "damaged"},
        {"a server that cannot start", RunPhase::Load,
         [] { throw AutomationError(automation::kServerExecFailure, "x"); }, "failed"},
        {"a program out of memory", RunPhase::Load, [] { throw std::bad_alloc(); }, "too-large"},
        {"a sheet past the limits", RunPhase::Load,
         refusal("Die Datei \"a.xlsx\" enthält im Tabellenblatt \"T\" eine Zelle außerhalb von "
                 "1.048.576 Zeilen und 16.384 Spalten (Zeile 1048577, Spalte 1)."),
         "too-large"},
        {"a zip without a workbook", RunPhase::Load,
         refusal("Die Datei \"a.xlsx\" ist keine Excel-Arbeitsmappe."), "not-a-table"},
        {"a folder", RunPhase::Load, refusal("\"a\" ist ein Ordner und keine Arbeitsmappe"),
         "not-a-table"},
        {"a damaged package", RunPhase::Load,
         refusal("Die Datei \"a.xlsx\" ist kein gültiges Arbeitsmappenpaket."), "damaged"},
        {"a column name no column has", RunPhase::Match,
         [] { throw ColumnNameError("Tabelle 1 hat keine Spalte \"Nr\""); }, "column-not-found"},
        {"a column that is no number", RunPhase::Match,
         [] { throw ConversionError("'x' ist kein gültiger Integerwert"); }, "column-not-found"},
        {"too many pairs", RunPhase::Match, [] { throw MatchTooLargeError(1u << 31); },
         "too-large"},
        {"an unexpected match failure", RunPhase::Match, [] { throw std::runtime_error("x"); },
         "failed"},
        {"a save refused", RunPhase::Save, refusal("Die Datei \"c.xlsx\" ist schreibgeschützt."),
         "save-refused"},
        {"a result too large for its format", RunPhase::Save,
         refusal("Die Datei \"c.xls\" ist zu groß"), "save-refused"},
    };
    for (const CodeCase& c : cases) {
        try {
            c.raise();
            ADD_FAILURE() << c.name << " raised nothing";
        } catch (const std::exception& error) {
            // Catching by reference keeps the dynamic type; a copy would be cut down to
            // std::exception.
            EXPECT_EQ(failureCode(c.phase, error), c.code) << c.name;
            // A code that scripts can receive must also be in the help's table.
            EXPECT_TRUE(documented(c.code)) << c.code;
        }
    }
}

} // namespace
} // namespace pairsheet
