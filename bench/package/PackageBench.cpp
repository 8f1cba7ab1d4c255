// The XML reader on a part that is one start tag with an attribute of 1 to 30 MiB, fed in the
// 64 KiB pieces a zip member arrives in: the time per MiB stays the same at every size. The
// .xlsx reader on 3,000 tabs that all name one part of 2,000 rows, of which only the first is read.
// And the .xlsx and .ods readers alone, in this process, on a generated sheet of 10,000 and
// 200,000 rows x 10 texts: the XML walk without the server and the pipe (the smaller one for
// counting instructions under callgrind).
#include "bench/support/GeneratedResult.h"
#include "formats/ods/OdsReader.h"
#include "formats/ods/OdsWriter.h"
#include "formats/package/XmlStreamParser.h"
#include "formats/xlsx/XlsxReader.h"
#include "formats/xlsx/XlsxWriter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using pairsheet::formats::package::XmlAttributes;
using pairsheet::formats::package::XmlName;
using pairsheet::formats::package::XmlStreamHandler;
using pairsheet::formats::package::XmlStreamParser;

class AttributeLength : public XmlStreamHandler {
public:
    std::size_t length = 0;
    void startElement(const XmlName&, const XmlAttributes& attributes) override {
        if (const std::string_view* value = attributes.find("v"))
            length = value->size();
    }
    void endElement(const XmlName&) override {}
    void characters(std::string_view) override {}
};

void parseOneHugeStartTag(benchmark::State& state) {
    const std::size_t mebibytes = static_cast<std::size_t>(state.range(0));
    const std::string document = "<a><b v=\"" + std::string(mebibytes << 20, 'x') + "\"/></a>";
    const std::string_view whole(document);
    constexpr std::size_t kPiece = 64 * 1024;
    for (auto _ : state) {
        AttributeLength handler;
        XmlStreamParser parser(handler, "bench.xlsx", "xl/worksheets/sheet1.xml");
        for (std::size_t at = 0; at < whole.size(); at += kPiece)
            parser.feed(whole.substr(at, kPiece));
        parser.finish();
        benchmark::DoNotOptimize(handler.length);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}

void readManySheetsOnOnePart(benchmark::State& state) {
    const std::filesystem::path file =
        std::filesystem::path(PAIRSHEET_TEST_DATA_DIR) / "xlsx/many_sheets_one_part/input.xlsx";
    for (auto _ : state) {
        const auto book = pairsheet::formats::xlsx::readXlsx(file);
        state.counters["sheets"] = static_cast<double>(book.sheets.size());
        state.counters["rows"] = book.sheets.front().lastRow();
    }
}

std::filesystem::path generatedSheet(std::uint32_t rows, const std::string& extension) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("package-bench-" + std::to_string(getpid()) + "-" + std::to_string(rows) + extension);
    if (!std::filesystem::exists(file)) {
        const pairsheet::bench::GeneratedResult table(rows, 10);
        if (extension == ".ods")
            pairsheet::formats::ods::writeOds(table, "Tabelle1", file);
        else
            pairsheet::formats::xlsx::writeXlsx(table, "Tabelle1", file);
    }
    return file;
}

template <typename Read>
void readGeneratedSheet(benchmark::State& state, const std::string& extension, Read&& read) {
    const std::filesystem::path file =
        generatedSheet(static_cast<std::uint32_t>(state.range(0)), extension);
    for (auto _ : state) {
        const auto book = read(file);
        state.counters["rows"] = book.sheets.front().lastRow();
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    std::filesystem::remove(file);
}

void readGeneratedXlsx(benchmark::State& state) {
    readGeneratedSheet(state, ".xlsx",
                       [](const auto& file) { return pairsheet::formats::xlsx::readXlsx(file); });
}

void readGeneratedOds(benchmark::State& state) {
    readGeneratedSheet(state, ".ods",
                       [](const auto& file) { return pairsheet::formats::ods::readOds(file); });
}

BENCHMARK(parseOneHugeStartTag)->Arg(1)->Arg(4)->Arg(16)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(readManySheetsOnOnePart)->Unit(benchmark::kMillisecond);
BENCHMARK(readGeneratedXlsx)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(readGeneratedOds)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
