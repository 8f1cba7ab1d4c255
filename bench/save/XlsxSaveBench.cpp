// Saving a result of 1,000,000 rows and 12 columns of texts as an .xlsx file. The texts are made
// on the fly as each cell is asked for, so the process's peak memory is the writer's own.
// Reports the time per save, the file size and the peak memory.
#include "bench/support/GeneratedResult.h"
#include "bench/support/PeakMemory.h"
#include "formats/xlsx/XlsxWriter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using pairsheet::bench::GeneratedResult;
using pairsheet::bench::peakRssMegabytes;

void saveXlsx(benchmark::State& state) {
    const GeneratedResult table(1000000, 12);
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("xlsx-save-bench-" + std::to_string(getpid()) + ".xlsx");
    for (auto _ : state)
        pairsheet::formats::xlsx::writeXlsx(table, "Morvalent Pairsheet", file);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.counters["peak_rss_MB"] = peakRssMegabytes();
    std::filesystem::remove(file);
}

BENCHMARK(saveXlsx)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
