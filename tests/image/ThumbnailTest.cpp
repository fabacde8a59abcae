/*
 * Checks how a display bitmap is reduced to fit a square box: where the thumbnail is placed, which
 * source pixels it keeps and how its rows are packed at each bit depth. MakeRecord builds bitmaps
 * in memory whose pixels hold their own coordinates, so a kept pixel tells where it came from.
 * MakeThumbnail puts the reduced bitmap in place of the full one, which is why a record is rebuilt
 * before it is reduced again. Another test builds whole TIMs and compares the direct path from
 * their bytes with a full decode.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <random>

#include "common/TimBuilder.h"
#include "image/ByteOrder.h"
#include "image/TimImage.h"

using namespace quarn;

namespace {

// A display bitmap of the given size whose pixels encode their column (8-bit:
// index = column, 24-bit: blue = column low byte, green = row), built without a file.
void MakeRecord(CTimImage& image, int bits, int width, int height)
{
    // Tests reuse one record for several sizes, so what an earlier thumbnail left is dropped
    // first.
    image.Clear();
    // Colour table entries: 16 or 256 for indexed pixels, none for 24-bit ones.
    const uint32_t n = bits == 4 ? 16 : bits == 8 ? 256 : 0;
    const uint32_t rowBytes = DibRowBytes(bits, static_cast<uint32_t>(width));
    // A 40-byte header, 4 bytes per table entry, then the padded rows: 8-bit 100 x 50 gives 40 +
    // 1024 + 5000 = 6064.
    image.m_nBitmapSize = 40 + 4 * n + rowBytes * static_cast<uint32_t>(height);
    // The empty parentheses zero the buffer. Header fields not set below, the row padding and the
    // OR of 4-bit pixels all depend on that.
    image.m_pBitmap.reset(new uint8_t[image.m_nBitmapSize]());
    uint8_t* d = image.m_pBitmap.get();
    Put32(d, 40);
    Put32(d + 4, static_cast<uint32_t>(width));
    Put32(d + 8, static_cast<uint32_t>(height));
    Put16(d + 12, 1);
    Put16(d + 14, static_cast<uint32_t>(bits));
    // Entry i has i as its blue byte, so a test can tell whether the table is still there after
    // the reduction.
    for (uint32_t i = 0; i < n; ++i)
        d[40 + 4 * i] = static_cast<uint8_t>(i);
    uint8_t* rows = d + 40 + 4 * n;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* row = rows + static_cast<size_t>(y) * rowBytes;
            if (bits == 24) {
                row[3 * x] = static_cast<uint8_t>(x);
                row[3 * x + 1] = static_cast<uint8_t>(y);
                // Columns go beyond 255, so the high part goes into red: column 300 is stored as
                // blue 44 and red 1.
                row[3 * x + 2] = static_cast<uint8_t>(x >> 8);
            } else if (bits == 8) {
                row[x] = static_cast<uint8_t>(x);
            } else {
                // Only the column modulo 16 fits into a half-byte; even columns take the high half
                // and odd ones the low half.
                const uint8_t v = static_cast<uint8_t>(x & 15);
                row[x / 2] |= (x & 1) ? v : static_cast<uint8_t>(v << 4);
            }
        }
    image.m_layout.width = static_cast<uint16_t>(width);
    image.m_layout.height = static_cast<uint16_t>(height);
    // A 24-bit bitmap is recorded as depth 16, since 16-bit TIM pixels are also shown through a
    // 24-bit bitmap.
    image.m_layout.depth = static_cast<uint8_t>(bits == 24 ? 16 : bits);
}

// A source size and the side of its box, then the placement expected. When reduced is false the
// bitmap must stay as it was, even if the placement is smaller than the image.
struct FitCase {
    int w, h, box;
    int left, top, tw, th;
    bool reduced;
};

TEST(MakeThumbnail, Placement)
{
    // 320 x 240 in 64 scales by 0.2 to 64 x 48, and the 16 spare rows are halved to top 8. For 65
    // x 64 the height 63.02 is cut to 63 and the one spare row gives top 0. 300 x 1 would shrink
    // below one row, so its placement says 64 x 1 while the bitmap stays whole.
    const FitCase cases[] = {
        {320, 240, 64, 0, 8, 64, 48, true},   {640, 480, 96, 0, 12, 96, 72, true},
        {100, 50, 64, 0, 16, 64, 32, true},   {1024, 512, 96, 0, 24, 96, 48, true},
        {512, 512, 64, 0, 0, 64, 64, true},   {65, 64, 64, 0, 0, 64, 63, true},
        {64, 64, 64, 0, 0, 64, 64, false},    {32, 32, 64, 16, 16, 32, 32, false},
        {300, 1, 64, 0, 31, 64, 1, false},    {1, 300, 64, 31, 0, 1, 64, false},
    };
    for (const auto& c : cases) {
        CTimImage image;
        MakeRecord(image, 24, c.w, c.h);
        const uint32_t before = image.m_nBitmapSize;
        image.MakeThumbnail(c.box, c.box);
        EXPECT_EQ(image.m_thumb.left, c.left) << c.w << "x" << c.h;
        EXPECT_EQ(image.m_thumb.top, c.top) << c.w << "x" << c.h;
        EXPECT_EQ(image.m_thumb.width, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(image.m_thumb.height, c.th) << c.w << "x" << c.h;
        CDibInfo info;
        ASSERT_TRUE(ParseDib(image.m_pBitmap.get(), image.m_nBitmapSize, info));
        if (c.reduced) {
            EXPECT_EQ(info.width, c.tw);
            EXPECT_EQ(info.height, c.th);
        } else {
            EXPECT_EQ(image.m_nBitmapSize, before);
            EXPECT_EQ(info.width, c.w);
        }
    }
}

TEST(MakeThumbnail, RunningSumChoosesPixels)
{
    // 320 -> 64, step 0.2: the rounding of the repeated sum keeps 11, not 10.
    CTimImage image;
    MakeRecord(image, 24, 320, 240);
    image.MakeThumbnail(64, 64);
    const uint8_t* row = image.m_pBitmap.get() + 40;
    std::vector<int> cols;
    // Puts the column together again from its low byte in blue and its high byte in red.
    for (int k = 0; k < 64; ++k)
        cols.push_back(row[3 * k] | (row[3 * k + 2] << 8));
    // Adding 0.2 once per source column, a column is kept when the sum reaches a new whole number.
    // The tenth addition lands just under 2, so column 10 is dropped and 11 kept; by column 15 the
    // sum has passed 3 again.
    EXPECT_EQ((std::vector<int>(cols.begin(), cols.begin() + 5)), (std::vector<int>{0, 5, 11, 15, 20}));
    EXPECT_EQ((std::vector<int>(cols.end() - 3, cols.end())), (std::vector<int>{305, 310, 315}));
    // 240 rows -> 48: rows 0, 5, 11, 15, 20 ... 225, 230, 235 (green holds the row).
    const uint32_t rowBytes = DibRowBytes(24, 64);
    // 240 rows fit in one byte, so the green byte of each row's first pixel is enough to name the
    // source row.
    std::vector<int> rows;
    for (int i = 0; i < 48; ++i)
        rows.push_back(image.m_pBitmap.get()[40 + i * rowBytes + 1]);
    EXPECT_EQ((std::vector<int>(rows.begin(), rows.begin() + 5)), (std::vector<int>{0, 5, 11, 15, 20}));
    EXPECT_EQ((std::vector<int>(rows.end() - 3, rows.end())), (std::vector<int>{225, 230, 235}));

    // 100 -> 64, step 0.64.
    MakeRecord(image, 8, 100, 50);
    image.MakeThumbnail(64, 64);
    const uint8_t* r8 = image.m_pBitmap.get() + 40 + 1024;
    // The sum grows by 0.64 per column and each new whole number keeps one: column 2 at 1.28,
    // column 4 at 2.56, column 5 at 3.20, while column 3 at 1.92 is dropped.
    const int first[] = {0, 2, 4, 5, 7, 8, 10, 11, 13, 15, 16, 18};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(r8[k], first[k]) << k;
    EXPECT_EQ(r8[61], 96);
    EXPECT_EQ(r8[62], 97);
    EXPECT_EQ(r8[63], 99);
    // The colour table travels with the thumbnail.
    EXPECT_EQ(image.m_pBitmap.get()[40 + 4 * 200], 200);
}

TEST(MakeThumbnail, FourBitHalvesAndOddWidths)
{
    // 4-bit pixels are half-bytes: the high half is the left pixel.
    CTimImage image;
    MakeRecord(image, 4, 100, 50);
    image.MakeThumbnail(64, 64);
    const uint8_t* row = image.m_pBitmap.get() + 40 + 64;
    const int first[] = {0, 2, 4, 5, 7, 8, 10, 11, 13, 15, 16, 18};
    for (int k = 0; k < 12; ++k) {
        const int v = (k & 1) ? (row[k / 2] & 15) : (row[k / 2] >> 4);
        // The same columns as in the 8-bit case, seen modulo 16: column 16 reads as 0 and column
        // 18 as 2.
        EXPECT_EQ(v, first[k] & 15) << k;
    }
    // An odd thumbnail width ends each row with a byte whose low half stays 0.
    MakeRecord(image, 4, 100, 200);
    image.MakeThumbnail(64, 64);
    EXPECT_EQ(image.m_thumb.width, 32);
    // 256 rows into 64 is a factor of 0.25, so 116 columns become 29. These need 14.5 bytes, which
    // takes 15, and the row is padded to 16.
    MakeRecord(image, 4, 116, 256);
    image.MakeThumbnail(64, 64);
    ASSERT_EQ(image.m_thumb.width, 29);
    CDibInfo info;
    ASSERT_TRUE(ParseDib(image.m_pBitmap.get(), image.m_nBitmapSize, info));
    EXPECT_EQ(info.rowBytes, 16u);
    for (int i = 0; i < info.height; ++i) {
        const uint8_t* r = image.m_pBitmap.get() + info.pixelOffset + static_cast<size_t>(i) * info.rowBytes;
        EXPECT_EQ(r[14] & 0x0F, 0) << i;  // low half of the last used byte
        for (uint32_t b = 15; b < info.rowBytes; ++b)
            EXPECT_EQ(r[b], 0);
    }
}

// Straight from the TIM pixels, the thumbnail must be the very bytes that
// decoding the whole image and reducing its bitmap gives.
TEST(MakeThumbnail, FromPixelsGivesTheBytesOfTheFullDecode)
{
    struct Shape {
        int depth, width, height, box;
        uint16_t clutColors;
    } shapes[] = {
        {16, 640, 480, 64, 0},  {16, 320, 240, 96, 0},  {24, 300, 200, 64, 0},  {24, 1024, 512, 96, 0},
        {8, 100, 50, 64, 256},  {8, 512, 512, 64, 16},  {4, 124, 256, 64, 16},  {4, 1024, 10, 80, 7},
        {16, 65, 64, 64, 0},    {4, 64, 64, 64, 16},    {8, 32, 32, 64, 256},   {16, 300, 1, 64, 0},
        {24, 1, 300, 64, 0},    {16, 33, 100, 0, 0},
    };
    // A fixed seed gives the same pixel bytes on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    for (const Shape& sh : shapes) {
        test::TimShape shape;
        shape.depth = sh.depth;
        shape.clutColors = sh.clutColors;
        shape.clutRows = 2;
        shape.x = 17;
        shape.y = 3;
        // TIM widths count 16-bit units: four, two or one pixel per unit, and for 24-bit three
        // bytes per pixel rounded up, so 300 pixels take 450 units.
        shape.w = static_cast<uint16_t>(sh.depth == 4 ? sh.width / 4 : sh.depth == 8 ? sh.width / 2
                                       : sh.depth == 16 ? sh.width : (3 * sh.width + 1) / 2);
        shape.h = static_cast<uint16_t>(sh.height);
        std::vector<uint8_t> tim = test::BuildTim(shape);
        // Random bytes go only into the pixel data, as the headers must stay valid. Without a CLUT
        // that data starts at 8 + 12 = 20; with two rows of 256 colours it starts at 20 + 1024 +
        // 12 = 1056.
        for (size_t i = 8; i < tim.size(); ++i)
            if (sh.depth > 8 ? i >= 20 : i >= 20 + 2u * sh.clutColors * 2 + 12)
                tim[i] = static_cast<uint8_t>(rng());
        SCOPED_TRACE(testing::Message() << sh.depth << "-bit " << sh.width << "x" << sh.height << " box " << sh.box);

        CTimImage full;
        CMemoryInput input(tim.data(), tim.size());
        ASSERT_TRUE(full.ReadFrom(input));
        ASSERT_EQ(full.m_layout.width, sh.width);
        full.MakeThumbnail(sh.box, sh.box);

        CTimLayout layout;
        ASSERT_EQ(ParseTimLayout(tim.data(), tim.size(), layout), TimLayoutResult::image);
        EXPECT_EQ(layout.size, tim.size());
        CTimImage direct;
        direct.MakeThumbnailFrom(tim.data(), layout, sh.box, sh.box);
        // The direct path leaves no copy of the pixels or the CLUT in the record, only the layout,
        // the placement and the bitmap.
        EXPECT_EQ(direct.m_pPixel, nullptr);
        EXPECT_EQ(direct.m_pClut, nullptr);
        EXPECT_EQ(direct.m_layout, full.m_layout);
        EXPECT_EQ(direct.m_thumb, full.m_thumb);
        ASSERT_EQ(direct.m_nBitmapSize, full.m_nBitmapSize);
        EXPECT_EQ(0, std::memcmp(direct.m_pBitmap.get(), full.m_pBitmap.get(), full.m_nBitmapSize));

        // A record described for a line of text says the same, with no bitmap.
        CTimImage described;
        described.DescribeFrom(tim.data(), layout, sh.box, sh.box);
        EXPECT_EQ(described.m_layout, full.m_layout);
        EXPECT_EQ(described.m_thumb, full.m_thumb);
        EXPECT_EQ(described.m_vram, direct.m_vram);
        EXPECT_EQ(described.m_pBitmap, nullptr);
    }
}

TEST(MakeThumbnail, WithoutBitmapDoesNothing)
{
    CTimImage image;
    image.MakeThumbnail(64, 64);
    EXPECT_EQ(image.m_pBitmap, nullptr);
    EXPECT_EQ(image.m_thumb.width, 0);
}

}  // namespace
