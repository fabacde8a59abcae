// How fast the detail pane follows the user: a new selection of the largest
// 24-bit image, a repaint of it at 400 %, a palette change of the largest
// 8-bit image with transparency on.
#include <benchmark/benchmark.h>

#include "common/BenchImage.h"
#include "common/BenchMain.h"
#include "document/QuarnDoc.h"
#include "views/TimImageWnd.h"
#include "views/TimInfoView.h"

namespace quarn::test {
namespace {

struct Bench {
    explicit Bench(const TimShape& shape)
    {
        AddBenchImage(dir, shape, doc.m_results);
        doc.m_set.mask = 1;
        view = std::make_unique<CTimInfoView>(&doc);
        view->resize(1024, 651);  // a pane of 1024 x 600 below the strip
        view->show();
        QCoreApplication::processEvents();
    }
    // Reads and shows the image again each time: selecting the selected image does nothing.
    void Select()
    {
        doc.m_nSelection = -1;
        doc.SelectImage(0);
    }

    TempDir dir;
    CQuarnDoc doc;
    std::unique_ptr<CTimInfoView> view;
};

// 16 palettes, for the palette change.
TimShape Large(int depth) { return LargeTim(depth, 16); }

void BM_Select24Bit1024x512(benchmark::State& state)
{
    Bench b(Large(24));
    for (auto _ : state) {
        b.Select();
        benchmark::DoNotOptimize(b.view->ImageWnd()->DisplayImage().constBits());
    }
    if (!b.doc.HasCurrentBitmap())
        state.SkipWithError("image not shown");
}
BENCHMARK(BM_Select24Bit1024x512)->Unit(benchmark::kMillisecond);

void BM_Repaint24BitAt400(benchmark::State& state)
{
    Bench b(Large(24));
    b.Select();
    b.doc.m_dZoom = 4.0;
    b.doc.UpdateAllViews(HINT_ZOOM);
    QWidget* viewport = b.view->ImageWnd()->viewport();
    for (auto _ : state)
        viewport->repaint();
}
BENCHMARK(BM_Repaint24BitAt400)->Unit(benchmark::kMillisecond);

void BM_PaletteChange8Bit1024x512(benchmark::State& state)
{
    Bench b(Large(8));
    b.Select();
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % 16;
        b.doc.SetPalette(row);
    }
}
BENCHMARK(BM_PaletteChange8Bit1024x512)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn::test

int main(int argc, char** argv)
{
    return quarn::test::RunGuiBenchmarks(argc, argv);
}
