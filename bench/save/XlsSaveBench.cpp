// Saving a result of 65,000 rows and 12 columns of texts as an .xls file, the largest result the
// format holds in round numbers. Reports the time per save and the process's peak memory, before
// and after saving.
#include "CellTextSource.h"
#include "XlsWriter.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Texts as a match result holds them: a key column with a unique text per row, columns of
// repeated values (names, places, units), numbers written as text, and some umlauts.
class ResultTable : public pairsheet::workbook::CellTextSource {
public:
    ResultTable(std::uint32_t rows, std::uint32_t columns) : columns_(columns) {
        static const char* const kPlaces[] = {"Köln",      "München", "Düsseldorf",
                                              "Straßburg", "Zürich",  "Graz"};
        cells_.reserve(std::size_t{rows} * columns);
        for (std::uint32_t r = 0; r < rows; ++r) {
            for (std::uint32_t c = 0; c < columns; ++c) {
                switch (c % 4) {
                case 0:
                    cells_.push_back("Artikel " + std::to_string(100000 + r) + "-" +
                                     std::to_string(c));
                    break;
                case 1:
                    cells_.push_back(kPlaces[(r + c) % 6]);
                    break;
                case 2:
                    cells_.push_back(std::to_string((r * 37 + c) % 10000) + ",50");
                    break;
                default:
                    cells_.push_back(r % 7 == 0 ? std::string() : "Übernommen");
                    break;
                }
            }
        }
    }
    std::uint32_t rowCount() const override {
        return static_cast<std::uint32_t>(cells_.size() / columns_);
    }
    std::uint32_t columnCount() const override { return columns_; }
    std::string_view text(std::uint32_t row, std::uint32_t column) const override {
        return cells_[std::size_t{row} * columns_ + column];
    }

private:
    std::uint32_t columns_;
    std::vector<std::string> cells_;
};

double peakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void saveXls(benchmark::State& state) {
    const ResultTable table(65000, 12);
    // The table alone, so that the writer's own share of the peak shows.
    state.counters["table_rss_MB"] = peakRssMegabytes();
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("xls-save-bench-" + std::to_string(getpid()) + ".xls");
    for (auto _ : state)
        pairsheet::format_xls::writeXls(table, "Morvalent Pairsheet", file);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.counters["peak_rss_MB"] = peakRssMegabytes();
    std::filesystem::remove(file);
}

BENCHMARK(saveXls)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
