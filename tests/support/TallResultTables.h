#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace pairsheet::test {

// Two CSV tables whose result is longer than any workbook sheet: table 1 holds 1,100,000 keys
// "Nr0000001" ... (fixed width, so no key is part of another), table 2 one text naming a key and
// one naming none. Matching column 1 with column 1 gives 1 pair and 1,099,999 rows left over in
// table 1: a result of 1,100,009 rows, more than the 1,048,576 of .xlsx and .ods.
struct TallResultTables {
    static constexpr int kTable1Rows = 1100000;
    static constexpr int kResultRows = 1100009;
    static constexpr const char* kPairedKey = "Nr0000042";

    explicit TallResultTables(const std::filesystem::path& folder)
        : table1(folder / "lang.csv"), table2(folder / "buchungen.csv") {
        std::string keys;
        keys.reserve(static_cast<std::size_t>(kTable1Rows) * 10);
        char key[16];
        for (int n = 1; n <= kTable1Rows; ++n) {
            std::snprintf(key, sizeof key, "Nr%07d\n", n);
            keys += key;
        }
        std::ofstream(table1, std::ios::binary) << keys;
        std::ofstream(table2, std::ios::binary) << "Buchung " << kPairedKey << "\nohne Nummer\n";
    }

    // The result grid, one row per line, cells joined by "|".
    static std::string resultDump() {
        std::string dump = "Übereinstimmungen|\n|\n";
        dump += std::string(kPairedKey) + "|Buchung " + kPairedKey + "\n|\nRest Tabelle 1|\n|\n";
        char line[16];
        for (int n = 1; n <= kTable1Rows; ++n) {
            std::snprintf(line, sizeof line, "Nr%07d|\n", n);
            if (kPairedKey + std::string("|\n") != line)
                dump += line;
        }
        dump += "|\nRest Tabelle 2|\n|\nohne Nummer|\n";
        return dump;
    }

    // What a save of that result as .xlsx says, for a file of this name.
    static std::string xlsxRefusal(const std::string& fileName) {
        return "Die Datei \"" + fileName +
               "\" kann nicht gespeichert werden: Das Ergebnis hat 1.100.009 Zeilen, eine "
               "Excel-Arbeitsmappe (.xlsx) fasst aber höchstens 1.048.576 Zeilen. "
               "Speichern Sie als .csv.";
    }

    std::filesystem::path table1;
    std::filesystem::path table2;
};

} // namespace pairsheet::test
