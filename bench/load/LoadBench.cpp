// Loading a table of 100,000 rows and 12 columns (.xlsx) and of 65,536 rows, the most an .xls
// sheet holds (.xls), as the "Laden" button does: through the pairsheet-server process, and for
// comparison with the server in-process, which leaves out the pipe between the two. A sparse
// .xlsx (1,000,000 x 30 used range, 201 values) shows what the empty cells of a large used
// range cost, and so does one of 300 numbers and dates in the same used range.
// Reports the time per load, the server's processor time per load, and the peak memory of the
// program and of the server process.
#include "automation/Dispatch.h"
#include "exchange/LoadTable.h"
#include "formats/xls/XlsWriter.h"
#include "formats/xlsx/XlsxWriter.h"
#include "server/SpreadsheetApplication.h"
#include "workbook/CellTextSource.h"

#include "bench/support/PeakMemory.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using pairsheet::bench::cpuSeconds;
using pairsheet::bench::peakRssMegabytes;

// Texts as a table holds them: a key per row, repeated places, numbers as text, some umlauts.
class GeneratedTable : public pairsheet::workbook::CellTextSource {
public:
    GeneratedTable(std::uint32_t rows, std::uint32_t columns) : rows_(rows), columns_(columns) {}
    std::uint32_t rowCount() const override { return rows_; }
    std::uint32_t columnCount() const override { return columns_; }
    std::string_view text(std::uint32_t r, std::uint32_t c) const override {
        static const char* const kPlaces[] = {"Köln", "München", "Düsseldorf", "Zürich"};
        switch (c % 3) {
        case 0:
            buffer_ = "Artikel " + std::to_string(100000 + r) + "-" + std::to_string(c);
            break;
        case 1:
            buffer_ = kPlaces[(r + c) % 4];
            break;
        default:
            buffer_ = std::to_string((r * 37 + c) % 10000) + ",50";
            break;
        }
        return buffer_;
    }

private:
    std::uint32_t rows_;
    std::uint32_t columns_;
    mutable std::string buffer_;
};

// A sheet whose used range is large but almost empty: a few values in the first rows and one
// far-off cell that sets the last used cell.
class SparseTable : public pairsheet::workbook::CellTextSource {
public:
    std::uint32_t rowCount() const override { return kSparseRows; }
    std::uint32_t columnCount() const override { return kSparseColumns; }
    std::string_view text(std::uint32_t r, std::uint32_t c) const override {
        if ((r < 100 && c < 2) || (r == kSparseRows - 1 && c == kSparseColumns - 1)) {
            buffer_ = "Wert " + std::to_string(r) + "-" + std::to_string(c);
            return buffer_;
        }
        return {};
    }

    static constexpr std::uint32_t kSparseRows = 1000000;
    static constexpr std::uint32_t kSparseColumns = 30;

private:
    mutable std::string buffer_;
};

fs::path benchFile(const std::string& name) {
    return fs::temp_directory_path() / ("load-bench-" + std::to_string(getpid()) + name);
}

fs::path input(const std::string& extension, std::uint32_t rows) {
    const fs::path file = benchFile(extension);
    if (!fs::exists(file)) {
        const GeneratedTable table(rows, 12);
        if (extension == ".xls")
            pairsheet::formats::xls::writeXls(table, "Tabelle1", file);
        else
            pairsheet::formats::xlsx::writeXlsx(table, "Tabelle1", file);
    }
    return file;
}

fs::path sparseInput() {
    const fs::path file = benchFile("-sparse.xlsx");
    if (!fs::exists(file))
        pairsheet::formats::xlsx::writeXlsx(SparseTable(), "Tabelle1", file);
    return file;
}

// Numbers and dates spread over the used range, the last of them in its far corner.
fs::path sparseMixedInput() {
    const fs::path file = benchFile("-sparse-mixed.xlsx");
    if (fs::exists(file))
        return file;
    lxw_workbook* book = workbook_new(file.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Tabelle1");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    constexpr std::uint32_t kValues = 300;
    const std::uint32_t lastRow = SparseTable::kSparseRows - 1;
    const std::uint32_t lastColumn = SparseTable::kSparseColumns - 1;
    for (std::uint32_t i = 0; i < kValues; ++i) {
        const bool last = i == kValues - 1;
        const std::uint32_t row = last ? lastRow : i * (lastRow / kValues);
        const auto column = static_cast<lxw_col_t>(last ? lastColumn : i % lastColumn);
        worksheet_write_number(sheet, row, column, i % 2 == 0 ? i * 1.5 : 46000.0 + i,
                               i % 2 == 0 ? nullptr : date);
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        throw std::runtime_error("cannot write " + file.string());
    return file;
}

void load(benchmark::State& state, const fs::path& file, bool inProcess) {
    const pairsheet::automation::AutomationRuntime runtime;
    if (inProcess)
        pairsheet::automation::registerServer(
            "Excel.Application", [] { return pairsheet::server::makeSpreadsheetApplication(); });
    else
        pairsheet::registerSpreadsheetServer(PAIRSHEET_BIN_DIR);
    int loadedRows = 0;
    const double serverCpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state)
        loadedRows = pairsheet::loadTable(file.string()).rowCount() - 1;
    state.counters["rows"] = loadedRows;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
    state.counters["peak_rss_MB"] = peakRssMegabytes(RUSAGE_SELF);
    if (!inProcess) {
        // The machine may be shared: processor time says more than wall time there.
        state.counters["server_cpu_s"] = (cpuSeconds(RUSAGE_CHILDREN) - serverCpuBefore) /
                                         static_cast<double>(state.iterations());
        state.counters["server_peak_rss_MB"] = peakRssMegabytes(RUSAGE_CHILDREN);
    }
    pairsheet::automation::unregisterServer("Excel.Application");
}

void loadXlsxThroughServer(benchmark::State& state) {
    load(state, input(".xlsx", 100000), false);
}
void loadXlsThroughServer(benchmark::State& state) {
    load(state, input(".xls", 65536), false);
}
void loadSparseXlsxThroughServer(benchmark::State& state) {
    load(state, sparseInput(), false);
}
void loadSparseMixedXlsxThroughServer(benchmark::State& state) {
    load(state, sparseMixedInput(), false);
}
void loadXlsxInProcess(benchmark::State& state) {
    load(state, input(".xlsx", 100000), true);
}
void loadXlsInProcess(benchmark::State& state) {
    load(state, input(".xls", 65536), true);
}

BENCHMARK(loadXlsxThroughServer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(loadXlsThroughServer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(loadSparseXlsxThroughServer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(loadSparseMixedXlsxThroughServer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(loadXlsxInProcess)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(loadXlsInProcess)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* name : {".xls", ".xlsx", "-sparse.xlsx", "-sparse-mixed.xlsx"})
        fs::remove(benchFile(name));
    return 0;
}
