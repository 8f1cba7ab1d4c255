// pairsheet-match: the window's load, match and save without a window, for scripts and jobs.
#include "automation/Dispatch.h"
#include "automation/RemoteServer.h"
#include "automation/VariantText.h"
#include "cli/CommandLine.h"
#include "cli/FailureCode.h"
#include "cli/HelpText.h"
#include "cli/PhaseProgress.h"
#include "cli/RunReport.h"
#include "cli/StandardOutputResult.h"
#include "cli/TableInput.h"
#include "exchange/LoadTable.h"
#include "exchange/ResultSheets.h"
#include "exchange/SaveSheets.h"
#include "exchange/SaveWorkbook.h"
#include "match/ColumnNumber.h"
#include "match/HeaderRow.h"
#include "match/MatchRun.h"
#include "messages/UserMessages.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// 1 stands for a run that failed or output that could not be written, 2 for missing or wrong
// arguments.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The folder of this executable, where pairsheet-server is installed beside it.
std::filesystem::path programDirectory(const char* argv0) {
    // The link leads to the real executable even when the program was started through PATH or a
    // symbolic link; argv0 serves only when it cannot be read.
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return self.parent_path();
    return std::filesystem::absolute(argv0).parent_path();
}

// Where the status line or the JSON report goes: standard output, unless that carries the result.
std::FILE* reportStream(const pairsheet::CommandLine& line) {
    return line.resultToStandardOutput() ? stderr : stdout;
}

// A failed run: the message on standard error, and with --json the failure's code and message
// as JSON where the report would have gone.
int fail(const pairsheet::CommandLine& line, std::string_view code, std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    if (line.json) {
        std::FILE* const report = reportStream(line);
        std::fprintf(report, "%s\n", pairsheet::failureJson(code, message).c_str());
        std::fflush(report);
    }
    return kExitFailure;
}

// Prints text to the stream and reports whether it got there.
int printed(std::FILE* stream, const std::string& text) {
    std::fputs(text.c_str(), stream);
    // Flushing here brings out a write error, such as a full disk, while the exit status can still
    // tell of it.
    return std::fflush(stream) == 0 && !std::ferror(stream) ? 0 : kExitFailure;
}

int run(const pairsheet::CommandLine& line, const char* argv0, pairsheet::RunPhase& phase) {
    using namespace pairsheet;
    const std::vector<std::string>& args = line.operands;
    // Declared first, so it is destroyed after everything below that uses automation.
    automation::AutomationRuntime runtime;
    // Only loading uses these names. The report and the summary take args as typed, so standard
    // input appears there as "-".
    const std::string file1 = tableFileName(args[0]);
    const std::string file2 = tableFileName(args[2]);
    registerSpreadsheetServer(programDirectory(argv0), handedTableInputs({file1, file2}));
    // Ctrl+C or a closed terminal in the middle of a save leaves no unfinished file behind.
    automation::endServersOnTerminationSignals();

    // Taken before the loads, so the summary carries the time the run began, not the time of the
    // save.
    const std::time_t now = std::time(nullptr);
    std::tm startedAt{};
    localtime_r(&now, &startedAt);
    const LoadOptions loadOptions{line.errorValues};
    RunDetails details;
    details.locale = automation::LocaleSettings::environmentLocale();
    // A language other than "de" is reported as "en". The literals outlive the temporary settings,
    // which matters because details.language is only a view.
    details.language = automation::LocaleSettings::fromEnvironment().language == "de" ? "de" : "en";
    TableGrid table1;
    TableGrid table2;
    phase = RunPhase::Load;
    {
        // The inner block ends this line and its thread before the next phase starts its own.
        PhaseProgress progress(stderr, "Tabelle 1 wird geladen");
        table1 = loadTable(file1, line.sheet1, loadOptions, nullptr, &details.sheetName1);
    }
    {
        PhaseProgress progress(stderr, "Tabelle 2 wird geladen");
        table2 = loadTable(file2, line.sheet2, loadOptions, nullptr, &details.sheetName2);
    }

    phase = RunPhase::Match;
    std::vector<std::string> headers1;
    std::vector<std::string> headers2;
    std::string column1 = args[1];
    std::string column2 = args[3];
    // Has to happen before table1 is moved into its const grid below. Without a header row,
    // headers1 stays empty and the column text stays as typed.
    if (line.header1) {
        headers1 = takeHeaderRow(table1);
        column1 = columnTextOf(column1, headers1, 1);
    }
    if (line.header2) {
        headers2 = takeHeaderRow(table2);
        column2 = columnTextOf(column2, headers2, 2);
    }

    // Without a result file only the counts are needed: no pair is kept.
    const bool savesResult = args.size() == 5;
    // From here on the tables are reached through shared1 and shared2; table1 and table2 have been
    // moved from.
    const auto shared1 = std::make_shared<const TableGrid>(std::move(table1));
    const auto shared2 = std::make_shared<const TableGrid>(std::move(table2));
    MatchRunResult run;
    ResultGrid result;
    {
        PhaseProgress progress(stderr, "Abgleich läuft");
        if (savesResult) {
            // runMatch takes these two grids, but nothing here reads them, so they go with this
            // block.
            TableGrid marks1;
            TableGrid marks2;
            run = runMatch(shared1, column1, shared2, column2, result, marks1, marks2,
                           defaultMemoryBudget(), line.options);
        } else {
            run = countMatches(*shared1, column1, *shared2, column2, line.options);
        }
    }
    if (run.outcome != MatchOutcome::Done)
        return fail(line, "column-not-found", kColumnNotSelected);

    // Parsed from the texts the match used rather than from args, since columnTextOf may have
    // replaced what was typed.
    details.column1 = parseIntegerText(column1);
    details.column2 = parseIntegerText(column2);
    if (savesResult) {
        // Set before the temporary folder is made, so that a failure to make it is also classed
        // under the save.
        phase = RunPhase::Save;
        result.labelSections(headers1, headers2);
        // Filled only when the result goes to standard output, so other runs make no folder. It
        // lives to the end of this block, past copyTo, and is destroyed on a failure too.
        std::optional<StandardOutputResult> standardOutput;
        if (line.resultToStandardOutput())
            standardOutput.emplace();
        const std::string fileName = standardOutput ? standardOutput->fileName() : args[4];
        PhaseProgress progress(stderr, "Ergebnis wird gespeichert");
        // The sheets layout heads its columns with the header texts, or with columnNames when the
        // table had no header row. Any other layout saves the result grid alone.
        const bool saved =
            line.layout == ResultLayout::Sheets
                ? SaveSheetsToWorkbook(
                      resultSheets(
                          result, run.counts, line.header1 ? headers1 : columnNames(*shared1),
                          line.header2 ? headers2 : columnNames(*shared2),
                          summaryRows({run.counts,
                                       {args[0], details.sheetName1, details.column1, line.header1},
                                       {args[2], details.sheetName2, details.column2, line.header2},
                                       line.options,
                                       startedAt})),
                      fileName)
                : SaveGridToWorkbook(result, std::string(kApplicationTitle), fileName);
        // A save that returns false has thrown nothing, so its failure code is given here;
        // exceptions get theirs in main.
        if (!saved)
            return fail(line, "save-refused", errorBoxText("Das Ergebnis wurde nicht gespeichert"));
        // Comes only after a successful save, so a failed one sends no part of a result to
        // standard output.
        if (standardOutput)
            standardOutput->copyTo(STDOUT_FILENO);
    }
    const std::string status =
        line.json ? runReportJson(line, run.counts, details) : resultStatusText(run.counts);
    // A status that cannot be written makes the exit status 1, even though the result has already
    // been saved.
    return printed(reportStream(line), status + "\n");
}

// Whether the arguments ask for JSON, read before they are known to be right.
bool asksForJson(const std::vector<std::string>& args) {
    // Stops at "--", so a "--json" after it does not count. Without "--", end is the end of the
    // arguments and all of them are searched.
    const auto end = std::find(args.begin(), args.end(), "--");
    return std::find(args.begin(), end, "--json") != end;
}

} // namespace

int main(int argc, char** argv) {
    using namespace pairsheet;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(shortUsage().c_str(), stderr);
        return kExitUsage;
    }
    CommandLine line;
    try {
        line = parseCommandLine(args);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "%s\n%s\n", error.what(), kHelpHint);
        // Parsing threw before line was assigned, so its json flag says nothing yet. The raw
        // arguments decide instead, and the JSON goes to standard output.
        if (asksForJson(args))
            std::printf("%s\n", failureJson("usage", error.what()).c_str());
        return kExitUsage;
    }
    switch (line.action) {
    case CommandAction::Help:
        return printed(stdout, helpText());
    case CommandAction::Version:
        return printed(stdout, std::string("pairsheet-match ") + PAIRSHEET_VERSION + "\n");
    case CommandAction::Run:
        break;
    }
    // Kept outside the try block and passed by reference, so the handlers can still see how far
    // run came.
    RunPhase phase = RunPhase::Load;
    // The order of the handlers matters: OutputClosed and std::bad_alloc both derive from
    // std::exception, whose handler would catch them if it stood first.
    try {
        return run(line, argv[0], phase);
    } catch (const OutputClosed&) {
        // Its temporary folder is gone by now; end as any writer to a closed pipe ends.
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
        // Reached only when SIGPIPE is blocked, as its default action otherwise ends the process
        // at the raise.
        return kExitFailure;
    } catch (const std::bad_alloc& error) {
        return fail(line, failureCode(phase, error),
                    errorBoxText("Nicht genügend Arbeitsspeicher"));
    } catch (const std::exception& error) {
        return fail(line, failureCode(phase, error), errorBoxText(error.what()));
    }
}
