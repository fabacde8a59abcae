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

#include "bench/CollectionFiles.h"
#include "image/EntryWriter.h"
#include "image/ReadResult.h"
#include "platform/File.h"

namespace quarn::bench {
namespace {

// Heap bytes in use: unlike the resident size, it falls again when a list is
// freed, so every iteration measures its own load.
double HeapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks) + static_cast<double>(m.hblkhd);
}

void Load(benchmark::State& state, const std::string& path, int images = kImages)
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
        overPerImage = (HeapBytes() - before - fileBytes) / images;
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

// A million of the smallest images (1 x 1, 16-bit): the per-entry cost alone.
void BM_CollectionLoadMillion(benchmark::State& state)
{
    Load(state, CollectionFile("quarn-bench-million.col", 16, 1, 1000000), 1000000);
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
            uint8_t header[kCollectionHeaderSize];
            WriteCollectionHeader(list.m_header, header);
            CEntryWriter writer(file);
            writer.Write(header, sizeof header);
            for (size_t i = 0; i < list.GetResultCount(); ++i)
                list.GetResult(i)->SaveEntry(writer);
            writer.Flush();
            file.Close();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(path)) * state.iterations());
    std::filesystem::remove(path);
}

void BM_CollectionPeek(benchmark::State& state)
{
    const std::string path = CollectionFile("quarn-bench-small.col", 4, 16);
    CCollectionHeader header;
    for (auto _ : state)
        benchmark::DoNotOptimize(PeekCollectionHeader(path, header));
}

BENCHMARK(BM_CollectionLoadSmall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CollectionLoadMillion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CollectionLoadLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CollectionOpenReplacing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CollectionSaveSmall)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CollectionPeek)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn::bench
