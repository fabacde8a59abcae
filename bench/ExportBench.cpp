// Exporting many images into a folder: images per second with one worker
// thread and with one per core, and how soon Cancel stops an export. Run
// build/bin/export_bench.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "common/KeepingSink.h"
#include "common/TimBuilder.h"
#include "document/BatchExport.h"
#include "image/ReadResult.h"
#include "platform/Event.h"
#include "reader/ReadProgress.h"
#include "reader/ScanEngine.h"

namespace quarn {
namespace {

constexpr int kImages = 10000;

// 10,000 textures of a game's kind: 8-bit 64 x 64 with a 256-colour CLUT,
// one after another in one file, scanned once.
struct CSource {
    test::TempDir dir;
    CReadResultList list;
    std::vector<CExportImage> images;

    CSource()
    {
        std::vector<uint8_t> data;
        for (int i = 0; i < kImages; ++i) {
            test::TimShape s{8, 256, 1, 0, 0, 32, 64};
            s.fill = static_cast<uint8_t>(i);
            const std::vector<uint8_t> tim = test::BuildTim(s);
            data.insert(data.end(), tim.begin(), tim.end());
        }
        CReadProgress progress;
        CManualResetEvent abort(false);
        test::CKeepingSink sink;
        CScanEngine(list, progress, abort).ScanFiles({dir.Write("TEXTURES.DAT", data)}, CScanOptions{}, sink);
        images = CollectExportImages(list, [](size_t) { return true; }, ExportNaming::Save, nullptr);
    }
};

CSource& Source()
{
    static CSource source;
    return source;
}

void BM_Export(benchmark::State& state)
{
    CSource& source = Source();
    std::optional<test::TempDir> out;
    for (auto _ : state) {
        state.PauseTiming();
        out.emplace();
        CExportRequest request;
        request.folder = out->Path().string();
        request.format = static_cast<ExportFormat>(state.range(1));
        request.threads = static_cast<unsigned>(state.range(0));
        state.ResumeTiming();
        CBatchExport batch;
        batch.Start(request, source.images);
        batch.Wait();
        if (batch.Summary().written != source.images.size())
            state.SkipWithError("not every image was written");
        // The folder goes outside the measured time.
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(source.images.size()));
    state.counters["threads"] = static_cast<double>(state.range(0) ? state.range(0) : std::thread::hardware_concurrency());
}

void Threads(benchmark::internal::Benchmark* b)
{
    for (int format : {static_cast<int>(ExportFormat::Png), static_cast<int>(ExportFormat::TimAsFound)}) {
        b->Args({1, format});
        b->Args({0, format});  // one per core
    }
}

BENCHMARK(BM_Export)->Apply(Threads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// How long an export takes to stop once Cancel is asked: the time from
// Cancel() to the last worker's end, with PNG on every core, 100 ms in.
void BM_CancelLatency(benchmark::State& state)
{
    CSource& source = Source();
    std::optional<test::TempDir> out;
    for (auto _ : state) {
        state.PauseTiming();
        out.emplace();
        CExportRequest request;
        request.folder = out->Path().string();
        request.format = ExportFormat::Png;
        CBatchExport batch;
        batch.Start(request, source.images);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        state.ResumeTiming();
        batch.Cancel();
        batch.Wait();
        state.PauseTiming();
        if (batch.Summary().stop != ExportStop::Cancelled)
            state.SkipWithError("the export ended before Cancel");
        out.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_CancelLatency)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace quarn
