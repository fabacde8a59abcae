#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/BenchFiles.h"
#include "common/RawDisc.h"
#include "platform/File.h"
#include "reader/ScanEngine.h"

namespace quarn::bench {
namespace {

constexpr size_t kSize = 64u * 1024 * 1024;

class CCountingSink : public IScanSink {
public:
    void AddImage(CReadResultList&, CReadResult*, std::unique_ptr<CTimImage>) override { ++images; }
    void PostProgress(int) override {}
    size_t images = 0;
};

const std::vector<uint8_t>& RandomBytes()
{
    static std::vector<uint8_t> v = [] {
        std::vector<uint8_t> b(kSize);
        std::mt19937_64 rng(1);
        for (size_t i = 0; i < b.size(); i += 8) {
            const uint64_t x = rng();
            std::memcpy(b.data() + i, &x, 8);
        }
        return b;
    }();
    return v;
}
const std::vector<uint8_t>& ZeroBytes()
{
    static std::vector<uint8_t> v(kSize, 0);
    return v;
}
// Every other byte 0x10 and whole identifier words: the byte search finds
// something everywhere and the header test runs often.
const std::vector<uint8_t>& IdRichBytes()
{
    static std::vector<uint8_t> v = [] {
        std::vector<uint8_t> b(kSize);
        std::mt19937 rng(2);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = (i % 2 == 0) ? 0x10 : static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng());
        return b;
    }();
    return v;
}
// Small images back to back, as in a texture archive: 64x64 4-bit and 8-bit.
const std::vector<uint8_t>& ImageDenseBytes()
{
    static std::vector<uint8_t> v = [] {
        std::vector<uint8_t> b;
        b.reserve(kSize);
        for (uint32_t i = 0; b.size() < kSize; ++i) {
            const auto tim = MakeTim(i % 2 ? 8 : 4, 64, 64, i);
            b.insert(b.end(), tim.begin(), tim.end());
        }
        b.resize(kSize);
        return b;
    }();
    return v;
}

// One near miss every 64 bytes: a 4-bit header and CLUT block that pass,
// then a pixel block of height 0, as arrays of small integers give.
const std::vector<uint8_t>& NearMissBytes()
{
    static std::vector<uint8_t> v = [] {
        std::vector<uint8_t> b(kSize, 0);
        std::mt19937 rng(9);
        for (size_t at = 0; at + 64 <= b.size(); at += 64) {
            uint8_t* p = b.data() + at;
            p[0] = 0x10;
            p[4] = 0x08;
            p[16] = 16;  // 16 colours, one row
            p[18] = 1;
            for (int i = 20; i < 52; ++i)
                p[i] = static_cast<uint8_t>(rng());
            p[52 + 8] = 4;  // w = 4, h = 0
        }
        return b;
    }();
    return v;
}
// A raw CD image, mode 2 form 1 with a form 2 sector in every eight, whose
// data holds random bytes and images about every 300 KiB.
const std::vector<uint8_t>& RawImageBytes()
{
    static std::vector<uint8_t> v = [] {
        std::vector<uint8_t> data(kSize / 2352 * 2048 * 7 / 8);
        std::mt19937_64 rng(3);
        for (size_t i = 0; i + 8 <= data.size(); i += 8) {
            const uint64_t x = rng();
            std::memcpy(data.data() + i, &x, 8);
        }
        for (size_t at = 1000, k = 0; at + 200000 < data.size(); at += 300000, ++k) {
            const auto tim = MakeTim(k % 3 == 0 ? 4 : k % 3 == 1 ? 8 : 16, 256, 240, static_cast<uint32_t>(k));
            std::copy(tim.begin(), tim.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
        }
        return test::BuildRaw(data, [](size_t s) {
            return s % 8 == 7 ? test::RawSector::form2 : test::RawSector::form1;
        }).file;
    }();
    return v;
}

// Arguments: ReadMB, and the worker count (0: as many as the scan takes by itself).
void Scan(benchmark::State& state, const std::string& path)
{
    CScanOptions options;
    options.readMB = static_cast<int>(state.range(0));
    CScanTuning tuning;
    tuning.workers = static_cast<unsigned>(state.range(1));
    size_t images = 0;
    for (auto _ : state) {
        CReadResultList list;
        CReadProgress progress;
        CManualResetEvent abort(false);
        CCountingSink sink;
        CScanEngine engine(list, progress, abort);
        engine.SetTuning(tuning);
        engine.ScanFiles({path}, options, sink);
        images = sink.images;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
    state.counters["images"] = static_cast<double>(images);
    state.counters["workers"] = static_cast<double>(tuning.workers ? tuning.workers : DefaultScanWorkers());
}

// One thread, two, and what the machine gives (at most 8).
void Workers(benchmark::internal::Benchmark* b)
{
    for (int workers : {1, 2, 0})
        b->Args({1, workers});
    b->Args({5, 0});
}

// Only reading the file in chunks, as cat does: the baseline for the scans above.
void ReadOnly(benchmark::State& state, const std::string& path)
{
    std::vector<uint8_t> buffer(1024 * 1024);
    for (auto _ : state) {
        CFile file;
        if (!file.Open(path, CFile::Mode::Read)) {
            state.SkipWithError("cannot open");
            return;
        }
        uint64_t at = 0;
        while (const size_t n = file.ReadAt(at, buffer.data(), buffer.size()))
            at += n;
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
}

void BM_ScanRandom(benchmark::State& s) { Scan(s, WriteOnce("random", RandomBytes)); }
void BM_ScanZero(benchmark::State& s) { Scan(s, WriteOnce("zero", ZeroBytes)); }
void BM_ScanIdRich(benchmark::State& s) { Scan(s, WriteOnce("idrich", IdRichBytes)); }
void BM_ScanImageDense(benchmark::State& s) { Scan(s, WriteOnce("dense", ImageDenseBytes)); }

void BM_ScanNearMiss(benchmark::State& s) { Scan(s, WriteOnce("nearmiss", NearMissBytes)); }
void BM_ScanRawImage(benchmark::State& s) { Scan(s, WriteOnce("raw2352", RawImageBytes)); }
void BM_ReadNearMiss(benchmark::State& s) { ReadOnly(s, WriteOnce("nearmiss", NearMissBytes)); }
void BM_ReadRawImage(benchmark::State& s) { ReadOnly(s, WriteOnce("raw2352", RawImageBytes)); }
void BM_ReadRandom(benchmark::State& s) { ReadOnly(s, WriteOnce("random", RandomBytes)); }

BENCHMARK(BM_ReadRandom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanRandom)->Apply(Workers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadNearMiss)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanNearMiss)->Apply(Workers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadRawImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanRawImage)->Apply(Workers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanZero)->Apply(Workers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanIdRich)->Apply(Workers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanImageDense)->Apply(Workers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quarn::bench
