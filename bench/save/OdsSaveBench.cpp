// Saving a result of 1,000,000 rows and 12 columns of texts as an .ods file. The texts are made on
// the fly, so the peak memory shown is the writer's own. ods_peer_ssconvert.sh is gnumeric's
// ssconvert turning the same texts from CSV into .ods, for comparison.
#include "bench/support/GeneratedResult.h"
#include "bench/support/PeakMemory.h"
#include "formats/ods/OdsWriter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using pairsheet::bench::GeneratedResult;
using pairsheet::bench::peakRssMegabytes;

void saveOds(benchmark::State& state) {
    const GeneratedResult table(1000000, 12, GeneratedResult::Keys::SomeWithSemicolon);
    state.counters["before_rss_MB"] = peakRssMegabytes();
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("ods-save-bench-" + std::to_string(getpid()) + ".ods");
    for (auto _ : state)
        pairsheet::formats::ods::writeOds(table, "Morvalent Pairsheet", file);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.counters["peak_rss_MB"] = peakRssMegabytes();
    std::filesystem::remove(file);
}

BENCHMARK(saveOds)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
