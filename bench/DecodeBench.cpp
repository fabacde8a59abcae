/*
 * Times the making of a thumbnail of at most 64 x 64 in two ways: by reading a TIM file into an
 * image and reducing it, and by reducing the pixels straight from memory. The test images are
 * built once per process from fixed seeds, so runs compare like with like. One image object serves
 * all iterations of a benchmark and is cleared at the end of each, inside the measured time.
 */
#include <benchmark/benchmark.h>

#include "bench/BenchFiles.h"
#include "image/TimImage.h"
#include "platform/File.h"

namespace quarn::bench {
namespace {

const std::vector<uint8_t>& Direct640x480()
{
    static const auto v = MakeTim(16, 640, 480, 3);
    return v;
}
const std::vector<uint8_t>& Paletted256x256()
{
    static const auto v = MakeTim(8, 256, 256, 4);
    return v;
}

// What the scan does for every accepted image: read, decode, reduce.
void DecodeAndThumbnail(benchmark::State& state, const std::string& path)
{
    CFile file;
    if (!file.Open(path, CFile::Mode::Read)) {
        state.SkipWithError("cannot open the image");
        return;
    }
    CTimImage image;
    for (auto _ : state) {
        // The previous read moved the file position, so each iteration has to go back to the start
        // of the image.
        file.Seek(0);
        if (!image.ReadFrom(file)) {
            state.SkipWithError("not read");
            return;
        }
        image.MakeThumbnail(64, 64);
        benchmark::DoNotOptimize(image.m_pBitmap.get());
        image.Clear();
    }
}

void BM_Decode16bit640x480(benchmark::State& s) { DecodeAndThumbnail(s, WriteOnce("640x480x16.tim", Direct640x480)); }
void BM_Decode8bit256x256(benchmark::State& s) { DecodeAndThumbnail(s, WriteOnce("256x256x8.tim", Paletted256x256)); }

// What the scan now does for an image that lies in its chunk: the thumbnail
// straight from the pixels.
void BM_Thumbnail16bit640x480(benchmark::State& state)
{
    const auto& tim = Direct640x480();
    CTimLayout layout;
    // The layout is worked out once, before the loop, so the time below holds the reduction and
    // the clearing but no parsing.
    if (ParseTimLayout(tim.data(), tim.size(), layout) != TimLayoutResult::image) {
        state.SkipWithError("not an image");
        return;
    }
    CTimImage image;
    for (auto _ : state) {
        image.MakeThumbnailFrom(tim.data(), layout, 64, 64);
        benchmark::DoNotOptimize(image.m_pBitmap.get());
        image.Clear();
    }
}

BENCHMARK(BM_Thumbnail16bit640x480)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode16bit640x480)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode8bit256x256)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn::bench
