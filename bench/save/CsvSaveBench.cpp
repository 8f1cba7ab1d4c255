// Saving a result of 1,000,000 rows and 12 columns of texts as a CSV file. The texts are made on
// the fly, so the peak memory shown is the writer's own. csv_peer_python.py is the same save with
// Python's csv module, for comparison.
#include "bench/support/GeneratedResult.h"
#include "bench/support/PeakMemory.h"
#include "formats/csv/CsvWriter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using pairsheet::bench::GeneratedResult;
using pairsheet::bench::peakRssMegabytes;

void saveCsv(benchmark::State& state) {
    const GeneratedResult table(1000000, 12, GeneratedResult::Keys::SomeWithSemicolon);
    state.counters["before_rss_MB"] = peakRssMegabytes();
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("csv-save-bench-" + std::to_string(getpid()) + ".csv");
    for (auto _ : state)
        pairsheet::formats::csv::writeCsv(table, file);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.counters["peak_rss_MB"] = peakRssMegabytes();
    std::filesystem::remove(file);
}

BENCHMARK(saveCsv)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
