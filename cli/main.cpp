// pairsheet-match: the window's load, match and save without a window, for scripts and jobs.
#include "automation/Dispatch.h"
#include "automation/RemoteServer.h"
#include "cli/CommandLine.h"
#include "cli/PhaseProgress.h"
#include "cli/ResultSheets.h"
#include "cli/RunReport.h"
#include "cli/TableInput.h"
#include "exchange/LoadTable.h"
#include "exchange/SaveSheets.h"
#include "exchange/SaveWorkbook.h"
#include "match/ColumnNumber.h"
#include "match/HeaderRow.h"
#include "match/MatchRun.h"
#include "messages/UserMessages.h"

#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "Aufruf: pairsheet-match TABELLE1 SPALTE1 TABELLE2 SPALTE2 [ERGEBNIS]\n"
    "        pairsheet-match [OPTIONEN] TABELLE1 SPALTE1 TABELLE2 SPALTE2 [ERGEBNIS]\n"
    "\n"
    "Gleicht zwei Tabellen ab wie \"Starten\" im Fenster: jede Datenzeile von TABELLE1 wird mit\n"
    "jeder Datenzeile von TABELLE2 gepaart, deren Zelle in SPALTE2 die Zelle in SPALTE1 enthält.\n"
    "Die Spalten werden ab 1 gezählt. Ausgegeben werden die drei Anzahlen; mit ERGEBNIS wird\n"
    "das Ergebnis als Arbeitsmappe gespeichert (Format nach der Endung: .xls, .xlsx, .ods, .csv).\n"
    "Gelesen werden die Tabellen nach ihrem Inhalt, nicht nach der Endung: Excel (.xls, .xlsx,\n"
    ".xlsm), OpenDocument (.ods, .fods), XML-Kalkulationstabelle 2003 (.xml), HTML-Tabelle\n"
    "(.html, .htm, auch als .xls exportiert) und CSV.\n"
    "Eine der beiden Tabellen darf \"-\" sein: sie wird dann von der Standardeingabe gelesen\n"
    "(das Format wird wie bei Dateien am Inhalt erkannt).\n"
    "Ohne Optionen wird Byte für Byte verglichen, mit Groß- und Kleinschreibung.\n"
    "Die Optionen bestimmen nur, welche Zeilen sich paaren; das Ergebnis enthält die Texte\n"
    "unverändert.\n"
    "\n"
    "  --ignore-case    Groß- und Kleinschreibung egal (Unicode, auch Ä/ä, ß/SS)\n"
    "                   Beispiel: \"märz\" paart mit \"MÄRZ 2026\"\n"
    "  --ignore-space   Leerraum am Anfang und Ende egal, Folgen von Leerraum (auch Tab und\n"
    "                   geschütztes Leerzeichen) gelten als ein Leerzeichen\n"
    "                   Beispiel: \" A  12 \" paart mit \"Los A 12\"\n"
    "  --umlauts        ä=ae, ö=oe, ü=ue, ß=ss (auch groß)\n"
    "                   Beispiel: \"Müller\" paart mit \"Mueller GmbH\"\n"
    "  --whole-words    nur ganze Wörter: vor und nach dem Wert kein Buchstabe und keine Ziffer\n"
    "                   Beispiel: \"12\" paart mit \"Nr. 12\", nicht mehr mit \"112\"\n"
    "  --mode ART       contains (enthält, Vorgabe), equals (gleich), starts (beginnt mit),\n"
    "                   ends (endet mit)\n"
    "                   Beispiel: --mode starts: \"12\" paart mit \"123\", nicht mit \"012\"\n"
    "  --header         die erste Zeile beider Tabellen ist ihre Kopfzeile: sie wird nicht\n"
    "                   abgeglichen, ihre Texte stehen im Ergebnis in den Zeilen der\n"
    "                   Abschnittstitel neben dem Titel (der Text der ersten Spalte nicht, dort\n"
    "                   steht der Titel), und SPALTE1 und SPALTE2 dürfen auch Spaltennamen sein\n"
    "                   Beispiel: --header kunden.xlsx Kundennummer buchungen.ods Text\n"
    "  --header1, --header2  dasselbe nur für Tabelle 1 oder Tabelle 2\n"
    "                   Beispiel: --header2 ids.csv 1 buchungen.ods Verwendungszweck\n"
    "  --sheet1 BLATT   lädt aus TABELLE1 das Tabellenblatt BLATT statt des ersten: seinen\n"
    "                   Namen oder seine Nummer ab 1 in der Reihenfolge der Reiter (Diagramm-\n"
    "                   und Dialogblätter zählen nicht). Ein Blatt, das so heißt, geht der\n"
    "                   Nummer vor (erst genau so geschrieben, dann in anderer Groß-/"
    "Kleinschreibung);\n"
    "                   ein unbekanntes Blatt ist ein Fehler, der die Blätter der Datei aufzählt\n"
    "                   Beispiel: --sheet1 Kunden kunden.xlsx 2 buchungen.ods 4\n"
    "  --sheet2 BLATT   dasselbe für TABELLE2\n"
    "                   Beispiel: --sheet2 3 kunden.xlsx 2 buchungen.ods 4 (das dritte Blatt)\n"
    "  --error-values   Zellen mit Fehlerwerten werden als deren Namen geladen (#DIV/0!, #NV,\n"
    "                   #WERT!, #BEZUG!, #NAME?, #ZAHL!, #NULL!), statt dass das Laden abbricht\n"
    "                   Beispiel: --error-values kunden.xlsx 2 buchungen.ods 4\n"
    "  --json           statt der Statuszeile ein JSON-Objekt auf der Standardausgabe: die drei\n"
    "                   Anzahlen, Dateien, Spalten und Optionen (Fehler bleiben deutsch auf "
    "stderr)\n"
    "                   Beispiel: {\"matches\":3,\"rest1\":2,\"rest2\":1,...}\n"
    "  --layout ART     single (Vorgabe): das Ergebnis in einem Blatt wie im Fenster;\n"
    "                   sheets: je ein Blatt \"Übereinstimmungen\", \"Rest Tabelle 1\", \"Rest "
    "Tabelle 2\"\n"
    "                   und \"Zusammenfassung\" (Anzahlen, Dateien, Spalten, Optionen, "
    "Zeitpunkt),\n"
    "                   jedes mit fixierter Kopfzeile und Filter (.xls ohne Filter; nicht .csv)\n"
    "                   Beispiel: --layout sheets kunden.xlsx 2 buchungen.ods 4 Ergebnis.xlsx\n"
    "  --version        zeigt die Version\n"
    "\n"
    "Bei --ignore-case, --ignore-space und --umlauts werden die Texte in Unicode-NFC verglichen,\n"
    "so dass ein zerlegtes \"u\" mit Trema gleich \"ü\" ist. Optionen lassen sich kombinieren:\n"
    "  pairsheet-match --ignore-case --umlauts kunden.xlsx 2 buchungen.ods 4 Ergebnis.xlsx\n";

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

// The texts of a loaded table's header row ("Spalte 1", ...), one per column.
std::vector<std::string> columnNames(const pairsheet::TableGrid& table) {
    std::vector<std::string> names;
    for (int c = 0; c < table.columnCount(); ++c)
        names.emplace_back(table.cell(c, 0));
    return names;
}

int run(const pairsheet::CommandLine& line, const char* argv0) {
    using namespace pairsheet;
    const std::vector<std::string>& args = line.operands;
    automation::AutomationRuntime runtime;
    const std::string file1 = tableFileName(args[0]);
    const std::string file2 = tableFileName(args[2]);
    registerSpreadsheetServer(programDirectory(argv0), handedTableInputs({file1, file2}));
    // Ctrl+C or a closed terminal in the middle of a save leaves no unfinished file behind.
    automation::endServersOnTerminationSignals();

    const std::time_t now = std::time(nullptr);
    std::tm startedAt{};
    localtime_r(&now, &startedAt);
    const LoadOptions loadOptions{line.errorValues};
    TableGrid table1;
    TableGrid table2;
    {
        PhaseProgress progress(stderr, "Tabelle 1 wird geladen");
        table1 = loadTable(file1, line.sheet1, loadOptions);
    }
    {
        PhaseProgress progress(stderr, "Tabelle 2 wird geladen");
        table2 = loadTable(file2, line.sheet2, loadOptions);
    }

    std::vector<std::string> headers1;
    std::vector<std::string> headers2;
    std::string column1 = args[1];
    std::string column2 = args[3];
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
    const auto shared1 = std::make_shared<const TableGrid>(std::move(table1));
    const auto shared2 = std::make_shared<const TableGrid>(std::move(table2));
    MatchRunResult run;
    ResultGrid result;
    {
        PhaseProgress progress(stderr, "Abgleich läuft");
        if (savesResult) {
            TableGrid marks1;
            TableGrid marks2;
            run = runMatch(shared1, column1, shared2, column2, result, marks1, marks2,
                           defaultMemoryBudget(), line.options);
        } else {
            run = countMatches(*shared1, column1, *shared2, column2, line.options);
        }
    }
    if (run.outcome != MatchOutcome::Done)
        return fail(kColumnNotSelected);

    const int columnNumber1 = parseIntegerText(column1);
    const int columnNumber2 = parseIntegerText(column2);
    if (savesResult) {
        result.labelSections(headers1, headers2);
        PhaseProgress progress(stderr, "Ergebnis wird gespeichert");
        const bool saved =
            line.layout == ResultLayout::Sheets
                ? SaveSheetsToWorkbook(
                      resultSheets(
                          result, run.counts, line.header1 ? headers1 : columnNames(*shared1),
                          line.header2 ? headers2 : columnNames(*shared2),
                          summaryRows({line, run.counts, columnNumber1, columnNumber2, startedAt})),
                      args[4])
                : SaveGridToWorkbook(result, std::string(kApplicationTitle), args[4]);
        if (!saved)
            return fail(errorBoxText("Das Ergebnis wurde nicht gespeichert"));
    }
    const std::string status = line.json
                                   ? runReportJson(line, run.counts, columnNumber1, columnNumber2)
                                   : resultStatusText(run.counts);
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
    if (asksForHelp) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    pairsheet::CommandLine line;
    try {
        line = pairsheet::parseCommandLine(args);
    } catch (const pairsheet::UsageError& error) {
        std::fprintf(stderr, "%s\n%s\n", kUsage, error.what());
        return kExitUsage;
    }
    try {
        return run(line, argv[0]);
    } catch (const std::bad_alloc&) {
        return fail(pairsheet::errorBoxText("Nicht genügend Arbeitsspeicher"));
    } catch (const std::exception& error) {
        return fail(pairsheet::errorBoxText(error.what()));
    }
}
