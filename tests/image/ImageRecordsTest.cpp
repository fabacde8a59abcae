#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/ImageRecords.h"
#include "image/TimPixels.h"

using namespace quarn;

namespace {

// A record with a thumbnail of `bytes` whose contents tell it apart.
CTimImage Record(int32_t number, uint32_t bytes)
{
    CTimImage record;
    record.m_source.number = number;
    record.m_source.offset = int64_t{number} * 22;
    record.m_thumb = {1, 2, 3, static_cast<int16_t>(number % 90)};
    record.m_nBitmapSize = bytes;
    record.m_pBitmap.reset(new uint8_t[bytes]);
    for (uint32_t i = 0; i < bytes; ++i)
        record.m_pBitmap[i] = static_cast<uint8_t>(number + i);
    return record;
}

bool HoldsRecord(const CTimImage& record, int32_t number, uint32_t bytes)
{
    if (record.m_source.number != number || record.m_source.offset != int64_t{number} * 22 ||
        !(record.m_thumb == CThumbPlacement{1, 2, 3, static_cast<int16_t>(number % 90)}) || record.m_nBitmapSize != bytes)
        return false;
    for (uint32_t i = 0; i < bytes; ++i)
        if (record.m_pBitmap[i] != static_cast<uint8_t>(number + i))
            return false;
    return true;
}

// Records stay where they were put while thousands more arrive (past the
// blocks that grow and into the ones of full size), and each index finds
// its own record with its own thumbnail bytes, small and large ones mixed.
TEST(ImageRecords, AddressesAndThumbnailsHoldWhileTheListGrows)
{
    CImageRecords records;
    std::vector<CTimImage*> placed;
    constexpr int kCount = 20000;
    auto sizeOf = [](int n) { return n % 1000 == 7 ? 40000u : 44u + 4u * (n % 5); };
    for (int n = 0; n < kCount; ++n)
        placed.push_back(records.push_back(Record(n, sizeOf(n))));
    ASSERT_EQ(records.size(), size_t{kCount});
    int n = 0;
    for (CTimImage* record : records) {
        ASSERT_EQ(record, placed[static_cast<size_t>(n)]) << n;
        ASSERT_EQ(records[static_cast<size_t>(n)], record) << n;
        ASSERT_TRUE(HoldsRecord(*record, n, sizeOf(n))) << n;
        EXPECT_TRUE(record->m_pBitmap.IsLent());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(record->m_pBitmap.get()) % 4, 0u);
        ++n;
    }
    EXPECT_EQ(n, kCount);
    EXPECT_EQ(records.back(), placed.back());
}

// A stored record can get a new thumbnail of its own (a collection made for
// another Pic Size is fitted again) and be read, moved and cleared without
// the lent bytes being freed by the record.
TEST(ImageRecords, AStoredRecordTakesAThumbnailOfItsOwn)
{
    CImageRecords records;
    CTimImage* first = records.push_back(Record(1, 44));
    records.push_back(Record(2, 48));
    ASSERT_TRUE(first->m_pBitmap.IsLent());
    std::unique_ptr<uint8_t[]> own(new uint8_t[8]());
    first->m_pBitmap = std::move(own);
    first->m_nBitmapSize = 8;
    EXPECT_FALSE(first->m_pBitmap.IsLent());
    EXPECT_TRUE(HoldsRecord(*records[1], 2, 48));

    CTimImage copy;
    copy.CopyFrom(*records[1]);
    EXPECT_FALSE(copy.m_pBitmap.IsLent());
    records.clear();
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(HoldsRecord(copy, 2, 48));
}

// Records settled late are moved back to their offsets with their own
// thumbnails still attached.
TEST(ImageRecords, SortByOffsetKeepsEachThumbnailWithItsRecord)
{
    struct Case {
        std::vector<int> offsets;
        size_t sorted;  // how many lead in order
    };
    const Case cases[] = {
        {{1, 2, 5, 8, 9, 3, 7, 0}, 5},  // late ones in the middle and at the front
        {{4, 6, 9, 1, 0}, 3},           // late ones all before the rest, out of order
        {{1, 2, 3, 10, 11}, 3},         // late ones after the rest
        {{3, 1, 2}, 0},                 // nothing in order
        {{1, 2, 3}, 3},                 // all in order
        {{1, 2, 3}, 9},                 // more said to be in order than there are
    };
    for (const Case& c : cases) {
        CImageRecords records;
        for (int n : c.offsets)
            records.push_back(Record(n, 44u + 4u * static_cast<uint32_t>(n)));
        records.SortByOffset(c.sorted);
        std::vector<int> want = c.offsets;
        std::sort(want.begin(), want.end());
        ASSERT_EQ(records.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(HoldsRecord(*records[i], want[i], 44u + 4u * static_cast<uint32_t>(want[i])))
                << "case sorted " << c.sorted << ", place " << i;
    }
}

}  // namespace
