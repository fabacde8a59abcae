// The cost of a disc image's tree: read once per disc image before its scan,
// and one look-up per image found. The disc is a raw image of 700 MB with
// 3,000 files in 30 folders, written once into the temporary folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "common/IsoBuilder.h"
#include "reader/DiscTree.h"

namespace quarn::bench {
namespace {

constexpr int kFolders = 30;
constexpr int kFilesPerFolder = 100;
constexpr size_t kFileBytes = 198 * 1024;

const std::string& RawDisc()
{
    static const std::string path = [] {
        const std::filesystem::path p = std::filesystem::temp_directory_path() / "quarn-bench-disc-700mb.bin";
        if (std::filesystem::exists(p))
            return p.string();
        test::IsoBuilder b;
        std::mt19937_64 rng(7);
        for (int d = 0; d < kFolders; ++d)
            for (int f = 0; f < kFilesPerFolder; ++f) {
                std::vector<uint8_t> data(kFileBytes);
                for (size_t i = 0; i + 8 <= data.size(); i += 8) {
                    const uint64_t x = rng();
                    std::memcpy(&data[i], &x, 8);
                }
                char name[64];
                std::snprintf(name, sizeof name, "/DATA%02d/FILE%04d.BIN", d, f);
                b.AddFile(name, std::move(data));
            }
        const std::vector<uint8_t> iso = b.Build();
        const std::string tmp = p.string() + ".part";
        FILE* out = std::fopen(tmp.c_str(), "wb");
        std::vector<uint8_t> sector(test::kRawSector);
        for (size_t n = 0; out && n < iso.size() / test::kIsoSector; ++n) {
            test::WrapSector(&iso[n * test::kIsoSector], n, test::RawMode::Mode2Form1, sector.data());
            std::fwrite(sector.data(), 1, sector.size(), out);
        }
        if (out)
            std::fclose(out);
        std::filesystem::rename(tmp, p);
        return p.string();
    }();
    return path;
}

void BM_DiscTreeRead(benchmark::State& state)
{
    const std::string& path = RawDisc();
    size_t files = 0;
    for (auto _ : state) {
        CDiscImage disc;
        if (!disc.Open(path))
            state.SkipWithError("no tree");
        files = disc.Tree().Files().size();
        benchmark::DoNotOptimize(files);
    }
    state.counters["files"] = static_cast<double>(files);
    state.counters["disc_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_DiscTreeRead)->Unit(benchmark::kMillisecond);

void BM_DiscPlaceOf(benchmark::State& state)
{
    CDiscImage disc;
    if (!disc.Open(RawDisc())) {
        state.SkipWithError("no tree");
        return;
    }
    const uint64_t size = std::filesystem::file_size(RawDisc());
    std::mt19937_64 rng(3);
    size_t found = 0;
    for (auto _ : state) {
        const auto place = disc.PlaceOf(rng() % size);
        found += place.has_value();
        benchmark::DoNotOptimize(place);
    }
    state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DiscPlaceOf);

}  // namespace
}  // namespace quarn::bench
