/*
 * Turns the arguments into a CommandLine in one pass from left to right, then checks what only the
 * finished line can show: the number of operands, standard input named twice, and a result that
 * can hold the sheets layout. The helpers above the parser read an option's value and translate
 * it; optionValue also moves the parser's index past a value that stands in an argument of its
 * own. Refusals are thrown as UsageError with a German message. Help and version return from
 * inside the loop, so the later checks do not apply to them.
 */
#include "cli/CommandLine.h"

#include "cli/HelpText.h"
#include "cli/TableInput.h"

#include "workbook/SaveFormat.h"
#include "workbook/WorkbookError.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

namespace pairsheet {

namespace {

MatchMode modeNamed(std::string_view name) {
    // The names are compared exactly, case included, and come from modeName. A new mode has to be
    // added to this list, to the message below and to kMissingMode, as nothing derives one from
    // the other.
    for (const MatchMode mode :
         {MatchMode::Contains, MatchMode::Equals, MatchMode::Starts, MatchMode::Ends})
        if (name == modeName(mode))
            return mode;
    throw UsageError("Unbekannter Vergleich für --mode: \"" + std::string(name) +
                     "\" (möglich: contains, equals, starts, ends)");
}

ResultLayout layoutNamed(std::string_view name) {
    if (name == "single")
        return ResultLayout::Single;
    if (name == "sheets")
        return ResultLayout::Sheets;
    throw UsageError("Unbekannte Aufteilung für --layout: \"" + std::string(name) +
                     "\" (möglich: single, sheets)");
}

// The sheets of --layout sheets need a result file of a format with several sheets.
void checkSheetsLayoutResult(const std::vector<std::string>& operands) {
    // The parser has already refused fewer than four operands and more than five, so fewer than
    // five means that ERGEBNIS is absent.
    if (operands.size() < 5)
        throw UsageError("--layout sheets ohne ERGEBNIS: die Aufteilung gilt nur für "
                         "das gespeicherte Ergebnis");
    const std::string& result = operands[4];
    // Tested before the format is looked up from the name, because "-" names no file and gets a
    // message of its own.
    if (result == kStandardStream)
        throw UsageError("--layout sheets mit ERGEBNIS -: die Standardausgabe erhält das "
                         "Ergebnis als CSV, und das fasst nur ein Blatt");
    // Four sheets: one for each of the three sections and the summary. The try covers the choice
    // of the format as well as the sheet count, so a WorkbookError from either becomes a usage
    // error.
    try {
        workbook::checkSheetCountFits(workbook::saveFormatFor(result),
                                      std::filesystem::path(result).filename().string(), 4);
    } catch (const workbook::WorkbookError& error) {
        throw UsageError(std::string("--layout sheets: ") + error.what());
    }
}

// The value of an option that takes one, written after "=" or as the next argument; nothing when
// the argument is not that option. Throws UsageError with `missing` when the value is absent.
std::optional<std::string> optionValue(const std::vector<std::string>& args, std::size_t& i,
                                       std::string_view option, const char* missing) {
    const std::string_view arg = args[i];
    // At the end of arg, substr gives an empty text, so a bare "--mode" falls through to the next
    // test. "--mode=ends" gives "ends"; "--mode=" gives an empty value, which is present and so
    // not reported as missing.
    if (arg.starts_with(option) && arg.substr(option.size(), 1) == "=")
        return std::string(arg.substr(option.size() + 1));
    if (arg != option)
        return std::nullopt;
    // Moves the caller's index too, so the loop does not read the value again as an argument. The
    // value is taken whatever it looks like: "--sheet1 --json" asks for a sheet named "--json".
    if (++i == args.size())
        throw UsageError(missing);
    return args[i];
}

// "Unbekannte Option: --ignore-cas. Meinten Sie --ignore-case?"
UsageError unknownOption(std::string_view arg) {
    std::string message = "Unbekannte Option: " + std::string(arg);
    // Only the part before "=" is compared, or a long value would push the name out of reach:
    // "--mod=ends" is looked up as "--mod".
    const std::string nearest = nearestOption(arg.substr(0, arg.find('=')));
    if (!nearest.empty())
        message += ". Meinten Sie " + nearest + "?";
    return UsageError(message);
}

constexpr const char* kMissingMode = "--mode ohne Vergleich (contains, equals, starts, ends)";
constexpr const char* kMissingLayout = "--layout ohne Aufteilung (single, sheets)";
constexpr const char* kMissingSheet1 = "--sheet1 ohne Tabellenblatt (Name oder Nummer)";
constexpr const char* kMissingSheet2 = "--sheet2 ohne Tabellenblatt (Name oder Nummer)";

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A single dash does not make an option, except in "-h", so "-" passes as an operand for
        // the standard streams.
        if (optionsEnded || (!arg.starts_with("--") && arg != "-h")) {
            line.operands.push_back(args[i]);
        } else if (arg == "--help" || arg == "-h") {
            // Returns at once, so no operands are needed; an error further left has already been
            // thrown.
            line.action = CommandAction::Help;
            return line;
        } else if (arg == "--version") {
            line.action = CommandAction::Version;
            return line;
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--header") {
            line.header1 = line.header2 = true;
        } else if (arg == "--header1") {
            line.header1 = true;
        } else if (arg == "--header2") {
            line.header2 = true;
        } else if (arg == "--json") {
            line.json = true;
        } else if (arg == "--error-values") {
            line.errorValues = true;
        } else if (arg == "--ignore-case") {
            line.options.ignoreCase = true;
        } else if (arg == "--ignore-space") {
            line.options.ignoreSpace = true;
        } else if (arg == "--umlauts") {
            line.options.umlauts = true;
        } else if (arg == "--whole-words") {
            line.options.wholeWords = true;
        } else if (const auto mode = optionValue(args, i, "--mode", kMissingMode)) {
            // optionValue leaves the index alone unless its option matches, which lets these
            // branches try one option after another. A repeated option overwrites the earlier
            // value.
            line.options.mode = modeNamed(*mode);
        } else if (const auto layout = optionValue(args, i, "--layout", kMissingLayout)) {
            line.layout = layoutNamed(*layout);
        } else if (const auto sheet = optionValue(args, i, "--sheet1", kMissingSheet1)) {
            line.sheet1 = sheet;
        } else if (const auto sheet = optionValue(args, i, "--sheet2", kMissingSheet2)) {
            line.sheet2 = sheet;
        } else {
            throw unknownOption(arg);
        }
    }
    // Has to come before the checks below, which index the operands without testing the size.
    if (line.operands.size() < 4 || line.operands.size() > 5)
        throw UsageError(
            "Erwartet werden TABELLE1 SPALTE1 TABELLE2 SPALTE2 und wahlweise ERGEBNIS");
    // Compares descriptors instead of the text "-", so any operand that descriptorNamed resolves
    // to 0 counts as standard input.
    if (descriptorNamed(tableFileName(line.operands[0])) == 0 &&
        descriptorNamed(tableFileName(line.operands[2])) == 0)
        throw UsageError("Nur eine der beiden Tabellen kann \"-\" sein: die Standardeingabe lässt "
                         "sich nur einmal lesen");
    // Checked after the loop because --layout may stand before the operands it depends on.
    if (line.layout == ResultLayout::Sheets)
        checkSheetsLayoutResult(line.operands);
    return line;
}

} // namespace pairsheet
