// The document's reader on its own: folders listed on its thread in their
// place among the files, the abort reaching the listing, and the wake.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "document/Reader.h"
#include "image/ReadResult.h"
#include "tests/common/TimBuilder.h"

namespace quarn {
namespace {

class ReaderTest : public testing::Test {
protected:
    ReaderTest()
    {
        folder = dir.File("F");
        std::filesystem::create_directories(folder);
        for (const char* name : {"b.bin", "a.bin"})
            dir.Write(std::string("F/") + name, {1, 2, 3});
        before = dir.Write("before.bin", {1});
        after = dir.Write("after.bin", {1});
    }
    std::vector<std::string> ResultPaths() const
    {
        std::vector<std::string> paths;
        for (size_t i = 0; i < list.GetResultCount(); ++i)
            paths.push_back(list.GetResult(i)->m_strPath);
        return paths;
    }

    test::TempDir dir;
    std::string folder, before, after;
    CReadResultList list;
};

TEST_F(ReaderTest, AFolderIsListedOnTheReadersThreadInItsPlace)
{
    std::atomic<int> wakes{0};
    {
        CDocReader reader(list);
        reader.SetWake([&] { ++wakes; });
        reader.Start({{before, false, {}}, {folder, true, {}}, {after, false, {}}}, CScanOptions{});
        ASSERT_TRUE(reader.IdleEvent().Wait(std::chrono::seconds(20)));
        EXPECT_EQ(ResultPaths(), (std::vector<std::string>{before, folder + "/a.bin", folder + "/b.bin", after}));
        const CReadNews news = reader.TakeNews();  // collects the thread
        EXPECT_TRUE(news.ended);
        EXPECT_FALSE(news.imagesAdded);
        EXPECT_EQ(wakes.load(), 1) << "the end, with nothing answered before it";
        EXPECT_FALSE(reader.TakeNews().ended) << "told once";
    }
}

TEST_F(ReaderTest, TheAbortStopsTheFolderListingToo)
{
    CDocReader reader(list);
    reader.AbortEvent().Set();
    EXPECT_FALSE(reader.ScanFiles({{folder, true, {}}, {after, false, {}}}, CScanOptions{}));
    EXPECT_EQ(list.GetResultCount(), 0u);

    // The walk itself ends at the next name once the abort is set.
    std::vector<std::string> files;
    EnumerateFolder(folder, {}, files, nullptr, &reader.AbortEvent());
    EXPECT_TRUE(files.empty());
    reader.AbortEvent().Reset();
    EnumerateFolder(folder, {}, files, nullptr, &reader.AbortEvent());
    EXPECT_EQ(files.size(), 2u);
}

}  // namespace
}  // namespace quarn
