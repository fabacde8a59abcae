// Open Collection as the window does it, from the load to the grid painted:
// 100,000 images of 16 x 16 pixels, 4-bit.
// Run: build/bin/collection_open_bench
#include <benchmark/benchmark.h>

#include <QSettings>

#include "bench/CollectionFiles.h"
#include "common/BenchMain.h"
#include "document/QuarnDoc.h"
#include "views/QuarnView.h"

namespace quarn::bench {
namespace {

void BM_OpenCollectionToGridPainted(benchmark::State& state)
{
    const std::string path = CollectionFile("quarn-bench-small.col", 4, 16);
    test::TempDir store;
    // Set before the document exists, so that settings it opens with this format and scope lie in
    // the temporary folder and not among the user's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(store.File("")));
    auto doc = std::make_unique<CQuarnDoc>();
    doc->SetPicSize(0);
    auto view = std::make_unique<CQuarnView>(doc.get());
    view->resize(1000, 700);
    view->show();
    // Handles the events that showing the window queued, so that the first iteration isn't charged
    // for them.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        if (!doc->OpenCollection(path))
            state.SkipWithError("open failed");
        // repaint() paints before it returns; update() would only queue the paint and leave it out
        // of the measured time.
        view->viewport()->repaint();
    }
    state.counters["images"] = static_cast<double>(doc->m_results.GetImageCount());
    // The view holds a plain pointer to the document, so it goes first.
    view.reset();
    doc.reset();
}
BENCHMARK(BM_OpenCollectionToGridPainted)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quarn::bench

int main(int argc, char** argv)
{
    return quarn::test::RunGuiBenchmarks(argc, argv);
}
