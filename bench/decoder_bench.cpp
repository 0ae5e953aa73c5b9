// Decoder throughput, measured in one run against peers on the same
// output: memcpy of the same number of bytes, LZ4_decompress_safe on the
// same data compressed by LZ4, and raw DEFLATE, the nearest format of the
// decoder's class, decoded by zlib's inflate and by libdeflate, both from
// streams made at their best levels. Prints the ratios and the decoder's
// time per token, and the compressed sizes of the archive writer (greedy
// and optimal) and of every peer.
//
//   decoder_bench [--benchmark_min_time=...] [--benchmark_repetitions=N]
//                 [other Google Benchmark flags]
//
// With repetitions (run in rounds of every benchmark once, in random
// order), the table gives medians, and a second table the spread of the
// ratios of repetitions that ran in the same round.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <lz4.h>
#include <lz4hc.h>
#include <zlib.h>

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <map>
#include <string>
#include <vector>

#include "sample_data.h"
#include "archive/stream_decoder.h"
#include "archive_writer/stream_encoder.h"

namespace {

constexpr size_t kDataSize = 2 * 1024 * 1024;

struct DataSet {
    std::string name;
    std::vector<uint8_t> original;
    std::vector<uint8_t> greedy;  // our stream, greedy parse
    std::vector<uint8_t> optimal; // our stream, optimal parse (decoded below)
    size_t optimalTokens = 0;     // tokens of that parse
    std::vector<char> lz4;        // LZ4 default
    size_t lz4HcSize = 0;         // LZ4 HC at its highest level, for the ratio only
    std::vector<uint8_t> zlib;    // raw DEFLATE by zlib, level 9
    std::vector<uint8_t> deflate; // raw DEFLATE by libdeflate, level 12
};

// Raw DEFLATE (no zlib header or checksum), as libdeflate decodes it, so
// that neither peer pays for a checksum our format does not have.
constexpr int kRawDeflateWindowBits = -15;

std::vector<uint8_t> compressZlib(const std::vector<uint8_t>& data) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, kRawDeflateWindowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::vector<uint8_t> out(deflateBound(&z, uLong(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return status == Z_STREAM_END ? out : std::vector<uint8_t>{};
}

// One inflate of the whole stream into out; true when it ends exactly there.
bool inflateZlib(z_stream& z, const std::vector<uint8_t>& in, uint8_t* out, size_t size) {
    if (inflateReset(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out;
    z.avail_out = uInt(size);
    return inflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out == size;
}

std::vector<uint8_t> compressLibdeflate(const std::vector<uint8_t>& data) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(12);
    if (!c) return {};
    std::vector<uint8_t> out(libdeflate_deflate_compress_bound(c, data.size()));
    out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

std::vector<uint8_t> encode(const std::vector<uint8_t>& data, ParseStrategy strategy) {
    EncoderOptions options;
    options.strategy = strategy;
    return compressStream(data.data(), data.size(), options);
}

DataSet makeDataSet(const std::string& name, std::vector<uint8_t> original) {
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
    std::vector<char> bound(size_t(LZ4_compressBound(size)));
    set.lz4.assign(bound.begin(), bound.begin() + LZ4_compress_default(source, bound.data(), size, int(bound.size())));
    set.lz4HcSize = size_t(LZ4_compress_HC(source, bound.data(), size, int(bound.size()), LZ4HC_CLEVEL_MAX));

    // Every peer must give back the original before it is timed.
    std::vector<uint8_t> check(set.original.size());
    DecodeResult result;
    for (const auto* stream : {&set.greedy, &set.optimal}) {
        if (!decompressBlock(check.data(), check.size(), stream->data(), stream->size(), &result) ||
            result.produced != check.size() || check != set.original) {
            fprintf(stderr, "%s: our stream does not decode to the original\n", name.c_str());
            exit(1);
        }
    }
    if (LZ4_decompress_safe(set.lz4.data(), reinterpret_cast<char*>(check.data()), int(set.lz4.size()),
                            int(check.size())) != size ||
        check != set.original) {
        fprintf(stderr, "%s: LZ4 does not decode to the original\n", name.c_str());
        exit(1);
    }

    set.zlib = compressZlib(set.original);
    z_stream z{};
    bool zlibOk = !set.zlib.empty() && inflateInit2(&z, kRawDeflateWindowBits) == Z_OK;
    if (zlibOk) {
        std::fill(check.begin(), check.end(), 0);
        zlibOk = inflateZlib(z, set.zlib, check.data(), check.size()) && check == set.original;
        inflateEnd(&z);
    }
    if (!zlibOk) {
        fprintf(stderr, "%s: zlib does not decode to the original\n", name.c_str());
        exit(1);
    }

    set.deflate = compressLibdeflate(set.original);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::fill(check.begin(), check.end(), 0);
    const bool deflateOk = !set.deflate.empty() && d &&
                           libdeflate_deflate_decompress(d, set.deflate.data(), set.deflate.size(), check.data(),
                                                         check.size(), NULL) == LIBDEFLATE_SUCCESS &&
                           check == set.original;
    libdeflate_free_decompressor(d);
    if (!deflateOk) {
        fprintf(stderr, "%s: libdeflate does not decode to the original\n", name.c_str());
        exit(1);
    }
    return set;
}

void decodeOurs(benchmark::State& state, const DataSet* set) {
    std::vector<uint8_t> out(set->original.size());
    for (auto _ : state) {
        bool ok = decompressBlock(out.data(), out.size(), set->optimal.data(), set->optimal.size(), NULL);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

void copyMemory(benchmark::State& state, const DataSet* set) {
    std::vector<uint8_t> out(set->original.size());
    for (auto _ : state) {
        memcpy(out.data(), set->original.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

void decodeLz4(benchmark::State& state, const DataSet* set) {
    std::vector<char> out(set->original.size());
    for (auto _ : state) {
        int n = LZ4_decompress_safe(set->lz4.data(), out.data(), int(set->lz4.size()), int(out.size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

void decodeZlib(benchmark::State& state, const DataSet* set) {
    std::vector<uint8_t> out(set->original.size());
    z_stream z{};
    if (inflateInit2(&z, kRawDeflateWindowBits) != Z_OK) {
        state.SkipWithError("inflateInit2 failed");
        return;
    }
    for (auto _ : state) {
        bool ok = inflateZlib(z, set->zlib, out.data(), out.size());
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    inflateEnd(&z);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

void decodeLibdeflate(benchmark::State& state, const DataSet* set) {
    std::vector<uint8_t> out(set->original.size());
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d) {
        state.SkipWithError("libdeflate_alloc_decompressor failed");
        return;
    }
    for (auto _ : state) {
        libdeflate_result r =
            libdeflate_deflate_decompress(d, set->deflate.data(), set->deflate.size(), out.data(), out.size(), NULL);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    libdeflate_free_decompressor(d);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

// Keeps the time per iteration of every repetition of every benchmark, by
// its registered name, for the ratios printed after the usual table.
class RecordingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
                secondsPerIteration[run.run_name.function_name].push_back(run.real_accumulated_time /
                                                                          double(run.iterations));
        }
    }

    std::map<std::string, std::vector<double>> secondsPerIteration;
};

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double megabytesPerSecond(size_t bytes, double seconds) {
    return seconds > 0 ? double(bytes) / seconds / 1e6 : 0.0;
}

double ratio(size_t part, size_t whole) {
    return whole ? double(part) / double(whole) : 0.0;
}

} // namespace

int main(int argc, char** argv) {
    // Repetitions run in rounds, every benchmark once a round, unless the
    // command line says otherwise; so the i-th repetitions of two
    // benchmarks ran close together and their ratio is a fair one.
    std::vector<char*> args(argv, argv + argc);
    bool interleavingGiven = false;
    for (int i = 1; i < argc; ++i)
        interleavingGiven = interleavingGiven || strncmp(argv[i], "--benchmark_enable_random_interleaving",
                                                         strlen("--benchmark_enable_random_interleaving")) == 0;
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!interleavingGiven) args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    args.push_back(NULL);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    std::vector<DataSet> sets;
    sets.push_back(makeDataSet("japanese_text", makeJapaneseText(kDataSize, 1)));
    sets.push_back(makeDataSet("game_data", makeGameData(kDataSize, 2)));
    sets.push_back(makeDataSet("repetitive", makeRepetitiveData(kDataSize, 3)));

    for (const DataSet& set : sets) {
        benchmark::RegisterBenchmark(("decoder/" + set.name).c_str(), decodeOurs, &set);
        benchmark::RegisterBenchmark(("memcpy/" + set.name).c_str(), copyMemory, &set);
        benchmark::RegisterBenchmark(("lz4/" + set.name).c_str(), decodeLz4, &set);
        benchmark::RegisterBenchmark(("zlib/" + set.name).c_str(), decodeZlib, &set);
        benchmark::RegisterBenchmark(("libdeflate/" + set.name).c_str(), decodeLibdeflate, &set);
    }
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const char* const kPeers[] = {"memcpy", "lz4", "zlib", "libdeflate"};
    auto times = [&](const DataSet& set, const std::string& kind) -> const std::vector<double>* {
        auto it = reporter.secondsPerIteration.find(kind + "/" + set.name);
        return it == reporter.secondsPerIteration.end() ? NULL : &it->second;
    };

    // Throughput from the median time of each benchmark's repetitions;
    // ratios are our decoder's throughput over each peer's. Time per token
    // shows what the format costs: each token's control bits must be
    // decoded before the next token's position is known.
    printf("\nOutput throughput (MB/s, median of repetitions) and decoder / peer, same run\n");
    printf("%-14s %9s %9s %9s %9s %10s %8s %8s %8s %10s %7s\n", "data", "decoder", "memcpy", "lz4", "zlib",
           "libdeflate", "/memcpy", "/lz4", "/zlib", "/libdeflate", "ns/tok");
    for (const DataSet& set : sets) {
        const std::vector<double>* ours = times(set, "decoder");
        if (!ours) continue; // filtered out by --benchmark_filter
        const size_t n = set.original.size();
        const double oursTime = median(*ours);
        printf("%-14s %9.0f", set.name.c_str(), megabytesPerSecond(n, oursTime));
        for (const char* peer : kPeers) {
            const std::vector<double>* t = times(set, peer);
            printf(strcmp(peer, "libdeflate") ? " %9.0f" : " %10.0f", t ? megabytesPerSecond(n, median(*t)) : 0.0);
        }
        for (const char* peer : kPeers) {
            const std::vector<double>* t = times(set, peer);
            printf(strcmp(peer, "libdeflate") ? " %8.3f" : " %10.3f", t ? median(*t) / oursTime : 0.0);
        }
        printf(" %7.2f\n", oursTime * 1e9 / double(set.optimalTokens));
    }

    // The i-th repetitions of the decoder and of a peer ran in the same
    // round; the spread of their ratios shows how far one figure can be
    // trusted.
    bool repeated = false;
    for (const auto& entry : reporter.secondsPerIteration) repeated = repeated || entry.second.size() > 1;
    if (repeated) {
        printf("\nDecoder / peer per repetition: lowest, median, highest\n");
        printf("%-14s %-12s %8s %8s %8s\n", "data", "peer", "lowest", "median", "highest");
        for (const DataSet& set : sets) {
            const std::vector<double>* ours = times(set, "decoder");
            for (const char* peer : kPeers) {
                const std::vector<double>* t = times(set, peer);
                if (!ours || !t) continue;
                std::vector<double> ratios;
                for (size_t i = 0; i < ours->size() && i < t->size(); ++i) ratios.push_back((*t)[i] / (*ours)[i]);
                std::sort(ratios.begin(), ratios.end());
                printf("%-14s %-12s %8.3f %8.3f %8.3f\n", set.name.c_str(), peer, ratios.front(), median(ratios),
                       ratios.back());
            }
        }
    }

    printf("\nCompressed size in bytes, and / original size (smaller is better)\n");
    printf("%-14s %9s %9s %9s %9s %9s %9s %10s\n", "data", "original", "greedy", "optimal", "lz4", "lz4hc-12", "zlib-9",
           "libdefl-12");
    for (const DataSet& set : sets) {
        printf("%-14s %9zu %9zu %9zu %9zu %9zu %9zu %10zu\n", set.name.c_str(), set.original.size(), set.greedy.size(),
               set.optimal.size(), set.lz4.size(), set.lz4HcSize, set.zlib.size(), set.deflate.size());
    }
    for (const DataSet& set : sets) {
        const size_t n = set.original.size();
        printf("%-14s %9s %9.4f %9.4f %9.4f %9.4f %9.4f %10.4f\n", set.name.c_str(), "", ratio(set.greedy.size(), n),
               ratio(set.optimal.size(), n), ratio(set.lz4.size(), n), ratio(set.lz4HcSize, n),
               ratio(set.zlib.size(), n), ratio(set.deflate.size(), n));
    }
    printf("optimal parse vs greedy:");
    for (const DataSet& set : sets)
        printf(" %s %.2f%% smaller;", set.name.c_str(), 100.0 * (1.0 - ratio(set.optimal.size(), set.greedy.size())));
    printf("\n");
    return 0;
}
