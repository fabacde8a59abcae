// Disc image forms: the scan of the same disc as 2352-, 2448- and 2336-byte
// sectors and as a CHD, and the re-read of one image from a CHD (what
// selecting it in the grid costs), first with its hunks to decode and then
// from the hunk cache.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "bench/BenchFiles.h"
#include "common/ChdMaker.h"
#include "common/KeepingSink.h"
#include "common/RawDisc.h"
#include "reader/ReRead.h"
#include "reader/ScanEngine.h"

namespace quarn::bench {
namespace {

constexpr size_t kDataBytes = 48u * 1024 * 1024;

// Mode 2 form 1 sectors of noisy data with an image of 256 x 256 at 16 bits
// (128 KiB, seven hunks) every 4 MiB.
const test::RawImage& Disc()
{
    static const test::RawImage raw = [] {
        std::vector<uint8_t> stream(kDataBytes);
        std::mt19937 rng(4);
        for (auto& b : stream)
            b = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : 0);
        const uint8_t volume[] = {0x01, 'C', 'D', '0', '0', '1'};
        std::copy(std::begin(volume), std::end(volume), stream.begin() + 16 * 2048);
        for (size_t at = 100000; at + 200000 < stream.size(); at += 4u << 20) {
            const auto tim = MakeTim(16, 256, 256, static_cast<uint32_t>(at));
            std::copy(tim.begin(), tim.end(), stream.begin() + static_cast<std::ptrdiff_t>(at));
        }
        return test::BuildRaw(stream, [](size_t) { return test::RawSector::form1; });
    }();
    return raw;
}
const std::vector<uint8_t>& Disc2352() { return Disc().file; }
const std::vector<uint8_t>& Disc2448()
{
    static const auto v = test::Restride(Disc(), 2448).file;
    return v;
}
const std::vector<uint8_t>& Disc2336()
{
    static const auto v = test::Restride(Disc(), 2336).file;
    return v;
}
const std::vector<uint8_t>& DiscChd()
{
    static const auto v = test::WriteCdzsChd({{"MODE2_RAW", Disc().file}});
    return v;
}

struct CFound {
    int64_t offset;
    CImageShape shape;
};

std::vector<CFound> ScanAll(const std::string& path)
{
    CReadResultList list;
    CReadProgress progress;
    CManualResetEvent abort(false);
    test::CKeepingSink sink;
    CScanEngine(list, progress, abort).ScanFiles({path}, CScanOptions{}, sink);
    std::vector<CFound> out;
    for (const CTimImage* image : list.GetResult(0)->m_images)
        out.push_back({image->m_source.offset, ShapeOf(image->m_layout)});
    return out;
}

void Scan(benchmark::State& state, const std::string& path)
{
    size_t images = 0;
    for (auto _ : state)
        images = ScanAll(path).size();
    state.counters["images"] = static_cast<double>(images);
    // Per byte of the disc's sectors at 2352, so that the forms compare.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Disc().file.size()));
}

void BM_ScanDisc2352(benchmark::State& s) { Scan(s, WriteOnce("disc2352", Disc2352)); }
void BM_ScanDisc2448(benchmark::State& s) { Scan(s, WriteOnce("disc2448", Disc2448)); }
void BM_ScanDisc2336(benchmark::State& s) { Scan(s, WriteOnce("disc2336", Disc2336)); }
void BM_ScanDiscChd(benchmark::State& s) { Scan(s, WriteOnce("disc.chd", DiscChd)); }

// Range 0: every hunk decoded anew (the file's time stamp moved on, so that
// nothing cached is taken for it); 1: the same image again, from the cache.
void BM_ShowImageFromChd(benchmark::State& state)
{
    const std::string path = WriteOnce("disc.chd", DiscChd);
    const auto images = ScanAll(path);
    if (images.size() < 2) {
        state.SkipWithError("no images");
        return;
    }
    const CFound& pick = images[images.size() / 2];
    long stamp = 1;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            state.PauseTiming();
            const timespec times[2] = {{stamp, 0}, {stamp, 0}};
            ++stamp;
            utimensat(AT_FDCWD, path.c_str(), times, 0);
            state.ResumeTiming();
        }
        CTimImage image;
        if (!ReReadImage(path, pick.offset, pick.shape, image))
            state.SkipWithError("not read again");
        benchmark::DoNotOptimize(image.m_pPixel.get());
    }
}

BENCHMARK(BM_ScanDisc2352)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanDisc2448)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanDisc2336)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanDiscChd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowImageFromChd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quarn::bench
