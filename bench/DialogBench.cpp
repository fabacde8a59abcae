// How long each dialog takes from the command to its first paint, the
// reading results with many files, and the count with many images.
#include <benchmark/benchmark.h>

#include <memory>

#include "common/BenchMain.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/CountDlg.h"
#include "dialogs/EnvSheet.h"
#include "dialogs/OptionDlg.h"
#include "dialogs/ReadResultDlg.h"
#include "document/QuarnDoc.h"
#include "image/ReadResult.h"

using namespace quarn;

namespace {

// Shown and painted once, as the user first sees it; then taken down.
template <typename Dialog>
void ShowAndPaint(Dialog& dlg)
{
    dlg.show();
    // show() alone leaves the painting to the event loop, which doesn't run here; repaint() does
    // it at once, inside the measured time.
    dlg.repaint();
    dlg.hide();
}

void FillList(CReadResultList& list, size_t results, size_t imagesEach)
{
    for (size_t i = 0; i < results; ++i) {
        auto r = std::make_unique<CReadResult>();
        r->m_strPath = "/data/disc/file" + std::to_string(i) + ".bin";
        r->m_strDisplayName = "file" + std::to_string(i) + ".bin";
        // Results 0, 7, 14 and so on carry an error code, so a list of 10,000 has 1,429 failed
        // rows among the good ones.
        r->m_nErrorCode = i % 7 == 0 ? 2 : 0;
        // Taken before the move, which leaves r null; AddImage still needs to know the result.
        CReadResult* raw = r.get();
        list.AddResult(std::move(r));
        for (size_t k = 0; k < imagesEach; ++k) {
            auto image = std::make_unique<CTimImage>();
            // Mixes the depths unevenly: k = 0 to 3 give 4, 8, 16 and 4 bits, and k = 7 gives 4
            // where k % 3 alone would give 8. Over each 12 images, six have 4 bits, three 8 and
            // three 16.
            image->m_layout.depth = static_cast<uint8_t>(4 << (k % 4 == 3 ? 0 : k % 3));
            list.AddImage(raw, std::move(image));
        }
    }
}

void BM_OptionDialog(benchmark::State& state)
{
    for (auto _ : state) {
        // Built anew in each iteration, so the time covers construction and destruction as well as
        // the first paint.
        COptionDlg dlg;
        dlg.m_nBufferMB = 1;
        dlg.m_nPicSize = 0;
        ShowAndPaint(dlg);
    }
}
BENCHMARK(BM_OptionDialog)->Unit(benchmark::kMillisecond);

void BM_ReadResultsDialog(benchmark::State& state)
{
    CReadResultList list;
    // The results get no images, as only their number is varied here. The list is filled once,
    // outside the measured time.
    FillList(list, static_cast<size_t>(state.range(0)), 0);
    for (auto _ : state) {
        CReadResultDlg dlg(list);
        ShowAndPaint(dlg);
    }
}
BENCHMARK(BM_ReadResultsDialog)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CountDialog(benchmark::State& state)
{
    CReadResultList list;
    // The argument is the total over 1,000 results: 100000 gives 100 images each, and a value
    // below 1000 would give none.
    FillList(list, 1000, static_cast<size_t>(state.range(0)) / 1000);
    for (auto _ : state) {
        // Zeroed in each iteration, so that no count starts from the last one's totals.
        size_t counts[4] = {};
        list.CountByDepth(counts);
        CImageCountDlg dlg;
        dlg.SetCounts(counts);
        ShowAndPaint(dlg);
    }
}
BENCHMARK(BM_CountDialog)->Arg(100000)->Unit(benchmark::kMillisecond);

// The part of the count that holds the list's lock, which a running reader waits for.
void BM_CountUnderLock(benchmark::State& state)
{
    CReadResultList list;
    FillList(list, 1000, static_cast<size_t>(state.range(0)) / 1000);
    for (auto _ : state) {
        size_t counts[4] = {};
        list.CountByDepth(counts);
        benchmark::DoNotOptimize(counts);
    }
}
BENCHMARK(BM_CountUnderLock)->Arg(100000)->Unit(benchmark::kMillisecond);

// The snapshot the results list takes under the lock.
void BM_ResultsSnapshot(benchmark::State& state)
{
    CReadResultList list;
    FillList(list, static_cast<size_t>(state.range(0)), 0);
    for (auto _ : state) {
        // The model is made and destroyed in each iteration, so freeing its rows is part of the
        // time too.
        CReadResultModel model(list);
        benchmark::DoNotOptimize(model.Rows().data());
    }
}
BENCHMARK(BM_ResultsSnapshot)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_EnvironmentSheet(benchmark::State& state)
{
    // One document serves all the sheets, so its own construction isn't measured. It is declared
    // outside the loop and outlives each sheet that refers to it.
    CQuarnDoc doc;
    for (auto _ : state) {
        CPsOption sheet(doc);
        ShowAndPaint(sheet);
    }
}
BENCHMARK(BM_EnvironmentSheet)->Unit(benchmark::kMillisecond);

void BM_AboutDialog(benchmark::State& state)
{
    for (auto _ : state) {
        CAboutDlg dlg;
        ShowAndPaint(dlg);
    }
}
BENCHMARK(BM_AboutDialog)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The dialogs are widgets, and Qt needs a QApplication before the first one is built, so the
    // benchmarks start through the GUI helper.
    return quarn::test::RunGuiBenchmarks(argc, argv);
}
