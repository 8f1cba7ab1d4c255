/*
 * Keeps the options and the failure codes in two constant tables and builds the help text from
 * them, so that the list shown and the list handed out by the accessors are the same. appendOption
 * lays out one entry of either table in two columns, and helpText puts the entries between
 * paragraphs of fixed text. nearestOption searches the option table for the name closest to a
 * mistyped one, measured by distance. The tables are not tied to the parser or to failureCode,
 * which spell the names themselves.
 */
#include "cli/HelpText.h"

#include <algorithm>
#include <array>
#include <vector>

namespace pairsheet {

namespace {

// The order here is the order in the help, and it also settles ties in nearestOption. An empty
// second field means that the option takes no value. Texts hold "\n" between their lines but none
// at the end and no indentation, as appendOption adds both. An option also needs its branch in
// parseCommandLine, or the help would offer what the parser refuses.
constexpr std::array kOptions = {
    OptionHelp{"--ignore-case", "",
               "Groß- und Kleinschreibung egal (Unicode, auch Ä/ä, ß/SS)\n"
               "Beispiel: \"märz\" paart mit \"MÄRZ 2026\""},
    OptionHelp{"--ignore-space", "",
               "Leerraum am Anfang und Ende egal, Folgen von Leerraum (auch Tab und\n"
               "geschütztes Leerzeichen) gelten als ein Leerzeichen\n"
               "Beispiel: \" A  12 \" paart mit \"Los A 12\""},
    OptionHelp{"--umlauts", "",
               "ä=ae, ö=oe, ü=ue, ß=ss (auch groß)\n"
               "Beispiel: \"Müller\" paart mit \"Mueller GmbH\""},
    OptionHelp{"--whole-words", "",
               "nur ganze Wörter: vor und nach dem Wert kein Buchstabe und keine Ziffer\n"
               "Beispiel: \"12\" paart mit \"Nr. 12\", nicht mehr mit \"112\""},
    OptionHelp{"--mode", "ART",
               "contains (enthält, Vorgabe), equals (gleich), starts (beginnt mit),\n"
               "ends (endet mit)\n"
               "Beispiel: --mode starts: \"12\" paart mit \"123\", nicht mit \"012\""},
    OptionHelp{"--header", "",
               "die erste Zeile beider Tabellen ist ihre Kopfzeile: sie wird nicht\n"
               "abgeglichen, ihre Texte stehen im Ergebnis in den Zeilen der\n"
               "Abschnittstitel neben dem Titel (der Text der ersten Spalte nicht, dort\n"
               "steht der Titel), und SPALTE1 und SPALTE2 dürfen auch Spaltennamen sein\n"
               "Beispiel: --header kunden.xlsx Kundennummer buchungen.ods Text"},
    OptionHelp{"--header1", "",
               "dasselbe nur für Tabelle 1\n"
               "Beispiel: --header1 kunden.xlsx Kundennummer buchungen.ods 4"},
    OptionHelp{"--header2", "",
               "dasselbe nur für Tabelle 2\n"
               "Beispiel: --header2 ids.csv 1 buchungen.ods Verwendungszweck"},
    OptionHelp{"--sheet1", "BLATT",
               "lädt aus TABELLE1 das Tabellenblatt BLATT statt des ersten: seinen\n"
               "Namen oder seine Nummer ab 1 in der Reihenfolge der Reiter (Diagramm-\n"
               "und Dialogblätter zählen nicht). Ein Blatt, das so heißt, geht der\n"
               "Nummer vor (erst genau so geschrieben, dann in anderer Groß- und\n"
               "Kleinschreibung); ein unbekanntes Blatt ist ein Fehler, der die Blätter\n"
               "der Datei aufzählt\n"
               "Beispiel: --sheet1 Kunden kunden.xlsx 2 buchungen.ods 4"},
    OptionHelp{"--sheet2", "BLATT",
               "dasselbe für TABELLE2\n"
               "Beispiel: --sheet2 3 kunden.xlsx 2 buchungen.ods 4 (das dritte Blatt)"},
    OptionHelp{"--error-values", "",
               "Zellen mit Fehlerwerten werden als deren Namen geladen (#DIV/0!, #NV,\n"
               "#WERT!, #BEZUG!, #NAME?, #ZAHL!, #NULL!), statt dass das Laden abbricht\n"
               "Beispiel: --error-values kunden.xlsx 2 buchungen.ods 4"},
    OptionHelp{"--json", "",
               "statt der Statuszeile ein JSON-Objekt auf der Standardausgabe: die drei\n"
               "Anzahlen, Dateien, Blätter, Spalten, Optionen und das Gebietsschema der\n"
               "Zelltexte; ein Fehler als {\"error\": {\"code\": ..., \"message\": ...}}\n"
               "mit einem der Fehlercodes unten (die deutsche Meldung steht weiter auf\n"
               "der Standardfehlerausgabe)\n"
               "Beispiel: {\"matches\":3,\"rest1\":2,\"rest2\":1,...}"},
    OptionHelp{"--layout", "ART",
               "single (Vorgabe): das Ergebnis in einem Blatt wie im Fenster;\n"
               "sheets: je ein Blatt \"Übereinstimmungen\", \"Rest Tabelle 1\",\n"
               "\"Rest Tabelle 2\" und \"Zusammenfassung\" (Anzahlen, Dateien, Blätter,\n"
               "Spalten, Optionen, Zeitpunkt), jedes mit fixierter Kopfzeile und Filter\n"
               "(.xls ohne Filter; nicht .csv und nicht -)\n"
               "Beispiel: --layout sheets kunden.xlsx 2 buchungen.ods 4 Ergebnis.xlsx"},
    OptionHelp{"--help", "", "zeigt diese Hilfe (auch -h)"},
    OptionHelp{"--version", "", "zeigt die Version"},
};

// The codes must match the strings failureCode returns letter for letter, since nothing compares
// the two. "usage" is the one entry that failureCode does not return: it stands for arguments
// refused before a run has a phase.
constexpr std::array kFailureCodes = {
    FailureCodeHelp{"file-not-found", "eine Tabelle wurde nicht gefunden"},
    FailureCodeHelp{"not-a-table", "eine Datei ist keine Tabelle (Excel, OpenDocument oder CSV)"},
    FailureCodeHelp{"damaged", "eine Datei ist beschädigt"},
    FailureCodeHelp{"password-protected", "eine Datei ist kennwortgeschützt"},
    FailureCodeHelp{"too-large", "eine Tabelle oder das Ergebnis ist zu groß"},
    FailureCodeHelp{"unreadable", "eine Datei konnte nicht gelesen werden (etwa keine Rechte)"},
    FailureCodeHelp{"sheet-not-found", "das Tabellenblatt von --sheet1/--sheet2 fehlt"},
    FailureCodeHelp{"column-not-found", "eine Spalte ist nicht wählbar oder heißt anders"},
    FailureCodeHelp{"save-refused", "das Ergebnis wurde nicht gespeichert"},
    FailureCodeHelp{"cancelled", "der Lauf wurde abgebrochen"},
    FailureCodeHelp{"usage", "die Argumente sind falsch (Status 2)"},
    FailureCodeHelp{"failed", "ein anderer Fehler"},
};

// Ends with a newline, so that whatever helpText or shortUsage appends starts on a line of its
// own.
constexpr const char* kCall = "Aufruf: pairsheet-match [OPTIONEN] TABELLE1 SPALTE1 TABELLE2 "
                              "SPALTE2 [ERGEBNIS]\n";

// Where an option's description starts, counted from the line's beginning, and a code's.
constexpr std::size_t kOptionTextColumn = 19;
// Fits the longest code: "password-protected" has 18 characters, with the indent of two it reaches
// column 20, and two blanks remain before the text.
constexpr std::size_t kCodeTextColumn = 22;

// Appends one entry: its head, indented by two, then the text with each line starting at
// textColumn. The text must not be empty, because the newline after the head is written only along
// with a line of text.
void appendOption(std::string& help, const OptionHelp& option,
                  std::size_t textColumn = kOptionTextColumn) {
    std::string head = "  " + std::string(option.name);
    if (!option.value.empty())
        head += " " + std::string(option.value);
    help += head;
    // A head too wide for its column puts the description on the lines below it.
    std::size_t column = head.size();
    // Keeps at least two blanks between head and text. With the text at column 19, a head of 17
    // characters still shares its line and one of 18 does not. The test also keeps the unsigned
    // subtraction below from going under zero.
    if (column >= textColumn - 1) {
        help += "\n";
        column = 0;
    }
    std::string_view text = option.text;
    while (!text.empty()) {
        // The last line has no "\n", so find gives npos and the minimum makes the end of the text
        // the end of the line.
        const std::size_t end = std::min(text.find('\n'), text.size());
        // On the head's line this fills only the gap after the head; column is set to 0 below, so
        // the following lines get the full indent.
        help += std::string(textColumn - column, ' ');
        help += text.substr(0, end);
        help += "\n";
        column = 0;
        // Skips the line and its "\n". The last line has none to skip, and remove_prefix must not
        // be given more than the view holds. For "a\nbc" the steps are 2 and then 2, not 3.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

// The edit distance of two short texts, counting a swap of neighbours as one step.
std::size_t distance(std::string_view a, std::string_view b) {
    // d[i][j] is the distance between the first i characters of a and the first j of b. The extra
    // row and column stand for the empty beginning. Characters are bytes here, so an umlaut in
    // UTF-8 counts as two.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    // Against an empty text each character costs one step; these two edges are what the inner
    // cells build on.
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The cheapest of dropping a character of a, adding one of b, or replacing one by the
            // other, which is free when they are equal.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // A swap looks back two characters in both texts, hence the bounds on i and j. It
            // makes "--mdoe" one step from "--mode", where two replacements would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    // The last cell covers both texts in full.
    return d[a.size()][b.size()];
}

} // namespace

// The span refers to a constant with static storage, so callers may keep it for the life of the
// program.
std::span<const OptionHelp> optionTable() {
    return kOptions;
}

std::span<const FailureCodeHelp> failureCodeTable() {
    return kFailureCodes;
}

std::string helpText() {
    std::string help = kCall;
    // This part is written by hand. The formats, the locale variables and the default comparison
    // named here do not follow from the tables and have to be kept in step with the code that
    // implements them.
    help +=
        "\n"
        "Gleicht zwei Tabellen ab wie \"Starten\" im Fenster: jede Datenzeile von TABELLE1 wird\n"
        "mit jeder Datenzeile von TABELLE2 gepaart, deren Zelle in SPALTE2 die Zelle in SPALTE1\n"
        "enthält. Die Spalten werden ab 1 gezählt. Ausgegeben werden die drei Anzahlen; mit\n"
        "ERGEBNIS wird das Ergebnis als Arbeitsmappe gespeichert (Format nach der Endung: .xls,\n"
        ".xlsx, .ods, .csv). ERGEBNIS - schreibt es als CSV (UTF-8, \";\") auf die\n"
        "Standardausgabe, die Statuszeile steht dann auf der Standardfehlerausgabe.\n"
        "Gelesen werden die Tabellen nach ihrem Inhalt, nicht nach der Endung: Excel (.xls, "
        ".xlsx,\n"
        ".xlsm, .xlsb), OpenDocument (.ods, .fods), XML-Kalkulationstabelle 2003 (.xml),\n"
        "HTML-Tabelle (.html, .htm, auch als .xls exportiert) und CSV.\n"
        "Eine der beiden Tabellen darf \"-\" sein: sie wird dann von der Standardeingabe gelesen\n"
        "(das Format wird wie bei Dateien am Inhalt erkannt).\n"
        "Ohne Optionen wird Byte für Byte verglichen, mit Groß- und Kleinschreibung.\n"
        "Die Optionen bestimmen nur, welche Zeilen sich paaren; das Ergebnis enthält die Texte\n"
        "unverändert. Zahlen, Datumswerte und Wahrheitswerte werden als Text verglichen, wie das\n"
        "Gebietsschema (LC_ALL, LC_NUMERIC, LC_MONETARY, LANG) sie schreibt; ohne eines, unter C\n"
        "und POSIX deutsch (\"1234,5\", \"01.03.2019\", \"Wahr\").\n"
        "\n"
        "Optionen (überall in der Zeile; -- beendet sie):\n";
    for (const OptionHelp& option : kOptions)
        appendOption(help, option);
    help += "\n"
            "Bei --ignore-case, --ignore-space und --umlauts werden die Texte in Unicode-NFC\n"
            "verglichen, so dass ein zerlegtes \"u\" mit Trema gleich \"ü\" ist. Optionen lassen\n"
            "sich kombinieren:\n"
            "  pairsheet-match --ignore-case --umlauts kunden.xlsx 2 buchungen.ods 4 "
            "Ergebnis.xlsx\n"
            "\n"
            "Status: 0 erledigt, 1 Fehler (Meldung auf der Standardfehlerausgabe), 2 falsche\n"
            "Argumente.\n"
            "\n"
            "Fehlercodes bei --json:\n";
    // A code is passed as an option without a value, which gives it the same two-column layout
    // with its own, wider column.
    for (const FailureCodeHelp& code : kFailureCodes)
        appendOption(help, {code.code, "", code.meaning}, kCodeTextColumn);
    return help;
}

// The call becomes a std::string first, because + cannot join two bare character pointers.
std::string shortUsage() {
    return std::string(kCall) + kHelpHint + "\n";
}

// Gives the table's name closest to the typed one, or an empty string when none is near enough;
// unknownOption then leaves out its suggestion.
std::string nearestOption(std::string_view typed) {
    std::string_view best;
    // Starts one above the largest distance accepted: with the strict comparison below, up to two
    // steps still earn a suggestion. "--ignore-cas" is one step from "--ignore-case".
    std::size_t bestDistance = 3;
    for (const OptionHelp& option : kOptions) {
        const std::size_t d = distance(typed, option.name);
        // On a tie the earlier entry stays. "--header3" is one step from "--header", "--header1"
        // and "--header2", and the answer is "--header".
        if (d < bestDistance) {
            bestDistance = d;
            best = option.name;
        }
    }
    return std::string(best);
}

} // namespace pairsheet
