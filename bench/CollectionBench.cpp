// Opening, saving and peeking collection files of 100,000 images: small
// 16 x 16 4-bit thumbnails (about 27.6 MB) and 64 x 64 16-bit ones (about
// 1.24 GB; run it with --benchmark_filter=Large when there is room). Memory
// after a load is reported as bytes per image over the file's size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>

#include "bench/BenchFiles.h"
#include "image/ReadResult.h"
#include "platform/File.h"

namespace quarn::bench {
namespace {

constexpr int kImages = 100000;
constexpr int kFiles = 100;

// A list as a scan leaves it: kFiles results sharing kImages records of one shape.
void FillList(CReadResultList& list, int depth, uint32_t size)
{
    const std::filesystem::path tim = std::filesystem::temp_directory_path() / "quarn-bench-collection.tim";
    {
        const auto bytes = MakeTim(depth, size, size, 7);
        std::ofstream(tim, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    CFile file;
    file.Open(tim.string(), CFile::Mode::Read);
    CTimImage work;
    work.ReadFrom(file);
    work.MakeThumbnail(64, 64);
    for (int f = 0; f < kFiles; ++f) {
        auto result = std::make_unique<CReadResult>();
        result->m_strPath = "/media/disc/DATA" + std::to_string(f) + ".BIN";
        result->m_strDisplayName = "DATA" + std::to_string(f) + ".BIN";
        for (int i = 0; i < kImages / kFiles; ++i) {
            auto image = std::make_unique<CTimImage>();
            image->CopyFrom(work);
            image->m_nOffset = int64_t(i) * 2048;
            image->m_nNumber = i + 1;
            image->m_pResult = result.get();
            result->m_images.push_back(std::move(image));
        }
        list.AddResult(std::move(result));
    }
}

std::string CollectionFile(const char* name, int depth, uint32_t size)
{
    const std::filesystem::path p = std::filesystem::temp_directory_path() / name;
    if (!std::filesystem::exists(p)) {
        CReadResultList list;
        FillList(list, depth, size);
        list.SaveCollection(p.string(), "bench", 0);
    }
    return p.string();
}

// Heap bytes in use: unlike the resident size, it falls again when a list is
// freed, so every iteration measures its own load.
double HeapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks) + static_cast<double>(m.hblkhd);
}

void Load(benchmark::State& state, const std::string& path)
{
    const double fileBytes = static_cast<double>(std::filesystem::file_size(path));
    double overPerImage = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = HeapBytes();
        auto list = std::make_unique<CReadResultList>();
        state.ResumeTiming();
        if (!list->LoadCollection(path))
            state.SkipWithError("load failed");
        state.PauseTiming();
        overPerImage = (HeapBytes() - before - fileBytes) / kImages;
        list.reset();  // freeing is not part of the open
        state.ResumeTiming();
    }
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["heap_over_file_B_per_image"] = overPerImage;
    state.SetBytesProcessed(static_cast<int64_t>(fileBytes) * state.iterations());
}

void BM_CollectionLoadSmall(benchmark::State& state)
{
    Load(state, CollectionFile("quarn-bench-small.col", 4, 16));
}

void BM_CollectionLoadLarge(benchmark::State& state)
{
    Load(state, CollectionFile("quarn-bench-large.col", 16, 64));
}

// A load into a list of its own and the swap into the shown one, with the
// old contents freed: what Open Collection does besides drawing.
void BM_CollectionOpenReplacing(benchmark::State& state)
{
    const std::string path = CollectionFile("quarn-bench-small.col", 4, 16);
    CReadResultList shown;
    shown.LoadCollection(path);
    for (auto _ : state) {
        CReadResultList loaded;
        loaded.LoadCollection(path);
        shown.RemoveAll();
        shown.Swap(loaded);
    }
}

// Saving by rename, fsync included; Arg(0) is the same write straight into
// the file without the sync and rename, so the difference is their cost.
void BM_CollectionSaveSmall(benchmark::State& state)
{
    CReadResultList list;
    FillList(list, 4, 16);
    const std::string path = (std::filesystem::temp_directory_path() / "quarn-bench-save.col").string();
    for (auto _ : state) {
        if (state.range(0)) {
            if (!list.SaveCollection(path, "bench", 0))
                state.SkipWithError("save failed");
        } else {
            CFile file;
            file.Open(path, CFile::Mode::CreateWrite);
            file.Write(list.m_header, sizeof list.m_header);
            for (size_t i = 0; i < list.GetResultCount(); ++i)
                list.GetResult(i)->SaveEntry(file);
            file.Close();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(path)) * state.iterations());
    std::filesystem::remove(path);
}

void BM_CollectionPeek(benchmark::State& state)
{
    const std::string path = CollectionFile("quarn-bench-small.col", 4, 16);
    uint8_t header[kCollectionHeaderSize];
    for (auto _ : state)
        benchmark::DoNotOptimize(PeekCollectionHeader(path, header));
}

BENCHMARK(BM_CollectionLoadSmall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CollectionLoadLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CollectionOpenReplacing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CollectionSaveSmall)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CollectionPeek)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn::bench
