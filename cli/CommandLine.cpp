#include "CommandLine.h"

#include "SaveFormat.h"
#include "WorkbookError.h"

#include <array>
#include <filesystem>
#include <string_view>
#include <utility>

namespace pairsheet {

namespace {

constexpr std::array<std::pair<std::string_view, MatchMode>, 4> kModes = {{
    {"contains", MatchMode::Contains},
    {"equals", MatchMode::Equals},
    {"starts", MatchMode::Starts},
    {"ends", MatchMode::Ends},
}};

MatchMode modeNamed(std::string_view name) {
    for (const auto& [modeName, mode] : kModes)
        if (name == modeName)
            return mode;
    throw UsageError("Unbekannter Vergleich f\xC3\xBCr --mode: \"" + std::string(name) +
                     "\" (m\xC3\xB6glich: contains, equals, starts, ends)");
}

ResultLayout layoutNamed(std::string_view name) {
    if (name == "single")
        return ResultLayout::Single;
    if (name == "sheets")
        return ResultLayout::Sheets;
    throw UsageError("Unbekannte Aufteilung f\xC3\xBCr --layout: \"" + std::string(name) +
                     "\" (m\xC3\xB6glich: single, sheets)");
}

// The sheets of --layout sheets need a result file of a format with several sheets.
void checkSheetsLayoutResult(const std::vector<std::string>& operands) {
    if (operands.size() < 5)
        throw UsageError("--layout sheets ohne ERGEBNIS: die Aufteilung gilt nur f\xC3\xBCr "
                         "das gespeicherte Ergebnis");
    const std::string& result = operands[4];
    try {
        workbook::checkSheetCountFits(workbook::saveFormatFor(result),
                                      std::filesystem::path(result).filename().string(), 4);
    } catch (const workbook::WorkbookError& error) {
        throw UsageError(std::string("--layout sheets: ") + error.what());
    }
}

} // namespace

std::string_view modeName(MatchMode mode) {
    for (const auto& [name, modeOfName] : kModes)
        if (mode == modeOfName)
            return name;
    throw std::logic_error("mode without a name");
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg.substr(0, 2) != "--") {
            line.operands.push_back(args[i]);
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
        } else if (arg == "--ignore-case") {
            line.options.ignoreCase = true;
        } else if (arg == "--ignore-space") {
            line.options.ignoreSpace = true;
        } else if (arg == "--umlauts") {
            line.options.umlauts = true;
        } else if (arg == "--whole-words") {
            line.options.wholeWords = true;
        } else if (arg.substr(0, 7) == "--mode=") {
            line.options.mode = modeNamed(arg.substr(7));
        } else if (arg.substr(0, 9) == "--layout=") {
            line.layout = layoutNamed(arg.substr(9));
        } else if (arg == "--layout") {
            if (++i == args.size())
                throw UsageError("--layout ohne Aufteilung (single, sheets)");
            line.layout = layoutNamed(args[i]);
        } else if (arg == "--mode") {
            if (++i == args.size())
                throw UsageError("--mode ohne Vergleich (contains, equals, starts, ends)");
            line.options.mode = modeNamed(args[i]);
        } else {
            throw UsageError("Unbekannte Option: " + std::string(arg));
        }
    }
    if (line.operands.size() < 4 || line.operands.size() > 5)
        throw UsageError(
            "Erwartet werden TABELLE1 SPALTE1 TABELLE2 SPALTE2 und wahlweise ERGEBNIS");
    if (line.layout == ResultLayout::Sheets)
        checkSheetsLayoutResult(line.operands);
    return line;
}

} // namespace pairsheet
