// Decoder throughput, measured in one run against two peers on the same
// output: memcpy of the same number of bytes, and LZ4_decompress_safe on
// the same data compressed by LZ4. Prints the ratios and the decoder's
// time per token, and the compression ratios of the archive writer (greedy
// and optimal) and of LZ4.
//
//   decoder_bench [--benchmark_min_time=...] [other Google Benchmark flags]
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lz4hc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sample_data.h"
#include "stream_decoder.h"
#include "stream_encoder.h"

namespace {

constexpr std::size_t kDataSize = 2 * 1024 * 1024;

struct DataSet {
    std::string name;
    std::vector<std::uint8_t> original;
    std::vector<std::uint8_t> greedy;   // our stream, greedy parse
    std::vector<std::uint8_t> optimal;  // our stream, optimal parse (decoded below)
    std::size_t optimalTokens = 0;      // tokens of that parse
    std::vector<char> lz4;              // LZ4 default
    std::size_t lz4HcSize = 0;          // LZ4 HC at its highest level, for the ratio only
};

std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& data, ParseStrategy strategy)
{
    EncoderOptions options;
    options.strategy = strategy;
    return compressStream(data.data(), data.size(), options);
}

DataSet makeDataSet(const std::string& name, std::vector<std::uint8_t> original)
{
    DataSet set;
    set.name = name;
    set.original = std::move(original);
    set.greedy = encode(set.original, ParseStrategy::greedy);
    EncoderOptions options;
    options.strategy = ParseStrategy::optimal;
    const std::vector<StreamToken> tokens = parseStream(set.original.data(), set.original.size(), options);
    set.optimal = writeStream(set.original.data(), set.original.size(), tokens);
    set.optimalTokens = tokens.size();

    const int size = int(set.original.size());
    const char* source = reinterpret_cast<const char*>(set.original.data());
    std::vector<char> bound(std::size_t(LZ4_compressBound(size)));
    set.lz4.assign(bound.begin(),
                   bound.begin() + LZ4_compress_default(source, bound.data(), size, int(bound.size())));
    set.lz4HcSize = std::size_t(
        LZ4_compress_HC(source, bound.data(), size, int(bound.size()), LZ4HC_CLEVEL_MAX));

    // Every peer must give back the original before it is timed.
    std::vector<std::uint8_t> check(set.original.size());
    DecodeResult result;
    for (const auto* stream : {&set.greedy, &set.optimal}) {
        if (!decompressBlock(check.data(), check.size(), stream->data(), stream->size(), &result) ||
            result.produced != check.size() || check != set.original) {
            std::fprintf(stderr, "%s: our stream does not decode to the original\n", name.c_str());
            std::exit(1);
        }
    }
    if (LZ4_decompress_safe(set.lz4.data(), reinterpret_cast<char*>(check.data()), int(set.lz4.size()),
                            int(check.size())) != size ||
        check != set.original) {
        std::fprintf(stderr, "%s: LZ4 does not decode to the original\n", name.c_str());
        std::exit(1);
    }
    return set;
}

void decodeOurs(benchmark::State& state, const DataSet* set)
{
    std::vector<std::uint8_t> out(set->original.size());
    for (auto _ : state) {
        bool ok = decompressBlock(out.data(), out.size(), set->optimal.data(), set->optimal.size(), nullptr);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size()));
}

void copyMemory(benchmark::State& state, const DataSet* set)
{
    std::vector<std::uint8_t> out(set->original.size());
    for (auto _ : state) {
        std::memcpy(out.data(), set->original.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size()));
}

void decodeLz4(benchmark::State& state, const DataSet* set)
{
    std::vector<char> out(set->original.size());
    for (auto _ : state) {
        int n = LZ4_decompress_safe(set->lz4.data(), out.data(), int(set->lz4.size()), int(out.size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size()));
}

// Keeps the time per iteration of every run, for the ratios printed after
// the usual table.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                secondsPerIteration[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
        }
    }

    std::map<std::string, double> secondsPerIteration;
};

double megabytesPerSecond(std::size_t bytes, double seconds)
{
    return seconds > 0 ? double(bytes) / seconds / 1e6 : 0.0;
}

double ratio(std::size_t part, std::size_t whole)
{
    return whole ? double(part) / double(whole) : 0.0;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::vector<DataSet> sets;
    sets.push_back(makeDataSet("japanese_text", makeJapaneseText(kDataSize, 1)));
    sets.push_back(makeDataSet("game_data", makeGameData(kDataSize, 2)));
    sets.push_back(makeDataSet("repetitive", makeRepetitiveData(kDataSize, 3)));

    for (const DataSet& set : sets) {
        benchmark::RegisterBenchmark(("decoder/" + set.name).c_str(), decodeOurs, &set);
        benchmark::RegisterBenchmark(("memcpy/" + set.name).c_str(), copyMemory, &set);
        benchmark::RegisterBenchmark(("lz4/" + set.name).c_str(), decodeLz4, &set);
    }
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Time per token shows what the format costs: each token's control bits
    // must be decoded before the next token's position is known.
    std::printf("\nDecoder output throughput (MB/s) and ratios, same run\n");
    std::printf("%-14s %10s %10s %10s %16s %14s %14s\n", "data", "decoder", "memcpy", "lz4", "decoder/memcpy",
                "decoder/lz4", "ns per token");
    for (const DataSet& set : sets) {
        auto& t = reporter.secondsPerIteration;
        auto found = [&](const std::string& kind) {
            auto it = t.find(kind + "/" + set.name);
            return it == t.end() ? 0.0 : it->second;
        };
        double ours = found("decoder"), copy = found("memcpy"), lz4 = found("lz4");
        if (ours == 0 || copy == 0 || lz4 == 0)
            continue;  // filtered out by --benchmark_filter
        std::size_t n = set.original.size();
        std::printf("%-14s %10.0f %10.0f %10.0f %16.3f %14.3f %14.2f\n", set.name.c_str(),
                    megabytesPerSecond(n, ours), megabytesPerSecond(n, copy), megabytesPerSecond(n, lz4),
                    copy / ours, lz4 / ours, ours * 1e9 / double(set.optimalTokens));
    }

    std::printf("\nCompressed size / original size (smaller is better)\n");
    std::printf("%-14s %10s %10s %10s %10s %10s %18s\n", "data", "original", "greedy", "optimal", "lz4",
                "lz4hc-12", "optimal vs greedy");
    for (const DataSet& set : sets) {
        std::size_t n = set.original.size();
        std::printf("%-14s %10zu %10.4f %10.4f %10.4f %10.4f %17.2f%%\n", set.name.c_str(), n,
                    ratio(set.greedy.size(), n), ratio(set.optimal.size(), n), ratio(set.lz4.size(), n),
                    ratio(set.lz4HcSize, n), 100.0 * (1.0 - ratio(set.optimal.size(), set.greedy.size())));
    }
    return 0;
}
