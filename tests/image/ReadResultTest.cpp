/*
 * Exercises a list that holds read results and the images belonging to them: appending, walking,
 * looking up by index, counting, clearing, and appending while another thread walks. AddResult
 * numbers images serially across results, so the order of a walk can be read from the numbers. A
 * CImageIterator carries the position between calls: SeekImage places it at an index, and
 * GetNextImage returns the image there and steps on, or gives null at the end.
 */
#include <gtest/gtest.h>

#include <thread>

#include "image/ReadResult.h"

using namespace quarn;

namespace {

// The raw pointer is taken before the move, because r is empty afterwards and AddImage needs it to
// name the result. The serial is passed by reference so that numbering goes on from one call to
// the next.
CReadResult* AddResult(CReadResultList& list, int images, int& serial)
{
    auto r = std::make_unique<CReadResult>();
    CReadResult* raw = r.get();
    list.AddResult(std::move(r));
    for (int i = 0; i < images; ++i) {
        auto image = std::make_unique<CTimImage>();
        image->m_source.number = serial++;
        list.AddImage(raw, std::move(image));
    }
    return raw;
}

TEST(ReadResultList, WalksSkipEmptyResults)
{
    CReadResultList list;
    CImageIterator it;
    EXPECT_FALSE(list.HasImages());
    EXPECT_FALSE(list.SeekImage(it, 0));
    EXPECT_EQ(list.GetNextImage(it), nullptr);

    int serial = 0;
    CReadResult* a = AddResult(list, 2, serial);  // numbers 0, 1
    AddResult(list, 0, serial);
    AddResult(list, 3, serial);  // numbers 2, 3, 4
    EXPECT_EQ(list.GetImageCount(), 5u);
    EXPECT_TRUE(list.HasImages());
    EXPECT_EQ(list.GetResultCount(), 3u);

    ASSERT_TRUE(list.SeekImage(it, 2));
    EXPECT_EQ(list.GetNextImage(it)->m_source.number, 2);
    ASSERT_TRUE(list.SeekImage(it, 1));
    EXPECT_EQ(list.GetNextImage(it)->m_source.number, 1);
    EXPECT_EQ(list.GetNextImage(it)->m_source.number, 2);  // past the empty result
    EXPECT_EQ(list.GetNextImage(it)->m_source.number, 3);
    EXPECT_EQ(list.GetNextImage(it)->m_source.number, 4);
    EXPECT_EQ(list.GetNextImage(it), nullptr);
    // The indices run from 0 to 4, so 5 is just past the end.
    EXPECT_FALSE(list.SeekImage(it, 5));
    EXPECT_EQ(list.GetNextImage(it), nullptr);
    EXPECT_EQ(list.GetImage(4)->m_source.number, 4);
    EXPECT_EQ(list.GetImage(5), nullptr);
    EXPECT_EQ(list.GetImage(0)->m_source.result, a);

    // An iterator that reached the end sees images appended afterwards.
    ASSERT_TRUE(list.SeekImage(it, 4));
    // Takes image 4, the last one, and so leaves the iterator at the end.
    list.GetNextImage(it);
    // The serial stands at 5 after 2 + 0 + 3 images, so the appended image gets number 5.
    AddResult(list, 1, serial);
    EXPECT_EQ(list.GetNextImage(it)->m_source.number, 5);

    list.m_header.description = "kept";
    list.RemoveAll();
    EXPECT_EQ(list.GetImageCount(), 0u);
    EXPECT_EQ(list.GetResultCount(), 0u);
    // Clearing the list resets its header too, not just the results.
    EXPECT_EQ(list.m_header, CCollectionHeader{});
}

TEST(ReadResultList, OnlyEmptyResults)
{
    CReadResultList list;
    int serial = 0;
    AddResult(list, 0, serial);
    AddResult(list, 0, serial);
    EXPECT_FALSE(list.HasImages());
    EXPECT_EQ(list.GetImageCount(), 0u);
    CImageIterator it;
    // The walk has to pass over both empty results and still stop with null.
    EXPECT_EQ(list.GetNextImage(it), nullptr);
}

TEST(ReadResultList, CountsByDepth)
{
    CReadResultList list;
    auto r = std::make_unique<CReadResult>();
    CReadResult* raw = r.get();
    list.AddResult(std::move(r));
    for (int depth : {4, 4, 8, 16, 24, 24, 24}) {
        auto image = std::make_unique<CTimImage>();
        image->m_layout.depth = static_cast<uint8_t>(depth);
        list.AddImage(raw, std::move(image));
    }
    // One count per depth, in the order 4, 8, 16, 24.
    size_t counts[4];
    list.CountByDepth(counts);
    EXPECT_EQ(counts[0], 2u);
    EXPECT_EQ(counts[1], 1u);
    EXPECT_EQ(counts[2], 1u);
    EXPECT_EQ(counts[3], 3u);
}

// Appends from one thread while another walks and counts: the walk never
// sees a torn list (run under the sanitizers this also catches races).
TEST(ReadResultList, AppendsWhileWalking)
{
    CReadResultList list;
    std::thread writer([&] {
        int serial = 0;
        for (int f = 0; f < 200; ++f)
            AddResult(list, f % 7, serial);
    });
    size_t seen = 0;
    for (int pass = 0; pass < 2000; ++pass) {
        CImageIterator it;
        size_t n = 0;
        if (list.SeekImage(it, 0))
            while (list.GetNextImage(it))
                ++n;
        // The writer only appends, so a later walk can never find fewer images than an earlier
        // one.
        EXPECT_GE(n, seen);
        seen = n;
    }
    writer.join();
    // f % 7 adds 0 + 1 + ... + 6 = 21 images per seven results; 28 full rounds give 588, and the
    // last four results add 0 + 1 + 2 + 3 = 6.
    EXPECT_EQ(list.GetImageCount(), 594u);
}

}  // namespace
