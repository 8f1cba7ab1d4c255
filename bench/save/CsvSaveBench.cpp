// Saving a result of 1,000,000 rows and 12 columns of texts as a CSV file. The texts are made on
// the fly, so the peak memory shown is the writer's own. csv_peer_python.py is the same save with
// Python's csv module, for comparison.
#include "CellTextSource.h"
#include "CsvWriter.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// Texts as a match result holds them: a unique key per row, repeated names of places, numbers
// written as text, marks with umlauts and some empty cells; one in 50 keys holds a ";" to be
// quoted.
class GeneratedResult : public pairsheet::workbook::CellTextSource {
public:
    GeneratedResult(std::uint32_t rows, std::uint32_t columns) : rows_(rows), columns_(columns) {}
    std::uint32_t rowCount() const override { return rows_; }
    std::uint32_t columnCount() const override { return columns_; }
    std::string_view text(std::uint32_t row, std::uint32_t column) const override {
        static const char* const kPlaces[] = {"Köln",      "München", "Düsseldorf",
                                              "Straßburg", "Zürich",  "Graz"};
        switch (column % 4) {
        case 0:
            text_ = "Artikel " + std::to_string(100000 + row) + (row % 50 == 0 ? ";" : "-") +
                    std::to_string(column);
            return text_;
        case 1:
            return kPlaces[(row + column) % 6];
        case 2:
            text_ = std::to_string((row * 37 + column) % 10000) + ",50";
            return text_;
        default:
            return row % 7 == 0 ? std::string_view() : "Übernommen";
        }
    }

private:
    std::uint32_t rows_;
    std::uint32_t columns_;
    mutable std::string text_;
};

double peakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void saveCsv(benchmark::State& state) {
    const GeneratedResult table(1000000, 12);
    state.counters["before_rss_MB"] = peakRssMegabytes();
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("csv-save-bench-" + std::to_string(getpid()) + ".csv");
    for (auto _ : state)
        pairsheet::format_csv::writeCsv(table, file);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.counters["peak_rss_MB"] = peakRssMegabytes();
    std::filesystem::remove(file);
}

BENCHMARK(saveCsv)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
