// The cost of a disc image's tree: read once per disc image before its scan,
// and one look-up per image found. The disc is a raw image of 700 MB with
// 3,000 files in 30 folders, written once into the temporary folder; a second,
// crafted one (an ISO image of about 82 MB) has 300,000 one-byte files, one
// file that spans all its data, and 100,000 images.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/IsoBuilder.h"
#include "common/TimBuilder.h"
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

constexpr uint32_t kCraftedSmallFiles = 300000;
constexpr uint32_t kCraftedImages = 100000;
constexpr uint32_t kCraftedImageStep = 690;  // bytes from one image to the next

// Every record of the crafted directory is this long ("F0000000;1" and padding).
constexpr uint32_t kRecord = 44;

void PutRecord(std::vector<uint8_t>& iso, size_t at, uint32_t sector, uint32_t length, bool dir,
               const std::string& name)
{
    uint8_t* r = &iso[at];
    r[0] = kRecord;
    test::PutBoth32(r + 2, sector);
    test::PutBoth32(r + 10, length);
    r[25] = dir ? 0x02 : 0;
    test::PutBoth16(r + 28, 1);
    r[32] = static_cast<uint8_t>(name.size());
    std::memcpy(r + 33, name.data(), name.size());
}

// Every small file sits on the first byte of a data sector after the one
// where the spanning file starts, so each byte of the data lies in that file
// and, at a sector's first byte, also in a small one; a look-up that walks
// the files that start before an image meets most of them.
const std::string& CraftedDisc()
{
    static const std::string path = [] {
        const std::filesystem::path p = std::filesystem::temp_directory_path() / "quarn-bench-crafted-disc.iso";
        if (std::filesystem::exists(p))
            return p.string();
        const uint32_t perSector = test::kIsoSector / kRecord;
        const uint32_t records = kCraftedSmallFiles + 1;
        const uint32_t dirSectors = (records + 2 + perSector - 1) / perSector;
        const uint32_t dataStart = 18 + dirSectors;
        const uint64_t dataBytes = uint64_t(kCraftedImages) * kCraftedImageStep;
        const uint32_t dataSectors = static_cast<uint32_t>((dataBytes + test::kIsoSector - 1) / test::kIsoSector);
        std::vector<uint8_t> iso(size_t(dataStart + dataSectors) * test::kIsoSector, 0);
        uint8_t* pvd = &iso[16 * test::kIsoSector];
        pvd[0] = 1;
        std::memcpy(pvd + 1, "CD001", 5);
        pvd[6] = 1;
        test::PutBoth32(pvd + 80, dataStart + dataSectors);
        test::PutBoth16(pvd + 128, test::kIsoSector);
        PutRecord(iso, 16 * test::kIsoSector + 156, 18, dirSectors * test::kIsoSector, true, std::string(1, '\0'));
        iso[17 * test::kIsoSector] = 255;
        std::memcpy(&iso[17 * test::kIsoSector + 1], "CD001", 5);
        const size_t root = 18 * size_t(test::kIsoSector);
        PutRecord(iso, root, 18, dirSectors * test::kIsoSector, true, std::string(1, '\0'));
        PutRecord(iso, root + kRecord, 18, dirSectors * test::kIsoSector, true, std::string(1, '\1'));
        for (uint32_t i = 0; i < records; ++i) {
            const uint32_t slot = i + 2;
            const size_t at = root + size_t(slot / perSector) * test::kIsoSector + size_t(slot % perSector) * kRecord;
            char name[16];
            std::snprintf(name, sizeof name, "F%07u;1", i);
            if (i == 0)
                PutRecord(iso, at, dataStart, static_cast<uint32_t>(dataBytes), false, name);
            else
                PutRecord(iso, at, dataStart + 1 + (i - 1) % (dataSectors - 1), 1, false, name);
        }
        test::TimShape shape;
        shape.depth = 16;
        shape.clutColors = 0;
        shape.w = 1;
        shape.h = 1;
        shape.fill = 0x41;
        const std::vector<uint8_t> tim = test::BuildTim(shape);
        for (uint32_t k = 0; k < kCraftedImages; ++k)
            std::memcpy(&iso[size_t(dataStart) * test::kIsoSector + size_t(k) * kCraftedImageStep], tim.data(),
                        tim.size());
        const std::string tmp = p.string() + ".part";
        FILE* out = std::fopen(tmp.c_str(), "wb");
        if (out) {
            std::fwrite(iso.data(), 1, iso.size(), out);
            std::fclose(out);
            std::filesystem::rename(tmp, p);
        }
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

// The tree of the crafted disc read, and every image's place found, as
// quarn-scan does for that disc.
void BM_CraftedDiscPlaces(benchmark::State& state)
{
    const std::string& path = CraftedDisc();
    size_t found = 0, inSmallFiles = 0;
    for (auto _ : state) {
        CDiscImage disc;
        if (!disc.Open(path)) {
            state.SkipWithError("no tree");
            return;
        }
        const uint64_t data = uint64_t(disc.Tree().Files().front().sector) * test::kIsoSector;
        found = inSmallFiles = 0;
        for (uint32_t k = 0; k < kCraftedImages; ++k) {
            const auto place = disc.PlaceOf(data + uint64_t(k) * kCraftedImageStep);
            found += place.has_value();
            inSmallFiles += place && place->path != "/F0000000";
        }
    }
    state.counters["files"] = kCraftedSmallFiles + 1;
    state.counters["placed"] = static_cast<double>(found);
    state.counters["in_small_files"] = static_cast<double>(inSmallFiles);
}
BENCHMARK(BM_CraftedDiscPlaces)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn::bench
