// The palette list opening over many CLUT rows, and the VRAM map drawing
// many images; run build/bin/palette_bench with QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "common/BenchMain.h"
#include "common/TimBuilder.h"
#include "dialogs/PaletteDlg.h"
#include "image/ClutList.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "views/VramMap.h"

using namespace quarn;

namespace {

// `files` results of `each` 4-bit images, 16 x 16 pixels with one 16-colour
// CLUT row, spread over the frame buffer, each with its thumbnail.
void FillList(CReadResultList& list, size_t files, size_t each)
{
    test::TimShape shape;
    const std::vector<uint8_t> tim = test::BuildTim(shape);
    CTimLayout layout;
    ParseTimLayout(tim.data(), tim.size(), layout);
    CTimImage model;
    model.MakeThumbnailFrom(tim.data(), layout, 64, 64);
    model.KeepClut(tim.data() + 20, layout.clutSize);
    for (size_t f = 0; f < files; ++f) {
        auto r = std::make_unique<CReadResult>();
        r->m_strPath = "/data/disc/file" + std::to_string(f) + ".bin";
        r->m_strDisplayName = "file" + std::to_string(f) + ".bin";
        CReadResult* raw = r.get();
        list.AddResult(std::move(r));
        for (size_t k = 0; k < each; ++k) {
            auto image = std::make_unique<CTimImage>();
            image->CopyFrom(model);
            image->KeepClut(model.m_pClut.get(), model.m_nClutSize);
            const size_t n = f * each + k;
            image->m_vram.x = static_cast<uint16_t>((n * 4) % 1024);
            image->m_layout.y = static_cast<uint16_t>((n / 256 * 16) % 496);
            image->m_vram.clutX = static_cast<uint16_t>((n * 16) % 1024);
            image->m_vram.clutY = static_cast<uint16_t>(n % 512);
            image->m_source = {raw, static_cast<int64_t>(k * 192), static_cast<int32_t>(k + 1)};
            list.AddImage(raw, std::move(image));
        }
    }
}

// The rows listed and sorted, the dialog made, shown and painted.
void BM_PaletteListOpen(benchmark::State& state)
{
    CReadResultList list;
    FillList(list, 100, static_cast<size_t>(state.range(0)) / 100);
    const CReadResult* first = list.GetResult(0);
    for (auto _ : state) {
        CPaletteDlg dlg(ListClutRows(list, first), 4, CPaletteChoice{});
        dlg.show();
        dlg.repaint();
        dlg.hide();
    }
    state.counters["rows"] = static_cast<double>(list.GetImageCount());
}
BENCHMARK(BM_PaletteListOpen)->Arg(100000)->Unit(benchmark::kMillisecond);

// Gathered and drawn at 1x, as the window does when it opens or the read grows.
void BM_VramMapDraw(benchmark::State& state)
{
    CReadResultList list;
    FillList(list, 10, static_cast<size_t>(state.range(0)) / 10);
    for (auto _ : state) {
        CVramScene scene;
        scene.Gather(list, nullptr);
        benchmark::DoNotOptimize(scene.Render(static_cast<int>(state.range(1))));
    }
    state.counters["images"] = static_cast<double>(list.GetImageCount());
}
BENCHMARK(BM_VramMapDraw)->Args({1000, 1})->Args({1000, 4})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return quarn::test::RunGuiBenchmarks(argc, argv);
}
