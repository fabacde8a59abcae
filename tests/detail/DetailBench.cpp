// How fast the detail pane follows the user: a new selection of the largest
// 24-bit image, a repaint of it at 400 %, a palette change of the largest
// 8-bit image with transparency on.
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "common/BenchMain.h"
#include "common/TimBuilder.h"
#include "document/QuarnDoc.h"
#include "image/ReadResult.h"
#include "platform/File.h"
#include "views/TimImageWnd.h"
#include "views/TimInfoView.h"

namespace quarn::test {
namespace {

struct Bench {
    explicit Bench(const TimSpec& shape)
    {
        const std::string path = dir.Write("large.tim", BuildTim(shape));
        auto result = std::make_unique<CReadResult>();
        result->m_strPath = path;
        result->m_strDisplayName = DisplayNameOf(path);
        CTimImage work;
        CFile file;
        if (!file.Open(path, CFile::Mode::Read) || !work.ReadFrom(file))
            std::abort();
        auto record = std::make_unique<CTimImage>();
        record->CopyFrom(work);
        record->m_nOffset = 0;
        record->m_nNumber = 1;
        record->m_pResult = result.get();
        CReadResult* raw = result.get();
        doc.m_results.AddResult(std::move(result));
        doc.m_results.AddImage(raw, std::move(record));
        doc.m_set.mask = 1;
        view = std::make_unique<CTimInfoView>(&doc);
        view->resize(1024, 651);  // a pane of 1024 x 600 below the strip
        view->show();
        QCoreApplication::processEvents();
    }
    void Select()
    {
        doc.m_nSelection = 0;
        doc.m_nPalette = 0;
        doc.UpdateAllViews(HINT_SELECTION);
    }

    TempDir dir;
    CQuarnDoc doc;
    std::unique_ptr<CTimInfoView> view;
};

TimSpec Large(int depth)
{
    TimSpec shape;
    shape.depth = depth;
    shape.clutColors = 256;
    shape.clutRows = 16;
    shape.w = depth == 24 ? 1536 : 512;  // 1024 pixels either way
    shape.h = 512;
    return shape;
}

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
        b.doc.m_nPalette = row;
        b.doc.UpdateAllViews(HINT_PALETTE);
    }
}
BENCHMARK(BM_PaletteChange8Bit1024x512)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn::test

int main(int argc, char** argv)
{
    return quarn::test::RunGuiBenchmarks(argc, argv);
}
