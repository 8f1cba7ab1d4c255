/*
 * Runs the built pairsheet-match as a child process and checks what a caller sees of it: exit
 * status, the bytes on both output streams and the files saved. runWith does the forking,
 * redirecting and waiting; the helpers around it fill in a RunSetup and pass its Outcome on. Saved
 * files are turned into text dumps by Python readers, and in one test by LibreOffice where it is
 * installed, and compared with expected texts. Results go into a TempFolder that disappears with
 * the test, while the fixtures are only read. Captured output goes to files named after the test
 * process, so one process runs one program at a time.
 */
#include "tests/support/TallResultTables.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both directories come from macros that the build has to define; without them this does not
// compile.
const fs::path kData = fs::path(PAIRSHEET_TEST_DATA_DIR) / "cli";
const fs::path kTool = fs::path(PAIRSHEET_BIN_DIR) / "pairsheet-match";

// The expected line for table1 by column 1 against table2 by column 2, whatever the format. Its
// counts belong to the rows of kResultDump: three pairs, two left-over rows of table 1 and one of
// table 2. "Zeilen" stays plural for a count of 1.
const std::string kStatus =
    "3 Übereinstimmungen, 2 Zeilen Rest in Tabelle 1, 1 Zeilen Rest in Tabelle 2\n";

// The result grid of the fixtures, one row per line, cells joined by "|".
const std::string kResultDump = "Übereinstimmungen|||\n"
                                "|||\n"
                                "12|Schraube|Bestellung|A12B\n"
                                "12|Schraube|Lager|112\n"
                                "x|Ä-Teil|Rest|xyz\n"
                                "|||\n"
                                "Rest Tabelle 1|||\n"
                                "|||\n"
                                "a|Mutter||\n"
                                "|leer||\n"
                                "|||\n"
                                "Rest Tabelle 2|||\n"
                                "|||\n"
                                "Ohne|A||\n";

struct Outcome {
    // The exit code, or 128 plus the signal number if a signal ended the program; 127 if it could
    // not be started.
    int status = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps the byte order mark and the "\r\n" line ends that some tests compare. A file
// that cannot be opened reads as an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// How a program is started: under a file-size limit that its children inherit, as a full disk
// would stop them; with an environment of its own instead of the test's; with standard output a
// pipe instead of a file.
struct RunSetup {
    // In bytes; unset leaves the limits of the test process in force.
    std::optional<rlim_t> fileSizeLimit;
    // Unset and empty differ: unset passes on the test's environment, while an empty vector starts
    // the program with no variable at all, as the cron case of the locale test needs.
    std::optional<std::vector<std::string>> environment;
    bool outputToPipe = false;
    // Looked at only when outputToPipe is set.
    bool pipeClosed = false; // the pipe's reader is gone before the program writes
};

// Runs a program with standard error captured in a file (no pipe can fill up) and standard output
// in a file or, read to its end while the program runs, a pipe.
Outcome runWith(const fs::path& program, const std::vector<std::string>& args,
                const RunSetup& setup) {
    // The names are built before the fork, so parent and child agree on them. They depend on the
    // process id alone: test processes running side by side do not collide, but two runs within
    // one process would share the files and must not overlap.
    const fs::path dir = fs::temp_directory_path();
    const fs::path outFile = dir / ("pairsheet-match-out-" + std::to_string(getpid()));
    const fs::path errFile = dir / ("pairsheet-match-err-" + std::to_string(getpid()));
    int pipeEnds[2] = {-1, -1};
    // The pipe has to exist before the fork, so that both processes hold its ends.
    if (setup.outputToPipe && pipe(pipeEnds) != 0)
        ADD_FAILURE() << "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        const int out = setup.outputToPipe
                            ? pipeEnds[1]
                            : open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        if (setup.outputToPipe) {
            // After dup2 the write end lives on as standard output. A read end left open in the
            // child would count as a reader, and then a write could never find the pipe closed,
            // which the pipeClosed runs depend on.
            close(pipeEnds[0]);
            close(pipeEnds[1]);
        }
        if (setup.fileSizeLimit) {
            // Set in the child only, so the test process can still write its own files. Soft and
            // hard limit get the same value, and both survive the exec. The limit also covers the
            // files that capture the output.
            const rlimit limit{*setup.fileSizeLimit, *setup.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // The exec functions take pointers to non-const characters but leave the texts unchanged.
        // The list starts with the program's path as its own name and must end with a null
        // pointer.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (setup.environment) {
            // execve replaces the whole environment. With an empty vector the list holds just its
            // closing null pointer.
            std::vector<char*> envp;
            for (const auto& variable : *setup.environment)
                envp.push_back(const_cast<char*>(variable.c_str()));
            envp.push_back(nullptr);
            execve(program.c_str(), argv.data(), envp.data());
        } else {
            execv(program.c_str(), argv.data());
        }
        // Reached only when the exec failed; 127 is what a shell reports then. _exit skips the
        // exit handlers and buffered output copied from the parent, and keeps the child from
        // carrying on with the remaining tests.
        _exit(127);
    }
    Outcome outcome;
    if (setup.outputToPipe && setup.pipeClosed) {
        // With the read end closed in both processes nobody can read the pipe any more, so a write
        // by the program raises SIGPIPE.
        close(pipeEnds[1]);
        close(pipeEnds[0]);
    } else if (setup.outputToPipe) {
        // As long as the parent holds a write end, read would never report the end of the data and
        // the loop below would hang.
        close(pipeEnds[1]);
        char buffer[4096];
        ssize_t got;
        // Reading comes before waitpid because a pipe holds a limited amount: a program with more
        // output than that would block in its write while the parent waited for it to end.
        while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            outcome.out.append(buffer, static_cast<std::size_t>(got));
        close(pipeEnds[0]);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // An exit with 2 gives 2; an end by SIGPIPE, signal 13 on Linux, gives 141, as a shell would
    // report it.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!setup.outputToPipe)
        outcome.out = readFile(outFile);
    outcome.err = readFile(errFile);
    // In a pipe run this file was never created; removing a missing file is no error for
    // fs::remove.
    fs::remove(outFile);
    fs::remove(errFile);
    return outcome;
}

// For programs other than the tool as well, such as Python and the shells. It runs in the test's
// environment with standard output going to a file.
Outcome runProgram(const fs::path& program, const std::vector<std::string>& args,
                   std::optional<rlim_t> fileSizeLimit = std::nullopt) {
    RunSetup setup;
    setup.fileSizeLimit = fileSizeLimit;
    return runWith(program, args, setup);
}

// Runs pairsheet-match with standard output a pipe, in the test's environment or one of its own.
Outcome runToolIntoPipe(const std::vector<std::string>& args,
                        std::optional<std::vector<std::string>> environment = std::nullopt) {
    RunSetup setup;
    setup.environment = std::move(environment);
    setup.outputToPipe = true;
    return runWith(kTool, args, setup);
}

// Runs pairsheet-match in an environment of its own.
Outcome runToolIn(const std::vector<std::string>& environment,
                  const std::vector<std::string>& args) {
    RunSetup setup;
    setup.environment = environment;
    return runWith(kTool, args, setup);
}

// The usual way to run the tool. Standard output is a file here, which matters for a result of
// "-": a file receives the byte order mark, a pipe does not, so tests of the pipe case use
// runToolIntoPipe.
Outcome runTool(const std::vector<std::string>& args,
                std::optional<rlim_t> fileSizeLimit = std::nullopt) {
    return runProgram(kTool, args, fileSizeLimit);
}

// Runs a Python script with the file as its argument and returns what it printed.
std::string runPythonOn(const char* script, const fs::path& file) {
    // Named by process id like the capture files of runWith, so scripts of test processes running
    // side by side stay apart.
    const fs::path scriptFile =
        fs::temp_directory_path() / ("pairsheet-readback-" + std::to_string(getpid()) + ".py");
    // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
    // and closed before Python opens it.
    std::ofstream(scriptFile) << script;
    Outcome read = runProgram("/usr/bin/python3", {scriptFile.string(), file.string()});
    fs::remove(scriptFile);
    // An assertion that fails in the script ends Python with a non-zero status, and its traceback
    // then appears in the test's message. The output is returned all the same, so the caller's
    // comparison usually fails too.
    EXPECT_EQ(read.status, 0) << read.err;
    return read.out;
}

// Reads a saved workbook with an independent reader: every row of its only sheet, cells joined by
// "|", after a first line with the sheet's name.
std::string readBackWithPython(const fs::path& file) {
    // The branch is chosen by the extension, so the file must carry the one of its format. The
    // assertions refuse a cell that is no text. A .csv has no sheet name and prints an empty first
    // line, and "utf-8-sig" drops a byte order mark if there is one. Empty cells at a row's end
    // are cut and the rows then filled up to the widest: "a" followed by blanks in a grid of four
    // columns prints as "a|||". Empty rows at the end disappear.
    static const char* script = R"PY(
import sys
path = sys.argv[1]
rows = []
if path.endswith(".xlsx"):
    import openpyxl
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    name = sheet.title
    for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row, max_col=sheet.max_column, values_only=True):
        assert all(v is None or isinstance(v, str) for v in row), row
        rows.append([v or "" for v in row])
elif path.endswith(".xls"):
    import xlrd
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    name = sheet.name
    for r in range(sheet.nrows):
        assert all(t in (xlrd.XL_CELL_TEXT, xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK) for t in sheet.row_types(r))
        rows.append([str(v) for v in sheet.row_values(r)])
elif path.endswith(".ods"):
    from odf import teletype
    from odf.opendocument import load
    from odf.table import Table, TableCell, TableRow
    table = load(path).spreadsheet.getElementsByType(Table)[0]
    name = table.getAttribute("name")
    for tr in table.getElementsByType(TableRow):
        row = []
        for cell in tr.getElementsByType(TableCell):
            assert cell.getAttribute("valuetype") in (None, "string"), cell.getAttribute("valuetype")
            row += [teletype.extractText(cell)] * int(cell.getAttribute("numbercolumnsrepeated") or 1)
        rows += [row] * int(tr.getAttribute("numberrowsrepeated") or 1)
elif path.endswith(".csv"):
    import csv
    name = ""
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f, delimiter=";"))
# Trailing empty cells are a writer's choice; compare the cells up to the widest row.
for r in rows:
    while r and r[-1] == "":
        r.pop()
while rows and not rows[-1]:
    rows.pop()
width = max(len(r) for r in rows)
sys.stdout.write(name + "\n")
for r in rows:
    sys.stdout.write("|".join(r + [""] * (width - len(r))) + "\n")
)PY";
    return runPythonOn(script, file);
}

// Reads every sheet of a saved workbook with an independent reader: per sheet a line
// "== name | frozen | filter" (frozen: the first cell below the frozen rows, filter: the block
// with filter buttons, "" for none), then its rows with the cells joined by "|". A text cell shows
// its text; a cell of another type its value as Python writes it (a number as a float, a date or
// time in ISO form, a truth value as True or False) and its format code in braces, an .ods data
// style spelled as the code the other formats store ("12.0{0}", "2026-12-15T00:00:00{dd.mm.yyyy}").
std::string readSheetsWithPython(const fs::path& file) {
    // typed() makes a float of each number first, so 12 prints as 12.0 whichever numeric type a
    // reader returns; truth values are left out of this because Python's bool is a kind of int. In
    // .xls a date whose year, month and day are 0 is a time of day. For .ods the frozen cell is
    // computed from the split position: 1 frozen row gives "A2". The filter range loses its sheet
    // names: "'Rest Tabelle 1'.A1:'Rest Tabelle 1'.B3" becomes "A1:B3". For .xls the filter is
    // always printed empty.
    static const char* script = R"PY(
import datetime, re, sys, warnings
warnings.filterwarnings("ignore")
path = sys.argv[1]
sheets = []

def typed(value, code):
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        value = float(value)
    shown = value.isoformat() if isinstance(value, (datetime.datetime, datetime.time)) else repr(value)
    return "%s{%s}" % (shown, code)

if path.endswith(".xlsx"):
    import openpyxl
    for ws in openpyxl.load_workbook(path).worksheets:
        rows = [["" if c.value is None else c.value if c.data_type == "s" else typed(c.value, c.number_format)
                 for c in row] for row in ws.iter_rows()]
        sheets.append((ws.title, ws.freeze_panes or "", ws.auto_filter.ref or "", rows))
elif path.endswith(".xls"):
    import xlrd
    from xlrd.formula import cellname
    book = xlrd.open_workbook(path, formatting_info=True)
    def xls_cell(cell):
        code = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
        if cell.ctype in (xlrd.XL_CELL_TEXT, xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
            return cell.value
        if cell.ctype == xlrd.XL_CELL_DATE:
            t = xlrd.xldate_as_tuple(cell.value, book.datemode)
            return typed(datetime.time(*t[3:]) if t[:3] == (0, 0, 0) else datetime.datetime(*t), code)
        if cell.ctype == xlrd.XL_CELL_BOOLEAN:
            return typed(bool(cell.value), code)
        assert cell.ctype == xlrd.XL_CELL_NUMBER, cell
        return typed(cell.value, code)
    for ws in book.sheets():
        frozen = cellname(ws.horz_split_pos, ws.vert_split_pos) if ws.panes_are_frozen else ""
        rows = [[xls_cell(c) for c in ws.row(r)] for r in range(ws.nrows)]
        sheets.append((ws.name, frozen, "", rows))
elif path.endswith(".ods"):
    from odf import teletype
    from odf.config import ConfigItem, ConfigItemMapEntry
    from odf.namespaces import NUMBERNS, OFFICENS, STYLENS, TABLENS
    from odf.opendocument import load
    from odf.table import DatabaseRange, Table, TableCell, TableRow
    document = load(path)
    data_styles = {e.getAttrNS(STYLENS, "name"): e for e in document.automaticstyles.childNodes
                   if e.qname[0] == NUMBERNS}
    cell_styles = {e.getAttrNS(STYLENS, "name"): data_styles[e.getAttrNS(STYLENS, "data-style-name")]
                   for e in document.automaticstyles.childNodes
                   if e.qname == (STYLENS, "style") and e.getAttrNS(STYLENS, "data-style-name")}
    def code_of(style):
        if style.qname[1] == "boolean-style":
            return "boolean"
        code = ""
        for part in style.childNodes:
            name = part.qname[1]
            if name in ("number", "scientific-number"):
                d = int(part.getAttrNS(NUMBERNS, "decimal-places"))
                code += "0" + ("." + "0" * d if d else "") + ("E-0" if name == "scientific-number" else "")
            elif name == "text":
                code += teletype.extractText(part)
            else:
                code += {"day": "dd", "month": "mm", "year": "yyyy", "hours": "hh", "minutes": "mm",
                         "seconds": "ss"}[name]
        return code
    def ods_cell(cell):
        kind = cell.getAttrNS(OFFICENS, "value-type")
        if kind in (None, "string"):
            return teletype.extractText(cell)
        code = code_of(cell_styles[cell.getAttrNS(TABLENS, "style-name")])
        if kind == "float":
            return typed(float(cell.getAttrNS(OFFICENS, "value")), code)
        if kind == "boolean":
            return typed(cell.getAttrNS(OFFICENS, "boolean-value") == "true", code)
        if kind == "date":
            return typed(datetime.datetime.fromisoformat(cell.getAttrNS(OFFICENS, "date-value")), code)
        h, m, s = re.fullmatch(r"PT(\d+)H(\d+)M(\d+)S", cell.getAttrNS(OFFICENS, "time-value")).groups()
        return typed(datetime.time(int(h), int(m), int(s)), code)
    frozen = {}
    for entry in document.settings.getElementsByType(ConfigItemMapEntry):
        items = {i.getAttribute("name"): str(i) for i in entry.getElementsByType(ConfigItem)}
        if items.get("VerticalSplitMode") == "2":
            frozen[entry.getAttribute("name")] = "A%d" % (int(items["VerticalSplitPosition"]) + 1)
    filters = {}
    for r in document.spreadsheet.getElementsByType(DatabaseRange):
        first, last = r.getAttribute("targetrangeaddress").split(":")
        table = first.rsplit(".", 1)[0].strip("'").replace("''", "'")
        assert r.getAttribute("displayfilterbuttons") == "true"
        filters[table] = first.rsplit(".", 1)[1] + ":" + last.rsplit(".", 1)[1]
    for table in document.spreadsheet.getElementsByType(Table):
        name = table.getAttribute("name")
        rows = []
        for tr in table.getElementsByType(TableRow):
            row = []
            for cell in tr.getElementsByType(TableCell):
                row += [ods_cell(cell)] * int(cell.getAttribute("numbercolumnsrepeated") or 1)
            rows.append(row)
        sheets.append((name, frozen.get(name, ""), filters.get(name, ""), rows))
for name, frozen, autofilter, rows in sheets:
    width = max(len(r) for r in rows)
    sys.stdout.write("== %s | %s | %s\n" % (name, frozen, autofilter))
    for r in rows:
        sys.stdout.write("|".join(r + [""] * (width - len(r))) + "\n")
)PY";
    return runPythonOn(script, file);
}

// Owns a new folder for one test and removes it with its contents on destruction, also when a
// failed ASSERT leaves the test early.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "pairsheet-match-XXXXXX").string();
        // mkdtemp replaces the six X in place and creates the folder, so it needs a writable text
        // and not a constant.
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string fixture(const std::string& name) {
    return (kData / name).string();
}

// The parameter is a file extension with its dot.
class EveryFormat : public testing::TestWithParam<std::string> {};

TEST_P(EveryFormat, LoadsBothTablesMatchesAndPrintsTheStatusLine) {
    const std::string ext = GetParam();
    // Both tables come in the format under test; the expected line is the same for each format.
    const Outcome run = runTool({fixture("table1" + ext), "1", fixture("table2" + ext), "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kStatus);
    // A successful run writes nothing here, no progress and no warning.
    EXPECT_EQ(run.err, "");
}

TEST_P(EveryFormat, SavesTheResultGridAsTextInTheFormatOfItsExtension) {
    const std::string ext = GetParam();
    TempFolder folder;
    const fs::path result = folder.path() / ("Ergebnis" + ext);
    // The inputs keep fixed formats, so a difference between the parameters can only come from
    // saving.
    const Outcome run =
        runTool({fixture("table1.xlsx"), "1", fixture("table2.xls"), "2", result.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kStatus);
    // A CSV file has no sheet name, and the reader prints an empty line in its place.
    const std::string sheetName = ext == ".csv" ? "" : "Morvalent Pairsheet";
    EXPECT_EQ(readBackWithPython(result), sheetName + "\n" + kResultDump);
}

// A table from a pipe or another descriptor of the tool, as a shell hands it over: "-" and
// /dev/stdin read standard input, <(...) and N< name descriptors. The commands run under bash,
// with the tool as $0, the first table as $1 and the second as $2.
TEST_P(EveryFormat, ReadsATableFromStandardInputAndFromDescriptors) {
    const std::string ext = GetParam();
    // Bash is needed for <(...), which a plain sh need not know. The first, second and fourth
    // command supply a pipe, which cannot be rewound; the third and fifth supply a regular file
    // through a descriptor. Names such as "-" or /dev/fd/7 carry no extension, so the format has
    // to be told from the content.
    for (const std::string command : {
             R"(cat "$1" | "$0" - 1 "$2" 2)",
             R"(cat "$2" | "$0" "$1" 1 /dev/stdin 2)",
             R"("$0" - 1 "$2" 2 < "$1")",
             R"("$0" <(cat "$1") 1 "$2" 2)",
             R"("$0" /dev/fd/7 1 "$2" 2 7< "$1")",
         }) {
        // After -c and the command, bash takes the next argument as $0 and the following ones as
        // $1 and $2.
        const Outcome run =
            runProgram("/bin/bash", {"-c", command, kTool.string(), fixture("table1" + ext),
                                     fixture("table2" + ext)});
        EXPECT_EQ(run.status, 0) << command << ": " << run.err;
        EXPECT_EQ(run.out, kStatus) << command;
    }
}

// The test's name suffix is the extension without its dot, ".xlsx" giving "xlsx", because
// GoogleTest allows no dots in such names.
INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat, testing::Values(".xls", ".xlsx", ".ods", ".csv"),
                         [](const auto& info) { return info.param.substr(1); });

// An endless input that is no table is refused by its first bytes instead of being read into
// memory to the end.
TEST(PairsheetMatchTest, AnEndlessInputThatIsNoTableIsRefusedAtOnce) {
    const Outcome run = runProgram(
        "/bin/sh", {"-c", R"("$0" - 1 "$1" 2 < /dev/zero)", kTool.string(), fixture("table2.csv")});
    // /dev/zero never ends, so the run can reach this line only if the tool stops reading by
    // itself.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // Standard input given as "-" appears in messages as "stdin".
    EXPECT_EQ(run.err, "Die Datei \"stdin\" ist keine Tabelle (Excel, OpenDocument oder CSV)\n");
}

// A message as a JSON string holds it, for messages without control characters.
std::string jsonEscaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        // Quotes and backslashes get a backslash in front: Die Datei "a" becomes Die Datei \"a\".
        // The bytes of umlauts in UTF-8 are above the ASCII range and pass through unchanged.
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    // The complete text on standard error with its line end, since it is compared for equality.
    std::string message;
};

// Each run exits with 1 and the case's message on standard error, nothing on standard output.
void expectEachFails(const std::vector<FailureCase>& cases) {
    for (const auto& c : cases) {
        const Outcome run = runTool(c.args);
        EXPECT_EQ(run.status, 1) << c.name;
        // Standard output must stay empty on failure, so a script never takes part of a result for
        // a whole one.
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(run.err, c.message) << c.name;
    }
}

TEST(PairsheetMatchTest, FailuresPrintTheWindowsMessageAndExitWithOne) {
    // Two kinds of failure: a number without a column, 0 or 3 in a table of two columns, and a
    // text that is no integer, which is quoted as typed. The blank after "2 " is refused, while
    // the JSON test further down shows that a blank in front, as in " 2", is accepted.
    const std::vector<FailureCase> cases = {
        {"column out of range",
         {fixture("table1.csv"), "3", fixture("table2.csv"), "2"},
         "Spalte nicht ausgewählt\n"},
        {"column zero of table 2",
         {fixture("table1.csv"), "1", fixture("table2.csv"), "0"},
         "Spalte nicht ausgewählt\n"},
        {"column not an integer",
         {fixture("table1.csv"), "abc", fixture("table2.csv"), "2"},
         "'abc' ist kein gültiger Integerwert.\n"},
        {"trailing blank",
         {fixture("table1.csv"), "1", fixture("table2.csv"), "2 "},
         "'2 ' ist kein gültiger Integerwert.\n"},
    };
    expectEachFails(cases);
}

TEST(PairsheetMatchTest, CurrencyCellsMatchKeysTypedAsTheirAmount) {
    // The first cell of each workbook is 1234.56 in a euro format, shown as "1.234,56 €".
    TempFolder folder;
    const fs::path keys = folder.path() / "Schluessel.csv";
    // The first key is the amount without grouping point and currency sign. It matches the cell
    // shown as "1.234,56 €", so such a cell is compared as "1234,56". The second key occurs
    // nowhere and makes up the one left-over row of table 1.
    std::ofstream(keys) << "1234,56;Betrag\n12,5;anderer Betrag\n";
    for (const std::string ext : {".xlsx", ".xls", ".ods"}) {
        const fs::path amounts =
            fs::path(PAIRSHEET_TEST_DATA_DIR) / "cellrules" / "currency" / ("input" + ext);
        const Outcome run = runTool({keys.string(), "1", amounts.string(), "1"});
        EXPECT_EQ(run.status, 0) << ext << ": " << run.err;
        EXPECT_EQ(run.out, "1 Übereinstimmungen, 1 Zeilen Rest in Tabelle 1, 0 Zeilen Rest in "
                           "Tabelle 2\n")
            << ext;
    }
}

// Error cells end a load with the conversion error unless --error-values loads them as their
// German names, which keys typed that way then match.
TEST(PairsheetMatchTest, ErrorValuesOptionLoadsErrorCellsAsTheirNames) {
    TempFolder folder;
    const fs::path keys = folder.path() / "Schluessel.csv";
    // The keys are the German names of two error values, each expected to find its cell in column
    // 2 of the workbook.
    std::ofstream(keys) << "#NV;fehlt\n#WERT!;Bild\n";
    for (const std::string ext : {".xlsx", ".xls", ".ods"}) {
        const fs::path errors =
            fs::path(PAIRSHEET_TEST_DATA_DIR) / "cellrules" / "error-cells" / ("input" + ext);
        // Without the option the load has to fail with three lines: the conversion error, the file
        // concerned, and the option that would load such cells as text.
        const Outcome refused = runTool({keys.string(), "1", errors.string(), "2"});
        EXPECT_EQ(refused.status, 1) << ext;
        EXPECT_EQ(
            refused.err,
            "Variante des Typs (Error) konnte nicht in Typ (String) konvertiert werden\n"
            "Die Datei \"input" +
                ext +
                "\" konnte nicht geladen werden.\n"
                "Zellen mit Fehlerwerten (#NV, #DIV/0!, ...) lädt pairsheet-match mit der Option "
                "--error-values als Text.\n")
            << ext;
        // The same tables again: both keys pair and no row is left over on either side, so the
        // option alone makes the difference.
        const Outcome run = runTool({"--error-values", keys.string(), "1", errors.string(), "2"});
        EXPECT_EQ(run.status, 0) << ext << ": " << run.err;
        EXPECT_EQ(run.out, "2 Übereinstimmungen, 0 Zeilen Rest in Tabelle 1, 0 Zeilen Rest in "
                           "Tabelle 2\n")
            << ext;
    }
}

TEST(PairsheetMatchTest, UnreadableWorkbooksFailNamingTheFile) {
    for (const std::string name : {"missing.xlsx", "damaged.xlsx"}) {
        const Outcome run = runTool({fixture(name), "1", fixture("table2.csv"), "2"});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.out, "") << name;
        // Only the file's name is looked for, so the wording for the two failures may differ.
        EXPECT_NE(run.err.find(name), std::string::npos) << name << ": " << run.err;
    }
}

// A sheet of one cell, or of none, is a table of one row and one column; a file that is no table
// is refused with its name.
TEST(PairsheetMatchTest, SmallestTablesLoadAndNonTablesFail) {
    const fs::path load = fs::path(PAIRSHEET_TEST_DATA_DIR) / "load";
    // One data row that matches nothing: a single text, or the empty key, which never matches.
    for (const std::string input : {"one-text-cell/input.xlsx", "empty-sheet/input.ods"}) {
        // table2.csv has four rows, the three targets and the one left-over row of kResultDump.
        // None pairs here, so the four are counted as left over, together with the single row of
        // the small table.
        const Outcome run = runTool({(load / input).string(), "1", fixture("table2.csv"), "1"});
        EXPECT_EQ(run.status, 0) << input << ": " << run.err;
        EXPECT_EQ(run.out,
                  "0 Übereinstimmungen, 1 Zeilen Rest in Tabelle 1, 4 Zeilen Rest in Tabelle 2\n")
            << input;
    }

    const Outcome image =
        runTool({fixture("table1.csv"), "1",
                 (load / "fail" / "png-named-xlsx" / "input.xlsx").string(), "1"});
    // The name ends in .xlsx, but that does not help a file whose content is no table.
    EXPECT_EQ(image.status, 1);
    EXPECT_EQ(image.out, "");
    EXPECT_EQ(image.err,
              "Die Datei \"input.xlsx\" ist keine Tabelle (Excel, OpenDocument oder CSV)\n");
}

TEST(PairsheetMatchTest, AFailedSaveReportsItAndLeavesTheOlderResultIntact) {
    TempFolder folder;
    const fs::path result = folder.path() / "Ergebnis.xlsx";
    // A recognisable text instead of a workbook: whether it survives is checked after the three
    // failing runs below.
    std::ofstream(result) << "older result";
    // This path goes through an existing file as if that were a folder, so nothing can be created
    // there.
    const fs::path notAFolder = folder.path() / "Ergebnis.xlsx" / "Ergebnis.xlsx";

    const Outcome intoAFile =
        runTool({fixture("table1.csv"), "1", fixture("table2.csv"), "2", notAFolder.string()});
    EXPECT_EQ(intoAFile.status, 1);
    EXPECT_EQ(intoAFile.out, "");
    EXPECT_NE(intoAFile.err.find("Ergebnis.xlsx"), std::string::npos) << intoAFile.err;

    // A file-size limit far below the result's size stands in for a full disk.
    const Outcome diskFull =
        runTool({fixture("table1.csv"), "1", fixture("table2.csv"), "2", result.string()}, 512);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. A status of 1
    // therefore means that the tool outlived the failed write and reported it itself. The limit of
    // 512 bytes applies to the captured standard error too, so the message has to fit into it.
    EXPECT_EQ(diskFull.status, 1);
    EXPECT_EQ(diskFull.out, "");
    EXPECT_NE(diskFull.err, "");

    const Outcome refused =
        runTool({fixture("table1.csv"), "9", fixture("table2.csv"), "2", result.string()});
    // Column 9 does not exist, so this run fails before there is a result to save.
    EXPECT_EQ(refused.status, 1);

    EXPECT_EQ(readFile(result), "older result");
    // Exactly one entry, the older result itself, may be left after the three runs.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
        << "a temporary file was left behind";
}

TEST(PairsheetMatchTest, ASaveThroughALinkKeepsTheLinkAndAPipeIsNeverReplaced) {
    TempFolder folder;
    const fs::path link = folder.path() / "Ergebnis.csv";
    // The link is relative to its own folder and its target does not exist yet, so the save has to
    // follow the link and create Ziel.csv there. Replacing the link by a file would lose it.
    fs::create_symlink("Ziel.csv", link);
    const Outcome linked =
        runTool({fixture("table1.csv"), "1", fixture("table2.csv"), "2", link.string()});
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readBackWithPython(folder.path() / "Ziel.csv"), "\n" + kResultDump);

    const fs::path pipe = folder.path() / "Pipe.xlsx";
    // No process reads this pipe. Opening it for writing would normally block until a reader came,
    // so the tool has to look at the kind of file before it opens it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const Outcome piped =
        runTool({fixture("table1.csv"), "1", fixture("table2.csv"), "2", pipe.string()});
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.out, "");
    EXPECT_NE(piped.err.find("Die Datei \"" + pipe.string() +
                             "\" konnte nicht gespeichert werden: Unter diesem Namen gibt es "
                             "bereits eine benannte Pipe, keine gewöhnliche Datei"),
              std::string::npos)
        << piped.err;
    EXPECT_TRUE(fs::is_fifo(pipe));
    // Three entries are expected: the link, its target Ziel.csv and the pipe.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3)
        << "a temporary file was left behind";
}

TEST(PairsheetMatchTest, AResultPastTheWorkbookLimitSavesAsCsvAndIsRefusedAsXlsx) {
    using pairsheet::test::TallResultTables;
    TempFolder folder;
    // The tables are written into the same temporary folder and go away with it.
    const TallResultTables tables(folder.path());
    const auto runWithResult = [&](const fs::path& result) {
        return runTool({tables.table1.string(), "1", tables.table2.string(), "1", result.string()});
    };

    const fs::path xlsx = folder.path() / "Ergebnis.xlsx";
    const Outcome refused = runWithResult(xlsx);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    // The left-over rows of table 1, 1,099,999 of them, alone exceed the 1,048,576 rows an .xlsx
    // sheet can hold, so the save is refused.
    EXPECT_EQ(refused.err, TallResultTables::xlsxRefusal("Ergebnis.xlsx") + "\n");
    // A refused save must not leave a part of the workbook under the result's name.
    EXPECT_FALSE(fs::exists(xlsx));

    const fs::path csv = folder.path() / "Ergebnis.csv";
    const Outcome saved = runWithResult(csv);
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, "1 Übereinstimmungen, 1099999 Zeilen Rest in Tabelle 1, 1 Zeilen "
                         "Rest in Tabelle 2\n");
    // The texts are compared outside the macro because EXPECT_EQ would print both of them on a
    // mismatch, with more than a million lines each.
    EXPECT_TRUE(readBackWithPython(csv) == "\n" + TallResultTables::resultDump())
        << "the saved CSV differs from the result grid";
}

// The last line on standard error after a wrong call. Ordinary failures, which exit with 1, come
// without it.
const std::string kHelpHint = "Hilfe: pairsheet-match --help\n";

TEST(PairsheetMatchTest, NoArgumentsShowTheShortUsageOnStandardErrorAndExitWithTwo) {
    const Outcome run = runTool({});
    // Status 2 marks a wrong call and 1 a run that failed, so a script can tell the two apart.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Aufruf: pairsheet-match [OPTIONEN] TABELLE1 SPALTE1 TABELLE2 SPALTE2 "
                       "[ERGEBNIS]\n" +
                           kHelpHint);
}

TEST(PairsheetMatchTest, AWrongNumberOfOperandsIsOneLineAndTheHintToTheHelp) {
    // Four operands are needed and a fifth is optional; three and six are the nearest counts
    // outside that range.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"a", "1", "b"}, {"a", "1", "b", "2", "c", "extra"}}) {
        const Outcome run = runTool(args);
        EXPECT_EQ(run.status, 2) << args.size();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  "Erwartet werden TABELLE1 SPALTE1 TABELLE2 SPALTE2 und wahlweise ERGEBNIS\n" +
                      kHelpHint);
    }
}

TEST(PairsheetMatchTest, HelpGoesToStandardOutputAndExitsWithZero) {
    // Asking for help wins over what would otherwise be wrong: the third case has one operand
    // instead of four and names --help last.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"--ignore-case", "a", "--help"}}) {
        const Outcome run = runTool(args);
        EXPECT_EQ(run.status, 0) << args.front();
        EXPECT_EQ(run.err, "");
        // rfind with position 0 can match only at the very start, so this checks that the output
        // begins with the usage line.
        EXPECT_EQ(run.out.rfind("Aufruf: pairsheet-match [OPTIONEN] TABELLE1 SPALTE1 TABELLE2 "
                                "SPALTE2 [ERGEBNIS]\n",
                                0),
                  0u)
            << run.out;
    }
}

// Builds the line that kStatus spells out; statusLine(3, 2, 1) gives the same text.
std::string statusLine(int matches, int rest1, int rest2) {
    return std::to_string(matches) + " Übereinstimmungen, " + std::to_string(rest1) +
           " Zeilen Rest in Tabelle 1, " + std::to_string(rest2) + " Zeilen Rest in Tabelle 2\n";
}

// Two small tables written as CSV in a folder of their own, for the runs that need their own data.
struct CsvTables {
    // Declared first because the two paths below are initialised from it, and members are
    // initialised in the order of their declaration.
    TempFolder folder;
    fs::path keys = folder.path() / "Schluessel.csv";
    fs::path targets = folder.path() / "Texte.csv";

    // Opening the streams truncates the files, so a second call replaces the tables of the first.
    // Both are closed when the call returns and can be read by the tool at once.
    void write(const std::string& keysCsv, const std::string& targetsCsv) const {
        std::ofstream(keys) << keysCsv;
        std::ofstream(targets) << targetsCsv;
    }
};

struct OptionCase {
    const char* name;
    // Placed before the operands, as the case with "--" needs.
    std::vector<std::string> flags;
    // Tables as CSV, the key and the target in column 1.
    std::string keys;
    std::string targets;
    // The expected line on standard output, built with statusLine.
    std::string status;
};

TEST(PairsheetMatchTest, MatchOptionsChangeWhichRowsPair) {
    // Without options "12" is contained in "112" and pairs, while "Müller" does not occur in
    // "Firma Mueller": counts 1, 1, 1. --umlauts treats "ü" like "ue" and pairs both.
    // --whole-words pairs neither, since "12" is no word of its own in "112": counts 0, 2, 2.
    const std::string muellerKeys = "Müller;1\n12;2\n";
    const std::string muellerTargets = "Firma Mueller\n112\n";
    // Each pair of tables holds a row that the option decides. --ignore-case pairs "ß" with "SS".
    // With --mode=starts "12" finds "123" but not "012", and with ends "A12" but not "12A". In the
    // combined case "müller" finds "MUELLER & Co", while "Muellers" begins with the same letters
    // but goes on as a longer word.
    const std::vector<OptionCase> cases = {
        {"no option", {}, muellerKeys, muellerTargets, statusLine(1, 1, 1)},
        {"umlauts", {"--umlauts"}, muellerKeys, muellerTargets, statusLine(2, 0, 0)},
        {"whole words", {"--whole-words"}, muellerKeys, muellerTargets, statusLine(0, 2, 2)},
        {"ignore case", {"--ignore-case"}, "abc\nß\n", "xABCx\nSS\n", statusLine(2, 0, 0)},
        {"ignore space",
         {"--ignore-space"},
         "\" A  12 \";1\n",
         "Los A\t12;2\n",
         statusLine(1, 0, 0)},
        {"mode equals", {"--mode", "equals"}, "12;1\n", "12\n112\n", statusLine(1, 0, 1)},
        {"mode starts", {"--mode=starts"}, "12;1\n", "123\n012\n", statusLine(1, 0, 1)},
        {"mode ends", {"--mode", "ends"}, "12;1\n", "A12\n12A\n", statusLine(1, 0, 1)},
        {"mode contains", {"--mode", "contains"}, "12;1\n", "A12\n12A\n", statusLine(2, 0, 0)},
        {"combined",
         {"--ignore-case", "--umlauts", "--whole-words", "--mode", "starts"},
         "müller;1\n",
         "MUELLER & Co\nMuellers\n",
         statusLine(1, 0, 1)},
        {"-- ends the options", {"--ignore-case", "--"}, "abc;1\n", "ABC;2\n", statusLine(1, 0, 0)},
    };
    const CsvTables tables;
    for (const auto& c : cases) {
        // The two files are reused and overwritten for each case.
        tables.write(c.keys, c.targets);
        std::vector<std::string> args = c.flags;
        for (const std::string& operand :
             {tables.keys.string(), std::string("1"), tables.targets.string(), std::string("1")})
            args.push_back(operand);
        const Outcome run = runTool(args);
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, c.status) << c.name;
    }
}

TEST(PairsheetMatchTest, TheResultOfAnOptionRunHoldsTheOriginalTexts) {
    const CsvTables tables;
    const fs::path result = tables.folder.path() / "Ergebnis.xlsx";
    // The key pairs only if the blanks around it, its case and its umlaut are all disregarded. The
    // result must still show it as " MÜLLER " with both blanks, so the changed text may serve the
    // comparison alone.
    tables.write(" MÜLLER ;1\n", "Firma mueller;2\n");
    const Outcome run = runTool({tables.keys.string(), "1", tables.targets.string(), "1",
                                 result.string(), "--ignore-case", "--ignore-space", "--umlauts"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, statusLine(1, 0, 0));
    // Sections without rows keep their titles. The reader cuts empty rows at the end, so the dump
    // stops at the title of the last section.
    EXPECT_EQ(readBackWithPython(result),
              "Morvalent Pairsheet\nÜbereinstimmungen|||\n|||\n"
              " MÜLLER |1|Firma mueller|2\n|||\nRest Tabelle 1|||\n|||\n"
              "|||\nRest Tabelle 2|||\n");
}

// The "locale" member of the JSON report under the tests' German locale.
const std::string kTestLocaleJson = "\"locale\":{\"name\":\"de_DE.UTF-8\",\"texts\":\"de\"}";

TEST(PairsheetMatchTest, JsonReportsCountsFilesColumnsAndOptionsInsteadOfTheStatusLine) {
    TempFolder folder;
    const fs::path result = folder.path() / "Ergebnis.csv";
    const std::string t1 = fixture("table1.xlsx");
    const std::string t2 = fixture("table2.ods");
    const Outcome plain = runTool({"--json", t1, "1", t2, "2"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    // The report is compared as a whole, so the order of the members counts: they are sorted by
    // name. "sheet" is null because no sheet option was given, while "sheetName" still tells which
    // sheet was loaded, and "result" is null without a result file.
    EXPECT_EQ(plain.out,
              "{" + kTestLocaleJson +
                  ",\"matches\":3,\"options\":{\"ignoreCase\":false,\"ignoreSpace\":false,"
                  "\"mode\":\"contains\",\"umlauts\":false,\"wholeWords\":false},"
                  "\"rest1\":2,\"rest2\":1,\"result\":null,\"table1\":{\"column\":1,"
                  "\"file\":\"" +
                  t1 +
                  "\",\"header\":false,\"sheet\":null,\"sheetName\":\"Daten\"},\"table2\":{"
                  "\"column\":2,\"file\":\"" +
                  t2 + "\",\"header\":false,\"sheet\":null,\"sheetName\":\"Daten\"}}\n");

    // "$1" and " 2" are accepted as columns and reported as the numbers 1 and 2. The options stand
    // after the operands here, which is allowed as well.
    const Outcome withOptions = runTool({t1, "$1", t2, " 2", result.string(), "--json",
                                         "--ignore-case", "--umlauts", "--mode", "ends"});
    EXPECT_EQ(withOptions.status, 0) << withOptions.err;
    // With --mode ends and --ignore-case "12" finds "112" and "a" finds "A", so there are 2
    // matches. The keys "x" and the empty one are left over in table 1, "A12B" and "xyz" in table
    // 2.
    EXPECT_EQ(withOptions.out,
              "{" + kTestLocaleJson +
                  ",\"matches\":2,\"options\":{\"ignoreCase\":true,\"ignoreSpace\":false,"
                  "\"mode\":\"ends\",\"umlauts\":true,\"wholeWords\":false},"
                  "\"rest1\":2,\"rest2\":2,\"result\":\"" +
                  result.string() + "\",\"table1\":{\"column\":1,\"file\":\"" + t1 +
                  "\",\"header\":false,\"sheet\":null,\"sheetName\":\"Daten\"},\"table2\":{"
                  "\"column\":2,\"file\":\"" +
                  t2 + "\",\"header\":false,\"sheet\":null,\"sheetName\":\"Daten\"}}\n");
    EXPECT_TRUE(fs::exists(result));
}

struct JsonFailureCase {
    const char* name;
    std::vector<std::string> args;
    // The expected error code; "usage" also decides which exit status is expected.
    std::string code;
};

TEST(PairsheetMatchTest, JsonFailuresCarryAStableCodeAndTheGermanMessage) {
    TempFolder folder;
    const std::string t1 = fixture("table1.csv");
    const std::string t2 = fixture("table2.xlsx");
    const fs::path load = fs::path(PAIRSHEET_TEST_DATA_DIR) / "load";
    const fs::path xlsxFail = fs::path(PAIRSHEET_TEST_DATA_DIR) / "xlsx" / "fail";
    // The folder is new and empty, so this file cannot exist.
    const std::string missing = (folder.path() / "fehlt.xlsx").string();
    const std::string notATable = (load / "fail" / "png-named-xlsx" / "input.xlsx").string();
    const std::string locked =
        (fs::path(PAIRSHEET_TEST_DATA_DIR) / "ods" / "fail" / "password-protected" / "input.ods")
            .string();
    const std::string notXml = (xlsxFail / "malformed_sheet_xml" / "input.xlsx").string();
    // An existing folder given as the result, which no file can be saved over.
    const std::string folderAsResult = folder.path().string();
    const JsonFailureCase cases[] = {
        {"a missing file", {missing, "1", t2, "2"}, "file-not-found"},
        {"not a table", {t1, "1", notATable, "1"}, "not-a-table"},
        {"a damaged workbook", {fixture("damaged.xlsx"), "1", t2, "2"}, "damaged"},
        {"a part that is no XML", {t1, "1", notXml, "2"}, "damaged"},
        {"a password", {locked, "1", t2, "2"}, "password-protected"},
        {"no such sheet", {"--sheet2", "Lager", t1, "1", t2, "2"}, "sheet-not-found"},
        {"a column out of range", {t1, "3", t2, "2"}, "column-not-found"},
        {"a column name not in the header", {"--header", t1, "Nr", t2, "2"}, "column-not-found"},
        {"a folder as the result", {t1, "1", t2, "2", folderAsResult}, "save-refused"},
        {"wrong arguments", {t1, "1", t2}, "usage"},
    };
    for (const JsonFailureCase& c : cases) {
        std::vector<std::string> args = c.args;
        // Put in front for each case, so the table above shows the calls without it.
        args.insert(args.begin(), "--json");
        const Outcome run = runTool(args);
        // With --json a wrong call still exits with 2 and other failures with 1.
        EXPECT_EQ(run.status, c.code == "usage" ? 2 : 1) << c.name;
        const std::size_t lineEnd = run.err.find('\n');
        // Needed before the substr below, which would otherwise take the whole text as the
        // message.
        ASSERT_NE(lineEnd, std::string::npos) << c.name;
        const std::string message = run.err.substr(0, lineEnd);
        // The message is taken from the first line on standard error, so this checks that both
        // streams tell the same and leaves the wording to other tests. The hint that follows a
        // usage error is a second line and not part of the JSON message. Quotes in the message,
        // such as those around file names, arrive escaped.
        EXPECT_EQ(run.out, "{\"error\":{\"code\":\"" + c.code + "\",\"message\":\"" +
                               jsonEscaped(message) + "\"}}\n")
            << c.name << ": " << run.err;
    }

    // Without --json a failure is the German message alone.
    const Outcome refused = runTool({t1, "3", t2, "2"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "Spalte nicht ausgewählt\n");
}

TEST(PairsheetMatchTest, ADashAsResultWritesTheCsvToStandardOutputAndTheCountsToStandardError) {
    TempFolder folder;
    const fs::path csv = folder.path() / "Ergebnis.csv";
    const std::string t1 = fixture("table1.xlsx");
    const std::string t2 = fixture("table2.ods");
    // An ordinary save of the same run gives the bytes that the runs to standard output are
    // measured against.
    ASSERT_EQ(runTool({t1, "1", t2, "2", csv.string()}).status, 0);
    const std::string saved = readFile(csv);
    const std::string bom = "\xEF\xBB\xBF";
    // An ASSERT, because the comparisons below cut off exactly these three bytes.
    ASSERT_EQ(saved.substr(0, 3), bom);

    // A pipe gets plain UTF-8, the same fields and quoting as the saved file.
    const Outcome piped = runToolIntoPipe({t1, "1", t2, "2", "-"});
    EXPECT_EQ(piped.status, 0) << piped.err;
    // The pipe gets the saved bytes without the byte order mark.
    EXPECT_EQ(piped.out, saved.substr(3));
    EXPECT_EQ(piped.err, kStatus);

    // Standard output sent into a file holds what the save as .csv writes.
    const Outcome intoFile = runTool({"--json", t1, "1", t2, "2", "-"});
    EXPECT_EQ(intoFile.status, 0) << intoFile.err;
    EXPECT_EQ(intoFile.out, saved);
    // Standard output carries the table, so the JSON report moves to standard error.
    EXPECT_EQ(intoFile.err.rfind("{", 0), 0u) << intoFile.err;
    EXPECT_NE(intoFile.err.find("\"result\":\"-\""), std::string::npos) << intoFile.err;

    // A failure leaves standard output empty, and its JSON goes beside the message.
    const Outcome failed = runTool({"--json", t1, "3", t2, "2", "-"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    // The message comes first and the JSON after it, both on standard error, because standard
    // output is reserved for the table even when none is written.
    EXPECT_EQ(failed.err, "Spalte nicht ausgewählt\n{\"error\":{\"code\":\"column-not-found\","
                          "\"message\":\"Spalte nicht ausgewählt\"}}\n");

    // Nothing of the run stays behind in the folder for temporary files.
    const Outcome inOwnTemp = runToolIntoPipe(
        {t1, "1", t2, "2", "-"},
        std::vector<std::string>{"LANG=de_DE.UTF-8", "TMPDIR=" + folder.path().string()});
    EXPECT_EQ(inOwnTemp.status, 0) << inOwnTemp.err;
    // The replaced environment has no other variables, so LANG is given to keep the German cell
    // texts that this comparison needs.
    EXPECT_EQ(inOwnTemp.out, saved.substr(3));
    // Nor when the reader has gone, as after "| head": the run ends as a writer to a closed pipe
    // does, silently.
    RunSetup closed;
    // The same folder again as the one for temporary files, so the check at the end covers this
    // run as well.
    closed.environment = {"LANG=de_DE.UTF-8", "TMPDIR=" + folder.path().string()};
    closed.outputToPipe = closed.pipeClosed = true;
    const Outcome headGone = runWith(kTool, {t1, "1", t2, "2", "-"}, closed);
    // The signal itself must end the program, giving 141 with SIGPIPE being 13; catching the
    // failed write and exiting with 1 would not pass.
    EXPECT_EQ(headGone.status, 128 + SIGPIPE);
    EXPECT_EQ(headGone.err, "");
    std::vector<fs::path> left;
    // Checked after both runs that had this folder as TMPDIR. What runWith captures lies in the
    // test's own temporary folder and does not show up here.
    for (const auto& entry : fs::directory_iterator(folder.path()))
        left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"Ergebnis.csv"});
}

struct LocaleCase {
    const char* name;
    // The complete environment of the run; an empty list means that no variable is set.
    std::vector<std::string> environment;
    // The expected value of the "locale" member: the name found in the environment, and the
    // language of the cell texts.
    std::string localeJson;
};

TEST(PairsheetMatchTest, CellTextsAreGermanUnlessARealLocaleOfAnotherLanguageIsSet) {
    // Dates on one side, amounts on the other: every cell's text lands in the result.
    const fs::path cellrules = fs::path(PAIRSHEET_TEST_DATA_DIR) / "cellrules";
    const std::string dates = (cellrules / "serials-1900" / "input.xlsx").string();
    const std::string amounts = (cellrules / "currency" / "input.xlsx").string();
    // The dates and the amounts do not pair, so their texts appear among the left-over rows of the
    // CSV.
    const std::vector<std::string> args = {dates, "1", amounts, "1", "-"};
    const Outcome interactive = runToolIntoPipe(args);
    ASSERT_EQ(interactive.status, 0) << interactive.err;
    // The run in the test's German environment sets the reference: a date with points, and an
    // amount with a decimal comma at the start of a record. Records end with "\r\n".
    EXPECT_NE(interactive.out.find(";01.03.1900;"), std::string::npos) << interactive.out;
    EXPECT_NE(interactive.out.find("\r\n1234,56;"), std::string::npos) << interactive.out;

    // None of these names a language, so the texts stay German. LC_ALL takes precedence over LANG:
    // with LC_ALL=POSIX the value en_US.UTF-8 has no effect, and "POSIX" is the name reported.
    // With nothing set the name is null.
    const LocaleCase germanCases[] = {
        {"an empty environment, as cron starts a job", {}, "{\"name\":null,\"texts\":\"de\"}"},
        {"LANG=C", {"LANG=C"}, "{\"name\":\"C\",\"texts\":\"de\"}"},
        {"LC_ALL=POSIX",
         {"LC_ALL=POSIX", "LANG=en_US.UTF-8"},
         "{\"name\":\"POSIX\",\"texts\":\"de\"}"},
        {"LANG=C.UTF-8", {"LANG=C.UTF-8"}, "{\"name\":\"C.UTF-8\",\"texts\":\"de\"}"},
    };
    for (const LocaleCase& c : germanCases) {
        const Outcome run = runToolIntoPipe(args, c.environment);
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        // The whole output must equal that of the German environment, byte for byte.
        EXPECT_EQ(run.out, interactive.out) << c.name;
        std::vector<std::string> json = {"--json", dates, "1", amounts, "1"};
        // The locale is named only in the JSON report, so a second run without a result fetches
        // it.
        const Outcome report = runToolIn(c.environment, json);
        EXPECT_NE(report.out.find("\"locale\":" + c.localeJson), std::string::npos)
            << c.name << ": " << report.out;
    }

    const Outcome british = runToolIntoPipe(args, std::vector<std::string>{"LANG=en_GB.UTF-8"});
    ASSERT_EQ(british.status, 0) << british.err;
    // The same two cells under a locale with another language: a decimal point in the amount, and
    // 1 March 1900 written as 3/1/1900.
    EXPECT_NE(british.out.find("\r\n1234.56;"), std::string::npos) << british.out;
    EXPECT_NE(british.out.find(";3/1/1900;"), std::string::npos) << british.out;
}

TEST(PairsheetMatchTest, HeaderRowsAreNotMatchedLabelTheSectionsAndNameTheColumns) {
    const CsvTables tables;
    const fs::path& keys = tables.keys;
    const fs::path& targets = tables.targets;
    const fs::path result = tables.folder.path() / "Ergebnis.ods";
    // The header texts would match ("Nr" occurs in "Nr Text"); as headers they must not.
    tables.write("Nr;Name\n12;Schraube\n7;Mutter\n", "Datum;Nr Text\n1.1.;Los 12\n2.1.;Rest\n");
    const Outcome run = runTool(
        {"--header", keys.string(), "Nr", targets.string(), "Nr Text", result.string(), "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"matches\":1,"), std::string::npos) << run.out;
    // The column was given by its header text "Nr Text"; the report gives its number, counted from
    // 1.
    EXPECT_NE(run.out.find("\"column\":2,\"file\":\"" + targets.string() + "\",\"header\":true"),
              std::string::npos)
        << run.out;
    // A section's title takes the place of the first header text: "Nr" is missing after
    // "Übereinstimmungen" and "Datum" after "Rest Tabelle 2". Key 12 finds "Los 12", while key 7
    // and the target "Rest" are left over.
    EXPECT_EQ(readBackWithPython(result), "Morvalent Pairsheet\n"
                                          "Übereinstimmungen|Name|Datum|Nr Text\n"
                                          "|||\n"
                                          "12|Schraube|1.1.|Los 12\n"
                                          "|||\n"
                                          "Rest Tabelle 1|Name||\n"
                                          "|||\n"
                                          "7|Mutter||\n"
                                          "|||\n"
                                          "Rest Tabelle 2|Nr Text||\n"
                                          "|||\n"
                                          "2.1.|Rest||\n");

    // Only table 2 has a header: table 1's first row "Nr" is data, left over in its rest.
    const Outcome second = runTool({"--header2", keys.string(), "1", targets.string(), "Nr Text"});
    EXPECT_EQ(second.status, 0) << second.err;
    // Table 1 now has three data rows, "Nr", 12 and 7. Key 12 pairs and the other two are left
    // over, which gives 1, 2, 1.
    EXPECT_EQ(second.out, statusLine(1, 2, 1));

    // A column may be given by name only for a table that has a header. --header1 gives one to
    // table 1 alone, so "Text" for table 2 is read as a number and fails as such. An unknown name
    // is answered with the list of names there are.
    const std::vector<std::pair<std::vector<std::string>, std::string>> failures = {
        {{"--header", keys.string(), "Nummer", targets.string(), "2"},
         "Die Spalte \"Nummer\" gibt es in Tabelle 1 nicht; Spalten: \"Nr\", \"Name\"\n"},
        {{"--header1", keys.string(), "1", targets.string(), "Text"},
         "'Text' ist kein gültiger Integerwert.\n"},
    };
    for (const auto& [args, message] : failures) {
        const Outcome failed = runTool(args);
        EXPECT_EQ(failed.status, 1) << message;
        EXPECT_EQ(failed.out, "");
        EXPECT_EQ(failed.err, message);
    }
    // Two columns of the same name: the tool has to refuse the name instead of taking the first of
    // them.
    std::ofstream(keys) << "Nr;Nr\n12;x\n";
    const Outcome ambiguous = runTool({"--header", keys.string(), "Nr", targets.string(), "2"});
    EXPECT_EQ(ambiguous.status, 1);
    EXPECT_EQ(ambiguous.err,
              "Die Spalte \"Nr\" gibt es in Tabelle 1 mehrmals; Spalten: \"Nr\", \"Nr\"\n");
}

// The sheets of --layout sheets as readSheetsWithPython shows them, with the date and time of
// the run written as "TT.MM.JJJJ" and "hh:mm:ss".
std::string withoutRunTime(const std::string& dump) {
    // The label and the line ends belong to the pattern, so dates in other cells stay as they are,
    // and a date in another form stays visible as a difference. The two rows follow each other and
    // each pattern uses up the line end between them, so they are replaced in two passes.
    static const std::regex date("\\n(Datum\\|)[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}\\n");
    static const std::regex time("\\n(Uhrzeit\\|)[0-9]{2}:[0-9]{2}:[0-9]{2}\\n");
    return std::regex_replace(std::regex_replace(dump, date, "\n$1TT.MM.JJJJ\n"), time,
                              "\n$1hh:mm:ss\n");
}

// The rows of the summary sheet after a run with one result.
struct SummaryCase {
    int matches, rest1, rest2;
    // The texts as the summary shows them: the path as it was given to the tool, the name of the
    // sheet loaded, and the column as a number even if it was chosen by its header.
    std::string file1, sheet1, column1;
    bool header1;
    std::string file2, sheet2, column2;
    bool header2;
    // summaryDump reads the entries 0 to 4, so five are needed, in this order.
    std::vector<std::string> optionValues; // case, space, umlauts, whole words, mode
};

// The rows in their fixed order: a header, three counts, four rows for each table, five options,
// then date and time. That makes 1 + 3 + 8 + 5 + 2 = 19 rows, the "A1:B19" of the filter ranges.
// Date and time stand as the placeholders that withoutRunTime puts in.
std::string summaryDump(const SummaryCase& c) {
    const auto yesNo = [](bool value) { return std::string(value ? "ja" : "nein"); };
    return "Angabe|Wert\nÜbereinstimmungen|" + std::to_string(c.matches) +
           "\nZeilen Rest in Tabelle 1|" + std::to_string(c.rest1) + "\nZeilen Rest in Tabelle 2|" +
           std::to_string(c.rest2) + "\nTabelle 1: Datei|" + c.file1 + "\nTabelle 1: Blatt|" +
           c.sheet1 + "\nTabelle 1: Spalte|" + c.column1 + "\nTabelle 1: Kopfzeile|" +
           yesNo(c.header1) + "\nTabelle 2: Datei|" + c.file2 + "\nTabelle 2: Blatt|" + c.sheet2 +
           "\nTabelle 2: Spalte|" + c.column2 + "\nTabelle 2: Kopfzeile|" + yesNo(c.header2) +
           "\n--ignore-case|" + c.optionValues[0] + "\n--ignore-space|" + c.optionValues[1] +
           "\n--umlauts|" + c.optionValues[2] + "\n--whole-words|" + c.optionValues[3] +
           "\n--mode|" + c.optionValues[4] + "\nDatum|TT.MM.JJJJ\nUhrzeit|hh:mm:ss\n";
}

// The parameter is an extension with its dot. The formats leave out .csv, which holds one sheet
// and is refused with this layout.
class SheetsLayout : public testing::TestWithParam<std::string> {};

TEST_P(SheetsLayout, SavesASheetPerSectionAndASummaryEachWithFrozenHeaderAndFilter) {
    const std::string ext = GetParam();
    TempFolder folder;
    const fs::path result = folder.path() / ("Ergebnis" + ext);
    const std::string t1 = fixture("table1.xlsx");
    const std::string t2 = fixture("table2.xls");
    const Outcome run = runTool({"--layout", "sheets", t1, "1", t2, "2", result.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kStatus);
    // .xls keeps frozen rows but no filter buttons.
    const auto head = [&](const std::string& name, const std::string& filter) {
        // "A2" is the first cell below the single frozen header row.
        return "== " + name + " | A2 | " + (ext == ".xls" ? "" : filter) + "\n";
    };
    // The fields follow the order of SummaryCase. The last list holds the defaults: four switches
    // off and the mode "contains".
    const std::string summary = summaryDump({3,
                                             2,
                                             1,
                                             t1,
                                             "Daten",
                                             "1",
                                             false,
                                             t2,
                                             "Daten",
                                             "2",
                                             false,
                                             {"nein", "nein", "nein", "nein", "contains"}});
    // Tables without a header get "Spalte 1" and so on as column titles. The filter covers header
    // and rows: three pairs of four columns give "A1:D4", two left-over rows of two columns
    // "A1:B3". In this layout 12 and 112 are saved as numbers, while "A12B" stays a text.
    EXPECT_EQ(withoutRunTime(readSheetsWithPython(result)),
              head("Übereinstimmungen", "A1:D4") +
                  "Spalte 1|Spalte 2|Spalte 1|Spalte 2\n"
                  "12.0{0}|Schraube|Bestellung|A12B\n"
                  "12.0{0}|Schraube|Lager|112.0{0}\n"
                  "x|Ä-Teil|Rest|xyz\n" +
                  head("Rest Tabelle 1", "A1:B3") +
                  "Spalte 1|Spalte 2\n"
                  "a|Mutter\n"
                  "|leer\n" +
                  head("Rest Tabelle 2", "A1:B2") +
                  "Spalte 1|Spalte 2\n"
                  "Ohne|A\n" +
                  head("Zusammenfassung", "A1:B19") + summary);
}

INSTANTIATE_TEST_SUITE_P(Formats, SheetsLayout, testing::Values(".xls", ".xlsx", ".ods"),
                         [](const auto& info) { return info.param.substr(1); });

// The sheet "Übereinstimmungen" of a saved workbook as LibreOffice shows its cells under German
// settings (its CSV export of the cells as shown), or nothing when LibreOffice is not installed.
std::optional<std::string> matchesShownByLibreOffice(const fs::path& file, const fs::path& folder) {
    const fs::path office = "/usr/bin/soffice";
    // LibreOffice is optional: nothing is returned without it, which differs from an empty text,
    // and the caller then leaves out its comparison.
    if (!fs::exists(office))
        return std::nullopt;
    // A profile of its own keeps the settings of whoever runs the tests out of the result, and
    // keeps this run from touching them.
    const fs::path profile = folder / "profile";
    fs::create_directories(profile / "user");
    // Written before the first start, so LibreOffice comes up with German as its locale and shows
    // decimal commas and German dates.
    std::ofstream(profile / "user" / "registrymodifications.xcu")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\">"
           "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooSetupSystemLocale\" "
           "oor:op=\"fuse\"><value>de-DE</value></prop></item></oor:items>\n";
    RunSetup setup;
    // The home folder is a temporary one too, so nothing is written to the real one.
    setup.environment = {{"LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin", "HOME=" + folder.string()}};
    const Outcome converted =
        runWith(office,
                {"-env:UserInstallation=file://" + profile.string(), "--headless", "--convert-to",
                 "csv:Text - txt - csv (StarCalc):59,34,76,1,,1031,false,false,true,false,false,-1",
                 "--outdir", (folder / "shown").string(), file.string()},
                setup);
    EXPECT_EQ(converted.status, 0) << converted.err;
    // The export writes a file per sheet, named after the workbook and the sheet, and only the one
    // with the pairs is read. If it is missing the text is empty, and the caller's comparison
    // fails.
    std::ifstream shown(folder / "shown" / (file.stem().string() + "-Übereinstimmungen.csv"));
    return std::string(std::istreambuf_iterator<char>(shown), {});
}

// Cells loaded as numbers, dates, times, truth values and currency amounts are saved in the
// sheets as those values, under the format that shows the text they were loaded as (read by
// the independent readers, each in its own form); texts that only look like numbers, amounts of
// more digits than a spreadsheet shows and days before March 1900 stay texts. Saving the file
// and loading it again gives the texts of the first load. The one-sheet layout of the same run
// holds texts only (readBackWithPython refuses any other cell).
TEST_P(SheetsLayout, KeepsNumbersDatesAndTruthValuesAsValuesThatShowTheirTexts) {
    const std::string ext = GetParam();
    TempFolder folder;
    const fs::path result = folder.path() / ("Ergebnis" + ext);
    // The keys K01 to K16 stand in column 1 of the workbook, with the value under test beside
    // them; the CSV file supplies the partners.
    const std::string typed = fixture("typed.xlsx");
    const std::string keys = fixture("typed_keys.csv");
    const Outcome run = runTool({"--layout", "sheets", typed, "1", keys, "1", result.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // .xls keeps a truth value as 1 or 0 under its texts: other programs show its BOOLERR
    // record as "1" whatever its format.
    const std::string truth = ext == ".xlsx"  ? "True{\"Wahr\";\"Wahr\";\"Falsch\"}"
                              : ext == ".xls" ? "1.0{\"Wahr\";\"Wahr\";\"Falsch\"}"
                                              : "True{boolean}";
    const std::string dump = readSheetsWithPython(result);
    // The comparison stops where the sheet "Rest Tabelle 2" begins, so the summary with its date
    // and time needs no replacing here. The filter "A1:C16" is the header and 15 pairs. K01 is
    // kept as the number 1234.5 under the format 0.0, which German settings show as "1234,5"; K10
    // with its leading zeros has no format in braces because it stays a text.
    EXPECT_EQ(dump.substr(0, dump.find("== Rest Tabelle 2")),
              "== Übereinstimmungen | A2 | " + std::string(ext == ".xls" ? "" : "A1:C16") +
                  "\n"
                  "Spalte 1|Spalte 2|Spalte 1\n"
                  "K01|1234.5{0.0}|Treffer K01\n"
                  "K02|42.0{0}|Treffer K02\n"
                  "K03|0.0001{0.0000}|Treffer K03\n"
                  "K04|1.5e-07{0.0E-0}|Treffer K04\n"
                  "K05|1000000000000000.0{0E-0}|Treffer K05\n"
                  "K06|2026-12-15T00:00:00{dd.mm.yyyy}|Treffer K06\n"
                  "K07|2026-12-15T13:45:00{dd.mm.yyyy hh:mm:ss}|Treffer K07\n"
                  "K08|13:45:30{hh:mm:ss}|Treffer K08\n"
                  "K09|" +
                  truth +
                  "|Treffer K09\n"
                  "K10|0042|Treffer K10\n"
                  "K11|1E5|Treffer K11\n"
                  "K12|1234567890123456789|Treffer K12\n"
                  "K13|1234.56{0.00}|Treffer K13\n"
                  "K14|15.01.1900|Treffer K14\n"
                  "K15|123456789012,3456|Treffer K15\n"
                  "== Rest Tabelle 1 | A2 | " +
                  (ext == ".xls" ? "" : "A1:B2") +
                  "\n"
                  "Spalte 1|Spalte 2\n"
                  "K16|0.3{0.0}\n");

    // Spreadsheets show the values as the texts they were loaded as; LibreOffice writes a truth
    // value of .ods in its own word.
    if (const auto shown = matchesShownByLibreOffice(result, folder.path() / "libreoffice")) {
        // Each expected row gets its partner's text from its own key: "K02;42" becomes
        // "K02;42;Treffer K02".
        std::string expected = "Spalte 1;Spalte 2;Spalte 1\n";
        for (const char* row :
             {"K01;1234,5", "K02;42", "K03;0,0001", "K04;1,5E-7", "K05;1E15", "K06;15.12.2026",
              "K07;15.12.2026 13:45:00", "K08;13:45:30", ext == ".ods" ? "K09;WAHR" : "K09;Wahr",
              "K10;0042", "K11;1E5", "K12;1234567890123456789", "K13;1234,56", "K14;15.01.1900",
              "K15;123456789012,3456"})
            expected += std::string(row) + ";Treffer " + std::string(row).substr(0, 3) + "\n";
        EXPECT_EQ(*shown, expected);
    }

    const fs::path single = folder.path() / ("Einzeln" + ext);
    // The same tables with the default layout, for comparison: the value has to be the text
    // "1234,5" there.
    ASSERT_EQ(runTool({typed, "1", keys, "1", single.string()}).status, 0);
    const std::string singleDump = readBackWithPython(single);
    EXPECT_NE(singleDump.find("K01|1234,5|Treffer K01\n"), std::string::npos) << singleDump;

    // The saved sheet serves as table 1 of a new run. Without --header its title row is loaded as
    // data too, so single lines are looked for instead of comparing the whole output.
    const Outcome again =
        runTool({"--sheet1", "Übereinstimmungen", result.string(), "1", keys, "1", "-"});
    ASSERT_EQ(again.status, 0) << again.err;
    const Outcome first = runTool({typed, "1", keys, "1", "-"});
    // Each text ends with the separator, so a longer value such as "1234,56" cannot pass for
    // "1234,5". Looking in the first output as well makes sure that the text was there before
    // saving.
    for (const char* line : {"K01;1234,5;", "K05;1E15;", "K07;15.12.2026 13:45:00;",
                             "K08;13:45:30;", "K09;Wahr;", "K10;0042;", "K13;1234,56;"}) {
        EXPECT_NE(first.out.find(line), std::string::npos) << line;
        EXPECT_NE(again.out.find(line), std::string::npos) << line << "\n" << again.out;
    }
}

TEST(PairsheetMatchTest, SheetsLayoutHeadsItsSheetsWithTheHeaderTextsAndNamesTheOptionsRun) {
    const CsvTables tables;
    const fs::path result = tables.folder.path() / "Ergebnis.ods";
    // "12" stands at the end of "LOS 12", as --mode=ends demands. The other two rows stay without
    // a partner.
    tables.write("Nr;Name\n12;Schraube\n7;Mutter\n", "Datum;Nr Text\n1.1.;LOS 12\n2.1.;Rest\n");
    const Outcome run =
        runTool({"--header", "--ignore-case", "--mode=ends", "--layout=sheets",
                 tables.keys.string(), "Nr", tables.targets.string(), "Nr Text", result.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, statusLine(1, 1, 1));
    // The real header texts head the sheets, "Nr" and "Datum" included, which the one-sheet grid
    // replaces by its section titles. The numbers from a CSV file are texts and have no format in
    // braces. The summary gives the columns as 1 and 2 although they were named, and the sheet of
    // a CSV file is the file's name without extension.
    EXPECT_EQ(withoutRunTime(readSheetsWithPython(result)),
              "== Übereinstimmungen | A2 | A1:D2\n"
              "Nr|Name|Datum|Nr Text\n"
              "12|Schraube|1.1.|LOS 12\n"
              "== Rest Tabelle 1 | A2 | A1:B2\n"
              "Nr|Name\n"
              "7|Mutter\n"
              "== Rest Tabelle 2 | A2 | A1:B2\n"
              "Datum|Nr Text\n"
              "2.1.|Rest\n"
              "== Zusammenfassung | A2 | A1:B19\n" +
                  summaryDump({1,
                               1,
                               1,
                               tables.keys.string(),
                               "Schluessel",
                               "1",
                               true,
                               tables.targets.string(),
                               "Texte",
                               "2",
                               true,
                               {"ja", "nein", "nein", "nein", "ends"}}));
}

TEST(PairsheetMatchTest, LayoutSingleIsTheWindowsOneSheet) {
    TempFolder folder;
    const fs::path xlsx = folder.path() / "Ergebnis.xlsx";
    const Outcome single = runTool({"--layout", "single", fixture("table1.csv"), "1",
                                    fixture("table2.csv"), "2", xlsx.string()});
    ASSERT_EQ(single.status, 0) << single.err;
    // Naming the default layout must give the same grid as leaving the option out.
    EXPECT_EQ(readBackWithPython(xlsx), "Morvalent Pairsheet\n" + kResultDump);
}

// The workbooks of tests/data/sheets: the worksheets "Kunden", "Archiv", "1" and "Zahlen" (and,
// in the .xlsx, the chart sheet "Diagramm" after "Kunden").
std::string sheetsWorkbook(const std::string& extension) {
    return (fs::path(PAIRSHEET_TEST_DATA_DIR) / "sheets" / ("input" + extension)).string();
}

TEST(PairsheetMatchTest, SheetOptionsLoadTheChosenWorksheet) {
    const CsvTables tables;
    // Chosen so that the counts tell the sheets apart: "Kunden" gives 1, 1, 1 against the targets
    // and "Archiv" 1, 2, 1.
    tables.write("A-3\nnamens\n", "Los A-2\nK-1 Alpha\n");
    const std::string keys = tables.keys.string();
    const std::string targets = tables.targets.string();
    const std::string xlsx = sheetsWorkbook(".xlsx");
    const std::string xls = sheetsWorkbook(".xls");
    const std::string ods = sheetsWorkbook(".ods");
    // Like FailureCase, but for runs that succeed: the status line on standard output is compared.
    struct SheetCase {
        const char* name;
        std::vector<std::string> args;
        std::string status;
    };
    // A sheet is chosen by name or by position, and names are compared without regard to case, as
    // "archiv" shows. The sheet named "1" stands third, so "--sheet2 1" tells a name from a
    // position. "Archiv" against itself pairs its three rows and leaves none over. A CSV file
    // counts as one sheet, reached as 1 or by its file name without extension.
    const std::vector<SheetCase> cases = {
        {"the first worksheet without an option", {xlsx, "1", targets, "1"}, statusLine(1, 1, 1)},
        {"--sheet1 by name", {"--sheet1", "Archiv", xlsx, "1", targets, "1"}, statusLine(1, 2, 1)},
        {"--sheet1= by number", {"--sheet1=2", xls, "1", targets, "1"}, statusLine(1, 2, 1)},
        {"--sheet2 by number", {keys, "1", ods, "1", "--sheet2", "2"}, statusLine(1, 1, 2)},
        {"--sheet2 by a name that is a number",
         {keys, "1", xls, "1", "--sheet2", "1"},
         statusLine(1, 1, 0)},
        {"both tables from one workbook",
         {"--sheet1", "Archiv", "--sheet2=archiv", ods, "1", ods, "1"},
         statusLine(3, 0, 0)},
        {"a CSV file by number", {"--sheet1", "1", keys, "1", targets, "1"}, statusLine(0, 2, 2)},
        {"a CSV file by name", {"--sheet2", "Texte", keys, "1", targets, "1"}, statusLine(0, 2, 2)},
    };
    for (const auto& c : cases) {
        const Outcome run = runTool(c.args);
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, c.status) << c.name;
    }

    const Outcome json = runTool({"--json", "--sheet1", "Archiv", xlsx, "1", targets, "1"});
    EXPECT_EQ(json.status, 0) << json.err;
    // "sheet" repeats what was asked for and "sheetName" what was loaded. They agree here; for the
    // CSV table below, where nothing was asked for, "sheet" is null.
    EXPECT_NE(json.out.find("\"file\":\"" + xlsx +
                            "\",\"header\":false,\"sheet\":\"Archiv\",\"sheetName\":\"Archiv\"}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"file\":\"" + targets +
                            "\",\"header\":false,\"sheet\":null,\"sheetName\":\"Texte\"}"),
              std::string::npos)
        << json.out;

    // The summary of --layout sheets names each sheet loaded by its name.
    const fs::path result = tables.folder.path() / "Ergebnis.xlsx";
    const Outcome layout = runTool(
        {"--layout", "sheets", "--sheet1", "Archiv", xlsx, "1", targets, "1", result.string()});
    ASSERT_EQ(layout.status, 0) << layout.err;
    const std::string sheets = readSheetsWithPython(result);
    // The line ends on both sides make sure that the whole row is matched.
    EXPECT_NE(sheets.find("\nTabelle 1: Blatt|Archiv\n"), std::string::npos) << sheets;
    EXPECT_NE(sheets.find("\nTabelle 2: Blatt|Texte\n"), std::string::npos) << sheets;
}

TEST(PairsheetMatchTest, AnUnknownSheetFailsListingTheWorksheetsOfTheFile) {
    const CsvTables tables;
    tables.write("A-3\n", "A-3\n");
    const std::string keys = tables.keys.string();
    const std::string targets = tables.targets.string();
    // Only worksheets are numbered. The chart sheet behind "Kunden" in the .xlsx is left out, so
    // "Archiv" is number 2 there as in the .ods, and one list serves both formats.
    const std::string sheets =
        "Tabellenblätter: 1 \"Kunden\", 2 \"Archiv\", 3 \"1\", 4 \"Zahlen\"\n";
    // Asking for the chart sheet by its name fails like an unknown name. The .ods has four sheets,
    // so 5 is the first number past the end, just as 2 is for a CSV file.
    const std::vector<FailureCase> cases = {
        {"a name no sheet has",
         {"--sheet1", "Lager", sheetsWorkbook(".xlsx"), "1", targets, "1"},
         "Die Datei \"input.xlsx\" hat kein Tabellenblatt \"Lager\". " + sheets},
        {"a chart sheet, which is no worksheet",
         {"--sheet2", "Diagramm", keys, "1", sheetsWorkbook(".xlsx"), "1"},
         "Die Datei \"input.xlsx\" hat kein Tabellenblatt \"Diagramm\". " + sheets},
        {"a number beyond the last sheet",
         {"--sheet2", "5", keys, "1", sheetsWorkbook(".ods"), "1"},
         "Die Datei \"input.ods\" hat kein Tabellenblatt \"5\". " + sheets},
        {"sheet 2 of a CSV file",
         {"--sheet1", "2", keys, "1", targets, "1"},
         "Die Datei \"Schluessel.csv\" hat kein Tabellenblatt \"2\". Tabellenblätter: 1 "
         "\"Schluessel\"\n"},
    };
    expectEachFails(cases);
}

TEST(PairsheetMatchTest, WrongOptionsNameTheProblemAndTheNearestOptionInOneLine) {
    const std::string t1 = fixture("table1.csv");
    const std::string t2 = fixture("table2.csv");
    TempFolder folder;
    const fs::path csv = folder.path() / "Ergebnis.csv";
    // The second text is the problem line; the hint to the help is added when comparing. In
    // "--mod=starts" only the part before "=" is compared with the known options. "--mode=" has a
    // value, the empty one, and is answered differently from "--mode" at the end, which has none.
    // The layout with four sheets, three sections and the summary, is refused for a CSV result as
    // a wrong call.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--ignore-cases", t1, "1", t2, "2"},
         "Unbekannte Option: --ignore-cases. Meinten Sie --ignore-case?\n"},
        {{"--ignore-cas", t1, "1", t2, "2"},
         "Unbekannte Option: --ignore-cas. Meinten Sie --ignore-case?\n"},
        {{"--jsno", t1, "1", t2, "2"}, "Unbekannte Option: --jsno. Meinten Sie --json?\n"},
        {{"--mod=starts", t1, "1", t2, "2"},
         "Unbekannte Option: --mod=starts. Meinten Sie --mode?\n"},
        {{"--shuffle", t1, "1", t2, "2"}, "Unbekannte Option: --shuffle\n"},
        {{"--layout", "sheets", t1, "1", t2, "2", "-"},
         "--layout sheets mit ERGEBNIS -: die Standardausgabe erhält das Ergebnis als CSV, und "
         "das fasst nur ein Blatt\n"},
        {{t1, "1", t2, "2", "--mode"}, "--mode ohne Vergleich (contains, equals, starts, ends)\n"},
        {{"--mode", "gleich", t1, "1", t2, "2"},
         "Unbekannter Vergleich für --mode: \"gleich\" (möglich: contains, equals, "
         "starts, ends)\n"},
        {{"--mode=", t1, "1", t2, "2"},
         "Unbekannter Vergleich für --mode: \"\" (möglich: contains, equals, starts, ends)\n"},
        {{"--umlauts", t1, "1", t2},
         "Erwartet werden TABELLE1 SPALTE1 TABELLE2 SPALTE2 und "
         "wahlweise ERGEBNIS\n"},
        {{"--layout", "sheets", t1, "1", t2, "2", csv.string()},
         "--layout sheets: Die Datei \"Ergebnis.csv\" kann nicht gespeichert werden: Das "
         "Ergebnis hat 4 Tabellenblätter, eine CSV-Datei fasst aber nur eines. Speichern "
         "Sie als .xlsx, .ods oder .xls.\n"},
        {{"--layout=sheets", t1, "1", t2, "2"},
         "--layout sheets ohne ERGEBNIS: die Aufteilung gilt nur für das gespeicherte Ergebnis\n"},
        {{"--layout", "blaetter", t1, "1", t2, "2", csv.string()},
         "Unbekannte Aufteilung für --layout: \"blaetter\" (möglich: single, sheets)\n"},
        {{t1, "1", t2, "2", "--layout"}, "--layout ohne Aufteilung (single, sheets)\n"},
        {{t1, "1", t2, "2", "--sheet1"}, "--sheet1 ohne Tabellenblatt (Name oder Nummer)\n"},
        {{t1, "1", t2, "2", "--sheet2"}, "--sheet2 ohne Tabellenblatt (Name oder Nummer)\n"},
        {{"-", "1", "-", "2"},
         "Nur eine der beiden Tabellen kann \"-\" sein: die Standardeingabe lässt sich nur "
         "einmal lesen\n"},
    };
    for (const auto& [args, problem] : cases) {
        const Outcome run = runTool(args);
        // Two tables and a column number would do for a run in nearly each case, so the status of
        // 2 is owed to the options.
        EXPECT_EQ(run.status, 2) << problem;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, problem + kHelpHint);
    }
    // The calls that named this file were refused before anything was saved.
    EXPECT_FALSE(fs::exists(csv));
}

TEST(PairsheetMatchTest, HelpDescribesEveryOptionWithAnExampleAndEveryFailureCode) {
    const Outcome run = runTool({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("  --sheet1 BLATT   lädt aus TABELLE1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"-\" sein: sie wird dann von der Standardeingabe gelesen"),
              std::string::npos)
        << run.out;
    for (const std::string option :
         {"--ignore-case", "--ignore-space", "--umlauts", "--whole-words", "--mode", "--json",
          "--header", "--header1", "--header2", "--layout", "--sheet1", "--sheet2",
          "--error-values"}) {
        // Two blanks in front and one behind pick the option's own entry: "--header" does not stop
        // at "--header1", and a mention within a sentence is passed over.
        const std::size_t at = run.out.find("  " + option + " ");
        ASSERT_NE(at, std::string::npos) << option;
        // Searched from the option's entry onwards, so an example further up does not count.
        EXPECT_NE(run.out.find("Beispiel:", at), std::string::npos) << option;
    }
    // The list of codes is looked for from its heading on, because words such as "damaged" could
    // also occur earlier in the help.
    const std::size_t codes = run.out.find("Fehlercodes bei --json:\n");
    ASSERT_NE(codes, std::string::npos);
    for (const std::string code : {"file-not-found", "not-a-table", "damaged", "password-protected",
                                   "too-large", "column-not-found", "save-refused", "cancelled"})
        EXPECT_NE(run.out.find("\n  " + code + " ", codes), std::string::npos) << code;
}

TEST(PairsheetMatchTest, VersionIsTheProgramsVersion) {
    const Outcome run = runTool({"--version"});
    EXPECT_EQ(run.status, 0);
    // The number is spelled out, so it has to be changed here together with the program's version.
    EXPECT_EQ(run.out, "pairsheet-match 2.5.0.0\n");
}

TEST(PairsheetMatchTest, ProgressStaysOffStandardErrorWhenItIsNotATerminal) {
    // Every run above captures standard error in a file; a successful one leaves it empty, which
    // is what a script that collects errors relies on.
    const Outcome run = runTool({fixture("table1.ods"), "1", fixture("table2.xlsx"), "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

} // namespace
