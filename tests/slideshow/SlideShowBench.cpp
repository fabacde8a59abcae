// How fast the slide show moves on: an advance of the largest 24-bit image
// (read, decode, display image, paint) full screen, a repaint at each zoom
// with and without transparency, the timer's error at a 1 s interval, and
// the memory over 1,000 advances.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include "common/BenchImage.h"
#include "common/BenchMain.h"
#include "document/QuarnDoc.h"
#include "slideshow/SlideShowDlg.h"

namespace quarn::test {
namespace {

struct Bench {
    Bench(int depth, double zoom, bool transparency)
    {
        AddBenchImage(dir, LargeTim(depth, 1), list);
        CSlideShowParams p;
        p.backColor = 0x00804020;
        p.zoom = zoom;
        p.transparency = transparency;
        show = std::make_unique<CSlideShowDlg>(list, p);
        show->resize(1920, 1080);
        show->show();
        QCoreApplication::processEvents();
    }

    TempDir dir;
    CReadResultList list;
    std::unique_ptr<CSlideShowDlg> show;
};

void BM_Advance24Bit1024x512FullScreen(benchmark::State& state)
{
    Bench b(24, 1.0, false);
    for (auto _ : state) {
        b.show->Advance();
        b.show->repaint();
    }
    if (b.show->DisplayImage().isNull())
        state.SkipWithError("image not shown");
}
BENCHMARK(BM_Advance24Bit1024x512FullScreen)->Unit(benchmark::kMillisecond);

// Args: zoom step 0 to 6, transparency (an 8-bit image, so the mask applies).
void BM_Repaint1920x1080(benchmark::State& state)
{
    const double zoom = CQuarnDoc::kZoomSteps[static_cast<size_t>(state.range(0))];
    Bench b(8, zoom, state.range(1) != 0);
    for (auto _ : state)
        b.show->repaint();
    state.SetLabel(std::to_string(zoom) + (state.range(1) ? " masked" : " opaque"));
}
BENCHMARK(BM_Repaint1920x1080)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1}})->Unit(benchmark::kMillisecond);

long RssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void BM_MemoryOver1000Advances(benchmark::State& state)
{
    Bench b(24, 1.0, false);
    for (int i = 0; i < 20; ++i) {
        b.show->Advance();
        b.show->repaint();
    }
    const long before = RssKiB();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            b.show->Advance();
            b.show->repaint();
        }
    }
    state.counters["rss_before_KiB"] = double(before);
    state.counters["rss_growth_KiB"] = double(RssKiB() - before);
}
BENCHMARK(BM_MemoryOver1000Advances)->Iterations(1)->Unit(benchmark::kMillisecond);

// Records when the timer's event arrives, before the advance it starts.
class CFireClock : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Timer)
            fired = clock.nsecsElapsed();
        return false;
    }
    QElapsedTimer clock;
    qint64 fired = -1;
};

// From the end of one timed advance, where the timer restarts, to the
// arrival of the next tick, against the 1 s interval.
void BM_TimerErrorAt1s(benchmark::State& state)
{
    Bench b(24, 1.0, false);
    CSlideShowParams p = b.show->Params();
    p.useTime = true;
    p.intervalMs = 1000;
    CSlideShowDlg show(b.list, p);
    show.resize(1920, 1080);
    show.show();
    CFireClock fire;
    fire.clock.start();
    auto& timer = const_cast<QTimer&>(show.Timer());
    timer.installEventFilter(&fire);
    qint64 restarted = -1;
    bool ticked = false;
    // Connected after the show's own slot: runs once the advance has restarted the timer.
    QObject::connect(&timer, &QTimer::timeout, &show, [&] {
        restarted = fire.clock.nsecsElapsed();
        ticked = true;
    });
    auto waitTick = [&] {
        ticked = false;
        while (!ticked)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    waitTick();
    double worst = 0, sum = 0;
    int ticks = 0;
    for (auto _ : state) {
        const qint64 from = restarted;
        waitTick();
        const double error = std::abs(double(fire.fired - from) / 1e6 - 1000.0);
        worst = std::max(worst, error);
        sum += error;
        ++ticks;
    }
    state.counters["mean_error_ms"] = sum / std::max(1, ticks);
    state.counters["worst_error_ms"] = worst;
}
BENCHMARK(BM_TimerErrorAt1s)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn::test

int main(int argc, char** argv)
{
    return quarn::test::RunGuiBenchmarks(argc, argv);
}
