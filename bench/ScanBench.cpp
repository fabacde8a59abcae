#include <benchmark/benchmark.h>

#include "bench/BenchFiles.h"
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

void Scan(benchmark::State& state, const std::string& path)
{
    CScanOptions options;
    options.readMB = static_cast<int>(state.range(0));
    size_t images = 0;
    for (auto _ : state) {
        CReadResultList list;
        CReadProgress progress;
        CManualResetEvent abort(false);
        CCountingSink sink;
        CScanEngine(list, progress, abort).ScanFiles({path}, options, sink);
        images = sink.images;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
    state.counters["images"] = static_cast<double>(images);
}

void BM_ScanRandom(benchmark::State& s) { Scan(s, WriteOnce("random", RandomBytes)); }
void BM_ScanZero(benchmark::State& s) { Scan(s, WriteOnce("zero", ZeroBytes)); }
void BM_ScanIdRich(benchmark::State& s) { Scan(s, WriteOnce("idrich", IdRichBytes)); }
void BM_ScanImageDense(benchmark::State& s) { Scan(s, WriteOnce("dense", ImageDenseBytes)); }

BENCHMARK(BM_ScanRandom)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanZero)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanIdRich)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanImageDense)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quarn::bench
