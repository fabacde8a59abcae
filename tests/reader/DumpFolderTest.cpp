// The dump folder replaces its own earlier files, and nothing else.
#include <gtest/gtest.h>

#include <filesystem>

#include "image/Writers.h"
#include "reader/ScanEngine.h"
#include "tests/common/KeepingSink.h"
#include "tests/common/TimBuilder.h"
#include "tests/reader/ScanRun.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using test::BuildTim;
using test::ReadAll;
using test::TempDir;
using scan_test::CScanRun;
using scan_test::Options;
using scan_test::Place;

TEST(DumpFolder, NeverWritesIntoAFileBeingReadNorThroughALink)
{
    TempDir dir;
    // Three images in a file outside the dump folder.
    std::vector<uint8_t> data(600, 0xEE);
    for (size_t at : {0u, 200u, 400u}) {
        const auto tim = BuildTim({.depth = 16, .w = 2, .h = 2, .fill = static_cast<uint8_t>(at)});
        std::copy(tim.begin(), tim.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
    }
    const std::string input = dir.Write("game.bin", data);
    const std::string other = dir.Write("other.bin", {'k', 'e', 'e', 'p'});
    const std::string dump = dir.File("pstim");
    fs::create_directory(dump);
    // 0001: a link to the file being read; 0002: a second name of it;
    // 0003: a link to some other file; 0004: an earlier dump of our own.
    fs::create_symlink(input, dump + "/0001.tim");
    fs::create_hard_link(input, dump + "/0002.tim");
    fs::create_symlink(other, dump + "/0003.tim");
    dir.Write("pstim/0004.tim", {1, 2, 3});

    CReadResultList list;
    CReadProgress progress;
    CManualResetEvent abort(false);
    test::CKeepingSink sink;
    CScanOptions options;
    options.dumpFolder = dump;
    ASSERT_TRUE(CScanEngine(list, progress, abort).ScanFiles({input}, options, sink));
    EXPECT_EQ(list.GetImageCount(), 3u);

    EXPECT_EQ(ReadAll(input), data);
    EXPECT_EQ(ReadAll(other), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(fs::is_symlink(dump + "/0001.tim"));
    EXPECT_TRUE(fs::is_symlink(dump + "/0003.tim"));
    // The second name of the input is left as it was, not replaced by a dump
    // (which would leave the input's bytes alone and still lose the user's link).
    EXPECT_TRUE(fs::equivalent(input, dump + "/0002.tim"));
    EXPECT_EQ(fs::hard_link_count(input), 2u);
    EXPECT_EQ(ReadAll(dump + "/0004.tim"), (std::vector<uint8_t>{1, 2, 3}));  // only three images

    // A second read (another file, the same numbers) replaces our own dumps.
    const std::vector<uint8_t> next = BuildTim({.depth = 16, .w = 1, .h = 1, .fill = 7});
    const std::string second = dir.Write("next.bin", next);
    fs::remove(dump + "/0001.tim");
    dir.Write("pstim/0001.tim", {9});  // where the link was: now an earlier dump of ours
    ASSERT_TRUE(CScanEngine(list, progress, abort).ScanFiles({second}, options, sink));
    EXPECT_EQ(ReadAll(dump + "/0001.tim"), next);
    EXPECT_EQ(ReadAll(input), data);
}

// Each image goes to the dump folder as it is found, whether the records are
// copied to the sink or moved to it a run at a time.
TEST(DumpFolder, GetsEachImageOnlyWhenItExists)
{
    TempDir dir;
    std::vector<uint8_t> data(4096, 0);
    const auto first = BuildTim({.depth = 8, .clutColors = 4, .clutRows = 2, .w = 2, .h = 2});
    const auto second = BuildTim({.depth = 16, .w = 3, .h = 1, .fill = 9});
    Place(data, 7, first);
    Place(data, 1000, second);
    const std::string path = dir.Write("a", data);

    const std::string dump = dir.File("dump");
    std::filesystem::create_directory(dump);
    // The dump is the TIM writer's file: both frame-buffer positions 0.
    auto firstAsWritten = first;
    std::fill(firstAsWritten.begin() + 12, firstAsWritten.begin() + 16, 0);
    for (const bool moves : {false, true}) {
        SCOPED_TRACE(moves ? "records moved" : "records copied");
        std::filesystem::remove_all(dump);
        std::filesystem::create_directory(dump);
        CScanRun run;
        run.sink.moves = moves;
        ASSERT_TRUE(run.Scan({path}, Options(1, dump)));
        ASSERT_EQ(run.list.GetImageCount(), 2u);
        EXPECT_EQ(test::ReadAll(dump + "/0001.tim"), firstAsWritten);
        EXPECT_EQ(test::ReadAll(dump + "/0002.tim"), second);
        // A dumped record reaches the grid as any other: no pixel data, its CLUT kept.
        const CTimImage& kept = *run.list.GetResult(0)->m_images[0];
        EXPECT_EQ(kept.m_pPixel, nullptr);
        EXPECT_EQ(kept.m_nPixelSize, 0u);
        EXPECT_EQ(kept.m_nClutSize, 2u * 4 * 2);
        EXPECT_NE(kept.m_pBitmap, nullptr);
    }

    // Reading files that lie in the dump folder itself writes nothing there:
    // the dump would overwrite what is being read.
    const std::string inside = dump + "/0001.tim";
    const auto before = test::ReadAll(inside);
    CScanRun again;
    ASSERT_TRUE(again.Scan({dump + "/./0002.tim", path}, Options(1, dump + "/")));
    EXPECT_EQ(again.list.GetImageCount(), 3u);
    EXPECT_EQ(test::ReadAll(inside), before);
    EXPECT_FALSE(std::filesystem::exists(dump + "/0003.tim"));

    CScanRun missing;
    ASSERT_TRUE(missing.Scan({path}, Options(1, dir.File("absent"))));
    EXPECT_EQ(missing.list.GetImageCount(), 2u);
    EXPECT_FALSE(std::filesystem::exists(dir.File("absent")));
}

}  // namespace
}  // namespace quarn
