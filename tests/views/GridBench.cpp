// Speed and memory of the grid: painting one page of a large find, the
// window's latency while a scan fills it, the first thumbnail's delay, and
// what each grid record costs beyond its thumbnail.
// Run: build/bin/grid_bench
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTimer>

#include <memory>
#include <vector>

#include "common/BenchMain.h"
#include "document/QuarnDoc.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "platform/File.h"
#include "tests/common/TimBuilder.h"
#include "views/QuarnView.h"

using namespace quarn;

namespace {

// Heap bytes in use, the large blocks that malloc maps on their own included.
size_t HeapInUse()
{
    // mallinfo2 has size_t fields; the older mallinfo counts in int and would wrap above 2 GB.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// A record as the reader makes it: read, reduced to a thumbnail, copied.
std::unique_ptr<CTimImage> ReadRecord(const std::string& path)
{
    // A file that can't be opened or parsed gives null, which callers must check before they copy
    // from the record.
    CFile file;
    if (!file.Open(path, CFile::Mode::Read))
        return nullptr;
    auto work = std::make_unique<CTimImage>();
    if (!work->ReadFrom(file))
        return nullptr;
    work->MakeThumbnail(64, 64);
    return work;
}

// A document and a shown view on temporary directories, shared by the paint and scan benchmarks.
struct Fixture {
    test::TempDir store;
    test::TempDir files;
    std::unique_ptr<CQuarnDoc> doc;
    std::unique_ptr<CQuarnView> view;

    Fixture()
    {
        // Redirected before the document is made, so that settings used from then on come from the
        // empty directory and not from the user's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(store.File("")));
        doc = std::make_unique<CQuarnDoc>();
        doc->m_set.dumpFolder.clear();
        doc->SetPicSize(0);
        view = std::make_unique<CQuarnView>(doc.get());
        view->resize(1000, 700);
        view->show();
        // Lets the show and resize events run now, so that they aren't counted in the measured
        // loop.
        QCoreApplication::processEvents();
    }
    ~Fixture()
    {
        // The view was given a plain pointer to the document, so it has to go first.
        view.reset();
        doc.reset();
    }
};

// Writes the same image count times back to back, followed by 16 zero bytes, and returns the path.
// The width counts 16-bit words: at 4 bits a pixel each holds four, so 64 words are 256 pixels.
std::string WriteTims(const test::TempDir& dir, const std::string& name, int count)
{
    test::TimShape shape;
    shape.depth = 4;
    shape.w = 64;   // 256 pixels
    shape.h = 128;
    const auto tim = test::BuildTim(shape);
    std::vector<uint8_t> bytes;
    bytes.reserve(tim.size() * static_cast<size_t>(count) + 16);
    for (int i = 0; i < count; ++i)
        bytes.insert(bytes.end(), tim.begin(), tim.end());
    bytes.resize(bytes.size() + 16, 0);
    return dir.Write(name, bytes);
}

void BM_PaintOnePage(benchmark::State& state)
{
    Fixture f;
    const int count = static_cast<int>(state.range(0));
    const std::string one = WriteTims(f.files, "one.tim", 1);
    const auto proto = ReadRecord(one);
    if (!proto) {
        state.SkipWithError("the sample image could not be read");
        return;
    }
    auto result = std::make_unique<CReadResult>();
    result->m_strDisplayName = "sample.bin";
    // Kept because the list takes over the result below, while each record still has to point to
    // it.
    CReadResult* r = result.get();
    f.doc->m_results.AddResult(std::move(result));
    for (int i = 0; i < count; ++i) {
        auto rec = std::make_unique<CTimImage>();
        rec->CopyFrom(*proto);
        rec->m_source.result = r;
        rec->m_source.number = i + 1;
        f.doc->m_results.AddImage(r, std::move(rec));
    }
    // The records went straight into the list, with no reading to tell the view, so the layout
    // must be brought up to date before an image is selected.
    f.view->RecalcLayout();
    f.view->SelectImage(count / 2);  // a page in the middle, with the selection on it
    QImage target(f.view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        f.view->viewport()->render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
    state.counters["cells"] = f.view->Layout().visibleRows * f.view->Layout().columns;
}
BENCHMARK(BM_PaintOnePage)->Arg(100000)->Unit(benchmark::kMillisecond);

// Bytes the heap gives a grid record and its place in the list, less its thumbnail.
void BM_RecordMemory(benchmark::State& state)
{
    test::TempDir files;
    const auto proto = ReadRecord(WriteTims(files, "one.tim", 1));
    if (!proto) {
        state.SkipWithError("the sample image could not be read");
        return;
    }
    constexpr int kRecords = 100000;
    double perRecord = 0;
    for (auto _ : state) {
        CReadResultList list;
        auto result = std::make_unique<CReadResult>();
        CReadResult* r = result.get();
        list.AddResult(std::move(result));
        malloc_trim(0);
        // Read after the result is in the list, so that its own cost isn't charged to the records.
        const size_t before = HeapInUse();
        for (int i = 0; i < kRecords; ++i) {
            auto rec = std::make_unique<CTimImage>();
            rec->CopyFrom(*proto);
            rec->m_source.result = r;
            list.AddImage(r, std::move(rec));
        }
        // Must be read while the list is alive, since it goes at the end of the iteration.
        const size_t after = HeapInUse();
        // What remains is the record object, its place in the list and the allocator's overhead.
        // If the heap grew by 450,000,000 bytes and a thumbnail took 4,200, this would give 4,500
        // - 4,200 = 300.
        perRecord = double(after - before) / kRecords - double(proto->m_nBitmapSize);
    }
    state.counters["thumbnail_bytes"] = proto->m_nBitmapSize;
    state.counters["bytes_beyond_thumbnail"] = perRecord;
}
// The result is a byte count, not a time, so one pass is enough.
BENCHMARK(BM_RecordMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// A scan that adds thousands of images while a 1 ms timer measures how late
// the event loop answers, and the delay until the first thumbnail is painted.
void BM_ScanLatency(benchmark::State& state)
{
    Fixture f;
    const int images = static_cast<int>(state.range(0));
    const std::string path = WriteTims(f.files, "many.bin", images);
    // Overwritten in each iteration, so the counters report the last scan and not an average or
    // the worst of them.
    double worstGap = 0, firstShown = 0, total = 0;
    size_t found = 0;
    for (auto _ : state) {
        // Each iteration starts from an empty document, and the views are told so; otherwise
        // images of the last scan would add to the count.
        f.doc->ClearContents();
        f.doc->UpdateAllViews(HINT_CLEAR);
        f.doc->m_set.scrollDraw = 1;
        bool done = false;
        bool shown = false;
        QElapsedTimer clock;
        auto c1 = QObject::connect(f.view.get(), &CQuarnView::ReadEnded, f.view.get(), [&] { done = true; });
        auto c2 = QObject::connect(f.view.get(), &CQuarnView::ImagesShown, f.view.get(), [&] {
            if (!shown) {
                // repaint() paints before it returns, where update() would only queue it, so the
                // time taken next includes the painting.
                f.view->viewport()->repaint();
                firstShown = clock.nsecsElapsed() / 1e6;
                shown = true;
            }
        });
        QElapsedTimer tick;
        double worst = 0;
        QTimer timer;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // Measures from one tick to the next, the timer's own 1 ms included: a handler that
            // blocks the loop for 40 ms shows as a gap of about 40.
            worst = std::max(worst, tick.nsecsElapsed() / 1e6);
            tick.restart();
        });
        f.doc->m_fileList = {path};
        // The clocks start before BeginReading, so the work it does before returning counts too.
        clock.start();
        tick.start();
        timer.start();
        f.doc->BeginReading();
        // The handlers run inside processEvents, and ReadEnded is what sets done. A scan that
        // never sent it would keep this loop going.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        total = clock.nsecsElapsed() / 1e6;
        timer.stop();
        // Both handlers refer to locals of this iteration, so they must be gone before the next
        // one begins.
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        // Clears events left from this scan, so that they don't run on the next one's clock.
        QCoreApplication::processEvents();
        worstGap = worst;
        found = f.doc->m_results.GetImageCount();
    }
    state.counters["images"] = double(found);
    state.counters["worst_loop_gap_ms"] = worstGap;
    state.counters["first_thumbnail_ms"] = firstShown;
    state.counters["scan_ms"] = total;
}
BENCHMARK(BM_ScanLatency)->Arg(5000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

// The BENCHMARK lines register their functions before main starts, so no list of them is needed
// here.
int main(int argc, char** argv)
{
    return quarn::test::RunGuiBenchmarks(argc, argv);
}
