// pairsheet-match: the window's load, match and save without a window, for scripts and jobs.
#include "Dispatch.h"
#include "LoadTable.h"
#include "MatchRun.h"
#include "PhaseProgress.h"
#include "SaveWorkbook.h"
#include "UserMessages.h"

#include <cstdio>
#include <exception>
#include <new>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "Aufruf: pairsheet-match TABELLE1 SPALTE1 TABELLE2 SPALTE2 [ERGEBNIS]\n"
    "\n"
    "Gleicht zwei Tabellen ab wie \"Starten\" im Fenster: jede Datenzeile von TABELLE1 wird mit\n"
    "jeder Datenzeile von TABELLE2 gepaart, deren Zelle in SPALTE2 die Zelle in SPALTE1 enth\xC3\xA4lt.\n"
    "Die Spalten werden ab 1 gez\xC3\xA4hlt. Ausgegeben werden die drei Anzahlen; mit ERGEBNIS wird\n"
    "das Ergebnis als Arbeitsmappe gespeichert (Format nach der Endung: .xls, .xlsx, .ods, .csv).\n"
    "\n"
    "  --version  zeigt die Version\n";

// The folder of this executable, where pairsheet-server is installed beside it.
std::filesystem::path programDirectory(const char* argv0) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return self.parent_path();
    return std::filesystem::absolute(argv0).parent_path();
}

int fail(std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    return kExitFailure;
}

int run(const std::vector<std::string>& args, const char* argv0) {
    using namespace pairsheet;
    automation::AutomationRuntime runtime;
    registerSpreadsheetServer(programDirectory(argv0));

    TableGrid table1;
    TableGrid table2;
    {
        PhaseProgress progress(stderr, "Tabelle 1 wird geladen");
        table1 = loadTable(args[0]);
    }
    {
        PhaseProgress progress(stderr, "Tabelle 2 wird geladen");
        table2 = loadTable(args[2]);
    }

    TableGrid result;
    TableGrid marks1;
    TableGrid marks2;
    MatchRunResult run;
    {
        PhaseProgress progress(stderr, "Abgleich l\xC3\xA4uft");
        run = runMatch(table1, args[1], table2, args[3], result, marks1, marks2);
    }
    if (run.outcome != MatchOutcome::Done)
        return fail(kColumnNotSelected);

    if (args.size() == 5) {
        PhaseProgress progress(stderr, "Ergebnis wird gespeichert");
        if (!SaveGridToWorkbook(result, std::string(kApplicationTitle), args[4]))
            return fail(errorBoxText("Das Ergebnis wurde nicht gespeichert"));
    }
    const std::string status = resultStatusText(run.counts);
    std::printf("%s\n", status.c_str());
    return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("pairsheet-match %s\n", PAIRSHEET_VERSION);
        return 0;
    }
    const bool asksForHelp = !args.empty() && (args[0] == "--help" || args[0] == "-h");
    if (asksForHelp || args.size() < 4 || args.size() > 5) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    try {
        return run(args, argv[0]);
    } catch (const std::bad_alloc&) {
        return fail(pairsheet::errorBoxText("Nicht gen\xC3\xBCgend Arbeitsspeicher"));
    } catch (const std::exception& error) {
        return fail(pairsheet::errorBoxText(error.what()));
    }
}
