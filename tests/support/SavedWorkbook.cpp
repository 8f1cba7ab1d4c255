/*
 * Reads saved workbooks back through an external Python script and renders in-memory grids in the
 * same text form, so that a test can compare the two as strings. readSavedWorkbook covers the
 * file, expectedWorkbook the grid it was saved from. The sample functions supply grids worth
 * saving, and the last two functions look at what a save left on disk.
 */
#include "tests/support/SavedWorkbook.h"

#include "tests/support/GridDump.h"
#include "tests/support/RunProgram.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace pairsheet::test {

namespace fs = std::filesystem;

std::string readSavedWorkbook(const std::string& kind, const fs::path& file) {
    // runProgram collects standard output alone, so 2>&1 is needed to get the script's error text
    // as well.
    const std::string command = "/usr/bin/python3 '" PAIRSHEET_SAVED_WORKBOOK_READER "' " + kind +
                                " '" + file.string() + "' 2>&1";
    const auto [out, status] = runProgram(command);
    // A failing reader does not throw: its message comes back behind a prefix, so the comparison
    // in the test fails and shows it.
    return status == 0 ? out : "(Lesefehler) " + out;
}

std::string expectedWorkbook(const std::string& sheetName, const GridCells& grid) {
    std::vector<std::string> lines;
    std::istringstream in(dumpGrid(grid));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // npos means the line is empty or holds nothing but "|". Separator rows further up stay, as
    // the loop stops at the last row with text.
    while (!lines.empty() && lines.back().find_first_not_of('|') == std::string::npos)
        lines.pop_back();
    std::string out = sheetName + "\n";
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

TableGrid sampleResultGrid() {
    return makeGrid({
        {"Übereinstimmungen", "", "", "", "", ""},
        {"1", "Schraube", "1,5", "7", "Schraube M4", "100"},
        {"2", "Mutter", "", "9", "Mutter Ü", "0,25"},
        {"", "", "", "", "", ""},
        {"Rest Tabelle 1", "", "", "", "", ""},
        {"3", "Scheibe; rund", "\"zitiert\"", "", "", ""},
        {"", "", "", "", "", ""},
        {"Rest Tabelle 2", "", "", "", "", ""},
        {"", "", "", "4", "  Ende  ", "=A1"},
    });
}

ResultGrid sampleMatchResult() {
    auto table1 = std::make_shared<const TableGrid>(makeGrid({
        {"Spalte 1", "Spalte 2", "Spalte 3"},
        {"INV-1", "Schraube; M4", "1,5"},
        {"INV-2", "", "\"zitiert\""},
        {"", "  MÃ¼ller  ", "0"},
    }));
    auto table2 = std::make_shared<const TableGrid>(makeGrid({
        {"Spalte 1", "Spalte 2"},
        {"Zahlung INV-1 und INV-2", "Ãrger Ã¼Ã"},
        {"INV-1 bar", ""},
        {"nichts", "=A1"},
    }));
    // Rows count from 0, the titles being row 0: INV-1 (row 1) pairs with rows 1 and 2, INV-2 (row
    // 2) with row 1 again, and row 3 of each table is left over.
    ResultGrid result(std::move(table1), std::move(table2), {{1, 1}, {1, 2}, {2, 1}}, {3}, {3});
    result.labelSections({"Nr", "Artikel", "Menge"}, {"Text", "Notiz; lang"});
    return result;
}

std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace pairsheet::test
