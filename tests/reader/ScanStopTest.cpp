// Stopping a scan part way, and files that fail or are cut while read: what
// was found before stays, as a prefix of the whole result.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/File.h"
#include "reader/ScanEngine.h"
#include "tests/common/TimBuilder.h"
#include "tests/reader/ScanRun.h"

namespace quarn {
namespace {

using namespace scan_test;
using test::BuildTim;
using test::TempDir;

TEST(ScanEngine, AbortEndsTheCurrentFileAndDropsTheRest)
{
    TempDir dir;
    std::vector<uint8_t> data(3 * kMiB, 0);
    Place(data, 10, BuildTim({.depth = 16, .w = 1, .h = 1}));
    Place(data, 20, BuildTim({.depth = 16, .w = 1, .h = 1}));
    Place(data, 2 * kMiB, BuildTim({.depth = 16, .w = 1, .h = 1}));
    const std::string a = dir.Write("a", data), b = dir.Write("b", data);

    // Set before the scan: the first chunk test sees it.
    {
        CScanRun run;
        run.abort.Set();
        EXPECT_FALSE(run.Scan({a, b}));
        EXPECT_EQ(run.list.GetResultCount(), 1u);
        EXPECT_EQ(run.list.GetImageCount(), 0u);
        EXPECT_EQ(run.sink.codes, (std::vector<int>{PROGRESS_FILE_BEGIN, PROGRESS_FILE_END}));
    }
    // Set at the first image: the next hit sees it; the first image stays.
    {
        CScanRun run;
        run.sink.onImage = [&](CReadResult&) { run.abort.Set(); };
        EXPECT_FALSE(run.Scan({a, b}));
        EXPECT_EQ(run.list.GetResultCount(), 1u);
        EXPECT_EQ(run.list.GetImageCount(), 1u);
        EXPECT_EQ(run.sink.codes, (std::vector<int>{PROGRESS_FILE_BEGIN, PROGRESS_FILE_END}));
    }
    // Set while the read-ahead runs, of a small file and a long one: no
    // further file begins after the stop, whichever reader saw it.
    for (const std::string& first : {dir.Write("small", std::vector<uint8_t>(5000, 0)), a}) {
        CScanRun run;
        struct CStopAtBegin : CRecordingSink {
            CManualResetEvent* abort = nullptr;
            void PostProgress(int code) override
            {
                CRecordingSink::PostProgress(code);
                if (code == PROGRESS_FILE_BEGIN)
                    abort->Set();
            }
        } sink;
        sink.abort = &run.abort;
        EXPECT_FALSE(CScanEngine(run.list, run.progress, run.abort).ScanFiles({first, b, a}, Options(1), sink));
        EXPECT_EQ(run.list.GetResultCount(), 1u);
        EXPECT_EQ(run.list.GetImageCount(), 0u);
        EXPECT_EQ(sink.codes, (std::vector<int>{PROGRESS_FILE_BEGIN, PROGRESS_FILE_END}));
    }
}

// A file cut while it is read was not read to the length it had when it was
// opened: that is a read error of that file, and the images found before the
// cut stay; the next file is read as usual.
TEST(ScanEngine, AFileCutWhileReadIsAReadErrorAndKeepsTheImagesBefore)
{
    TempDir dir;
    std::vector<uint8_t> data(3 * kMiB, 0);
    Place(data, 100, BuildTim({.depth = 16, .w = 1, .h = 1}));
    // Straddles the first chunk end: read on from the file with the first
    // chunk, before the cut.
    Place(data, kMiB - 20, BuildTim({.depth = 16, .w = 64, .h = 1}));
    Place(data, 2 * kMiB + 5, BuildTim({.depth = 16, .w = 1, .h = 1}));
    const std::string path = dir.Write("shrinking", data);
    const std::string next = dir.Write("next", BuildTim({.depth = 16, .w = 1, .h = 1}));

    CScanRun run;
    run.sink.onImage = [&](CReadResult& r) {
        if (r.m_strPath == path && r.m_images.size() == 1) {
            ASSERT_EQ(truncate(path.c_str(), kMiB), 0);
        }
    };
    ASSERT_TRUE(run.Scan({path, next}, Options(1), {1, 0}));
    ASSERT_EQ(run.list.GetResultCount(), 2u);
    EXPECT_EQ(run.list.GetResult(0)->m_images.size(), 2u);
    EXPECT_EQ(run.list.GetResult(0)->m_nErrorCode, CFileException::endOfFile);
    EXPECT_EQ(run.sink.failures, (std::vector<int32_t>{CFileException::endOfFile}));
    EXPECT_EQ(run.list.GetResult(1)->m_images.size(), 1u);
    EXPECT_EQ(run.list.GetResult(1)->m_nErrorCode, 0);
    EXPECT_EQ(run.sink.codes.size(), 4u);
}

// Images every few kilobytes, of several sizes, in a file of many runs.
// A stop part way, and a file cut part way, leave a prefix of the whole
// result, numbered as in it, whatever the threads: the stop ends where it
// was seen, the cut keeps exactly the images that end before it.
TEST(ScanEngine, StopAndCutPartWayLeaveAPrefix)
{
    TempDir dir;
    std::vector<CPlaced> placed;
    const auto data = ManyImages(3 * kMiB + 777, placed);
    ASSERT_GT(placed.size(), 500u);
    const std::string path = dir.Write("many", data);
    const size_t cut = 2 * kMiB + 12345;
    size_t before = 0;
    while (placed[before].at + placed[before].size <= cut)
        ++before;

    for (const CSplit& split : kSplits) {
        SCOPED_TRACE(Describe(split));
        CScanRun whole;
        ASSERT_TRUE(whole.Scan({path}, Options(split.readMB), split.tuning));
        const auto& all = whole.list.GetResult(0)->m_images;
        ASSERT_EQ(all.size(), placed.size());
        for (size_t k = 0; k < all.size(); ++k) {
            ASSERT_EQ(all[k]->m_source.offset, static_cast<int64_t>(placed[k].at));
            ASSERT_EQ(all[k]->m_source.number, static_cast<int32_t>(k + 1));
        }

        CScanRun stopped;
        stopped.sink.onImage = [&](CReadResult& r) {
            if (r.m_images.size() == 300)
                stopped.abort.Set();
        };
        EXPECT_FALSE(stopped.Scan({path, path}, Options(split.readMB), split.tuning));
        ASSERT_EQ(stopped.list.GetResultCount(), 1u);
        const auto& prefix = stopped.list.GetResult(0)->m_images;
        ASSERT_EQ(prefix.size(), 300u);
        for (size_t k = 0; k < prefix.size(); ++k) {
            EXPECT_EQ(prefix[k]->m_source.offset, all[k]->m_source.offset);
            EXPECT_EQ(prefix[k]->m_source.number, all[k]->m_source.number);
        }

        // A sink that takes a run's records at once sees the stop after the
        // run it came in; what it has is still a prefix.
        CScanRun batched;
        batched.sink.moves = true;
        batched.sink.onImage = [&](CReadResult& r) {
            if (r.m_images.size() >= 300)
                batched.abort.Set();
        };
        EXPECT_FALSE(batched.Scan({path, path}, Options(split.readMB), split.tuning));
        ASSERT_EQ(batched.list.GetResultCount(), 1u);
        const auto& taken = batched.list.GetResult(0)->m_images;
        ASSERT_GE(taken.size(), 300u);
        ASSERT_LT(taken.size(), all.size());
        for (size_t k = 0; k < taken.size(); ++k) {
            EXPECT_EQ(taken[k]->m_source.offset, all[k]->m_source.offset);
            EXPECT_EQ(taken[k]->m_source.number, all[k]->m_source.number);
        }

        // Cut once the length is taken, before a byte is read.
        const std::string copy = dir.Write("cut", data);
        struct CCuttingSink : CRecordingSink {
            std::string path;
            size_t cut = 0;
            void FileOpened(const CReadResult& result, ByteLayout) override
            {
                if (result.m_strPath == path) {
                    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(cut)), 0);
                }
            }
        } sink;
        sink.path = copy;
        sink.cut = cut;
        CScanRun cutRun;
        CScanEngine engine(cutRun.list, cutRun.progress, cutRun.abort);
        engine.SetTuning(split.tuning);
        ASSERT_TRUE(engine.ScanFiles({copy, path}, Options(split.readMB), sink));
        const CReadResult& cutResult = *cutRun.list.GetResult(0);
        EXPECT_EQ(cutResult.m_nErrorCode, CFileException::endOfFile);
        ASSERT_EQ(cutResult.m_images.size(), before);
        for (size_t k = 0; k < before; ++k)
            EXPECT_EQ(cutResult.m_images[k]->m_source.offset, all[k]->m_source.offset);
        EXPECT_EQ(sink.failures, (std::vector<int32_t>{CFileException::endOfFile}));
        EXPECT_EQ(cutRun.list.GetResult(1)->m_images.size(), placed.size());
    }
}

}  // namespace
}  // namespace quarn
