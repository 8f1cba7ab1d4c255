// "Speichern" end to end: SaveGridToWorkbook of a result grid through the pairsheet-server
// process, 1,000,000 x 12 as .csv and .xlsx and 65,000 x 12 as .xls. This adds to the writers'
// own benchmarks the value block, its trip over the pipe and the atomic replacement.
// Reports the time per save, the server's processor time and the peak memory of both processes,
// beside the grid's own memory and the bytes of its texts.
#include "automation/Dispatch.h"
#include "exchange/LoadTable.h"
#include "exchange/SaveWorkbook.h"

#include "bench/support/PeakMemory.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using pairsheet::TableGrid;
using pairsheet::bench::cpuSeconds;
using pairsheet::bench::peakRssMegabytes;

// A result grid as a match leaves it: ids, places and amounts as texts, some umlauts.
TableGrid resultGrid(int rows) {
    static const char* const kPlaces[] = {"Köln", "München", "Düsseldorf", "Zürich"};
    TableGrid grid;
    grid.setColumnCount(12);
    grid.setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 12; ++c) {
            switch (c % 3) {
            case 0:
                grid.setCell(c, r, "INV-" + std::to_string(1000000 + r) + "-" + std::to_string(c));
                break;
            case 1:
                grid.setCell(c, r, kPlaces[(r + c) % 4]);
                break;
            default:
                grid.setCell(c, r, std::to_string((r * 37 + c) % 10000) + ",50");
                break;
            }
        }
    return grid;
}

void save(benchmark::State& state, const std::string& extension, int rows) {
    const TableGrid grid = resultGrid(rows);
    const fs::path file =
        fs::temp_directory_path() / ("save-bench-" + std::to_string(getpid()) + extension);
    pairsheet::automation::AutomationRuntime runtime;
    pairsheet::registerSpreadsheetServer(PAIRSHEET_BIN_DIR);
    const double serverBefore = cpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state)
        pairsheet::SaveGridToWorkbook(grid, "Morvalent Pairsheet", file.string());
    state.counters["server_cpu_s"] =
        (cpuSeconds(RUSAGE_CHILDREN) - serverBefore) / static_cast<double>(state.iterations());
    state.counters["program_peak_MB"] = peakRssMegabytes(RUSAGE_SELF);
    state.counters["server_peak_MB"] = peakRssMegabytes(RUSAGE_CHILDREN);
    state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
    // What the peaks are measured against: the grid itself and the bytes of its texts.
    std::size_t textBytes = 0;
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            textBytes += grid.cell(c, r).size();
    state.counters["grid_MB"] = static_cast<double>(grid.memoryBytes()) / (1 << 20);
    state.counters["text_MB"] = static_cast<double>(textBytes) / (1 << 20);
    fs::remove(file);
}

BENCHMARK_CAPTURE(save, csv_1M, ".csv", 1000000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(save, xlsx_1M, ".xlsx", 1000000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(save, xls_65k, ".xls", 65000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
