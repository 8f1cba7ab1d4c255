// Saving a result of 1,000,000 rows and 12 columns of texts as an .xlsx file. The texts are made
// on the fly as each cell is asked for, so the process's peak memory is the writer's own.
// Reports the time per save, the file size and the peak memory.
#include "CellTextSource.h"
#include "XlsxWriter.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// Texts as a match result holds them: a key column with a unique text per row, columns of
// repeated values (names, places, units), numbers written as text, and some umlauts.
class GeneratedResult : public pairsheet::workbook::CellTextSource {
public:
    GeneratedResult(std::uint32_t rows, std::uint32_t columns) : rows_(rows), columns_(columns) {}
    std::uint32_t rowCount() const override { return rows_; }
    std::uint32_t columnCount() const override { return columns_; }
    std::string_view text(std::uint32_t r, std::uint32_t c) const override {
        static const char* const kPlaces[] = {"Köln",      "München", "Düsseldorf",
                                              "Straßburg", "Zürich",  "Graz"};
        switch (c % 4) {
        case 0:
            buffer_ = "Artikel " + std::to_string(100000 + r) + "-" + std::to_string(c);
            break;
        case 1:
            buffer_ = kPlaces[(r + c) % 6];
            break;
        case 2:
            buffer_ = std::to_string((r * 37 + c) % 10000) + ",50";
            break;
        default:
            buffer_ = r % 7 == 0 ? "" : "Übernommen";
            break;
        }
        return buffer_;
    }

private:
    std::uint32_t rows_;
    std::uint32_t columns_;
    mutable std::string buffer_;
};

double peakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void saveXlsx(benchmark::State& state) {
    const GeneratedResult table(1000000, 12);
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("xlsx-save-bench-" + std::to_string(getpid()) + ".xlsx");
    for (auto _ : state)
        pairsheet::format_xlsx::writeXlsx(table, "Morvalent Pairsheet", file);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.counters["peak_rss_MB"] = peakRssMegabytes();
    std::filesystem::remove(file);
}

BENCHMARK(saveXlsx)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
