// One load or one save as the window does it, through a pairsheet-server process, for the side by
// side comparison with other programs (compare.py). Prints one JSON line with the processor time
// and the peak memory of this program and of the server separately:
//   run_once load FILE          "Laden" of FILE
//   run_once save-csv ROWS FILE "Speichern" of ROWS x 12 texts as .csv (the texts of
//                               bench/save/csv_peer_python.py); the grid is filled before the
//                               clock starts, as a match leaves it
#include "automation/Dispatch.h"
#include "exchange/LoadTable.h"
#include "exchange/SaveWorkbook.h"

#include "bench/support/PeakMemory.h"

#include <sys/resource.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

using pairsheet::TableGrid;
using pairsheet::bench::cpuSeconds;
using pairsheet::bench::peakRssMegabytes;

std::string csvPeerText(int r, int c) {
    static const char* const kPlaces[] = {"Köln",      "München", "Düsseldorf",
                                          "Straßburg", "Zürich",  "Graz"};
    switch (c % 4) {
    case 0:
        return "Artikel " + std::to_string(100000 + r) + (r % 50 == 0 ? ";" : "-") +
               std::to_string(c);
    case 1:
        return kPlaces[(r + c) % 6];
    case 2:
        return std::to_string((r * 37 + c) % 10000) + ",50";
    default:
        return r % 7 == 0 ? "" : "Übernommen";
    }
}

TableGrid csvPeerGrid(int rows) {
    constexpr int kColumns = 12;
    TableGrid grid;
    grid.setColumnCount(kColumns);
    grid.setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c)
            grid.setCell(c, r, csvPeerText(r, c));
    return grid;
}

void printFigures(const TableGrid& grid, double programCpuBefore) {
    std::printf("{\"rows\":%d,\"columns\":%d,\"program_cpu_s\":%.3f,\"server_cpu_s\":%.3f,"
                "\"program_peak_mb\":%.1f,\"server_peak_mb\":%.1f}\n",
                grid.rowCount(), grid.columnCount(), cpuSeconds(RUSAGE_SELF) - programCpuBefore,
                cpuSeconds(RUSAGE_CHILDREN), peakRssMegabytes(RUSAGE_SELF),
                peakRssMegabytes(RUSAGE_CHILDREN));
}

} // namespace

int main(int argc, char** argv) {
    const std::string work = argc == 3 || argc == 4 ? argv[1] : "";
    if (!(work == "load" && argc == 3) && !(work == "save-csv" && argc == 4)) {
        std::cerr << "usage: run_once load FILE | run_once save-csv ROWS FILE\n";
        return 2;
    }
    try {
        const pairsheet::automation::AutomationRuntime runtime;
        pairsheet::registerSpreadsheetServer(PAIRSHEET_BIN_DIR);
        if (work == "load") {
            const TableGrid table = pairsheet::loadTable(argv[2]);
            printFigures(table, 0.0);
        } else {
            const TableGrid grid = csvPeerGrid(std::stoi(argv[2]));
            const double programCpuBefore = cpuSeconds(RUSAGE_SELF);
            pairsheet::SaveGridToWorkbook(grid, "Morvalent Pairsheet", argv[3]);
            printFigures(grid, programCpuBefore);
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
