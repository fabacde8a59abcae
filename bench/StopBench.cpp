// How long a stop waits while the file comes from a slow drive: every read
// of the scan is held back to 4 MB/s, as an optical drive delivers it.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "bench/BenchFiles.h"
#include "common/KeepingSink.h"
#include "reader/ScanEngine.h"

namespace {

std::atomic<bool> g_throttle{false};
constexpr double kBytesPerSecond = 4e6;

using PreadFn = ssize_t (*)(int, void*, size_t, off_t);

}  // namespace

// Stands in for the C library's pread in this program only: the scan's
// reads take as long as the drive would.
extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    static const auto real = reinterpret_cast<PreadFn>(dlsym(RTLD_NEXT, "pread"));
    const ssize_t n = real(fd, buffer, count, offset);
    if (n > 0 && g_throttle.load(std::memory_order_relaxed))
        std::this_thread::sleep_for(std::chrono::duration<double>(static_cast<double>(n) / kBytesPerSecond));
    return n;
}

namespace quarn::bench {
namespace {

const std::vector<uint8_t>& SlowFileBytes()
{
    static std::vector<uint8_t> v(32u * 1024 * 1024, 0);
    return v;
}

// The time from setting the abort event to the scan's return, a while after
// the scan began.
void BM_StopOnSlowDrive(benchmark::State& state)
{
    const std::string path = WriteOnce("slow", SlowFileBytes);
    CScanOptions options;
    options.readMB = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CReadResultList list;
        CReadProgress progress;
        CManualResetEvent abort(false);
        test::CKeepingSink sink;
        g_throttle = true;
        std::thread reader([&] { CScanEngine(list, progress, abort).ScanFiles({path}, options, sink); });
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        const auto stop = std::chrono::steady_clock::now();
        abort.Set();
        reader.join();
        const auto waited = std::chrono::steady_clock::now() - stop;
        g_throttle = false;
        state.SetIterationTime(std::chrono::duration<double>(waited).count());
    }
}

BENCHMARK(BM_StopOnSlowDrive)->Arg(1)->Arg(5)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn::bench
