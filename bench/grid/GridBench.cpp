// The grid store at the size of a big result: 1,000,000 rows x 20 columns of typical cell texts
// (short codes stored inside the cell, names and booking texts in the text arena).
#include "grid/TableGrid.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using pairsheet::TableGrid;

constexpr int kRows = 1000000;
constexpr int kColumns = 20;

// One row's texts: ids, amounts, dates, names and free texts of 5 to 60 bytes.
std::vector<std::string> sampleRow(std::mt19937& random) {
    std::uniform_int_distribution<int> length(5, 60);
    std::vector<std::string> row;
    for (int c = 0; c < kColumns; ++c) {
        std::string text = "INV-" + std::to_string(random() % 10000000);
        text.resize(static_cast<std::size_t>(length(random)), 'x');
        row.push_back(std::move(text));
    }
    return row;
}

std::vector<std::vector<std::string>> sampleRows() {
    std::mt19937 random(42);
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 1000; ++r)
        rows.push_back(sampleRow(random));
    return rows;
}

std::size_t textBytes(const std::vector<std::vector<std::string>>& rows) {
    std::size_t bytes = 0;
    for (const auto& row : rows)
        for (const auto& text : row)
            bytes += text.size();
    return bytes;
}

// Appending row by row, as the match fills "Rest" sections: the row count grows by one each time.
void appendRows(benchmark::State& state) {
    const auto rows = sampleRows();
    for (auto _ : state) {
        TableGrid grid;
        grid.setColumnCount(kColumns);
        for (int r = 0; r < kRows; ++r)
            grid.appendRow(rows[static_cast<std::size_t>(r) % rows.size()]);
        state.counters["bytes_per_cell"] =
            static_cast<double>(grid.memoryBytes()) / (double(kRows) * kColumns);
        state.counters["text_bytes_per_cell"] =
            static_cast<double>(textBytes(rows)) / (double(rows.size()) * kColumns);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(appendRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// An empty grid of kRows x kColumns.
TableGrid sizedGrid() {
    TableGrid grid;
    grid.setColumnCount(kColumns);
    grid.setRowCount(kRows);
    return grid;
}

// Sizing first, then writing, as the match fills the result grid.
void sizeThenFill(benchmark::State& state) {
    const auto rows = sampleRows();
    for (auto _ : state) {
        TableGrid grid = sizedGrid();
        for (int r = 0; r < kRows; ++r) {
            const auto& row = rows[static_cast<std::size_t>(r) % rows.size()];
            for (int c = 0; c < kColumns; ++c)
                grid.setCell(c, r, row[static_cast<std::size_t>(c)]);
        }
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(sizeThenFill)->Unit(benchmark::kMillisecond)->Iterations(3);

// Filling in row order with one call per text, as a load fills a table from a received block.
void fillRowsInRowOrder(benchmark::State& state) {
    const auto rows = sampleRows();
    for (auto _ : state) {
        TableGrid grid = sizedGrid();
        TableGrid::RowFiller filler = grid.fillRows(0, kColumns);
        for (int r = 0; r < kRows; ++r)
            for (const std::string& text : rows[static_cast<std::size_t>(r) % rows.size()])
                filler.text(text);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(fillRowsInRowOrder)->Unit(benchmark::kMillisecond)->Iterations(3);

// The header row that every load inserts above a million sheet rows.
void insertRowAtTop(benchmark::State& state) {
    const auto rows = sampleRows();
    TableGrid grid;
    grid.setColumnCount(kColumns);
    grid.setRowCount(kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            grid.setCell(
                c, r, rows[static_cast<std::size_t>(r) % rows.size()][static_cast<std::size_t>(c)]);
    for (auto _ : state) {
        pairsheet::InsertGridRow(grid, 0);
        state.PauseTiming();
        grid.setRowCount(kRows);
        state.ResumeTiming();
    }
}
BENCHMARK(insertRowAtTop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
