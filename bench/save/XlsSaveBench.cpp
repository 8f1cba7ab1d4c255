// Saving a result of 65,000 rows and 12 columns of texts as an .xls file, the largest result the
// format holds in round numbers. Reports the time per save and the process's peak memory, before
// and after saving.
#include "bench/support/GeneratedResult.h"
#include "bench/support/PeakMemory.h"
#include "formats/xls/XlsWriter.h"
#include "workbook/CellTextSource.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using pairsheet::bench::GeneratedResult;
using pairsheet::bench::peakRssMegabytes;

// The generated texts held in memory, as the grid holds a result before it is saved.
class ResultTable : public pairsheet::workbook::CellTextSource {
public:
    ResultTable(std::uint32_t rows, std::uint32_t columns) : columns_(columns) {
        const GeneratedResult texts(rows, columns);
        cells_.reserve(std::size_t{rows} * columns);
        for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t c = 0; c < columns; ++c)
                cells_.emplace_back(texts.text(r, c));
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

void saveXls(benchmark::State& state) {
    const ResultTable table(65000, 12);
    // The table alone, so that the writer's own share of the peak shows.
    state.counters["table_rss_MB"] = peakRssMegabytes();
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("xls-save-bench-" + std::to_string(getpid()) + ".xls");
    for (auto _ : state)
        pairsheet::formats::xls::writeXls(table, "Morvalent Pairsheet", file);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.counters["peak_rss_MB"] = peakRssMegabytes();
    std::filesystem::remove(file);
}

BENCHMARK(saveXls)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
