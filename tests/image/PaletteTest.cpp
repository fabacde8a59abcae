// Images without a CLUT of their own, and palettes borrowed from other rows.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "common/TimBuilder.h"
#include "image/ByteOrder.h"
#include "image/ClutList.h"
#include "image/Palette.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "image/Writers.h"

using namespace quarn;
using namespace quarn::test;

namespace {

// Builds the eight bytes that the header test looks at: the id comes first, the flags are at byte
// 4, and high is the top byte of the same little-endian flag word, so a stray bit there can be
// tried.
std::vector<uint8_t> Head(uint8_t flags, uint8_t id = 0x10, uint8_t high = 0)
{
    return {id, 0, 0, 0, flags, 0, 0, high};
}

TEST(NoClutHeader, OnlyTheOptionalRuleAcceptsIndexedModesWithoutTheFlag)
{
    // The expected number is the depth, or 0 for a refusal. The low bits of the flags choose the
    // mode and 0x08 announces a CLUT: 0x09 is 8 bits with one, while 0x01 is 8 bits without and
    // passes only under the lenient rule. A wrong id or unknown flag bits fail under both.
    struct {
        std::vector<uint8_t> bytes;
        int strict, lenient;
    } cases[] = {
        {Head(0x08), 4, 4},   {Head(0x09), 8, 8},   {Head(0x02), 16, 16}, {Head(0x03), 24, 24},
        {Head(0x00), 0, 4},   {Head(0x01), 0, 8},   // the CLUT lies elsewhere
        {Head(0x0A), 0, 0},   {Head(0x0B), 0, 0},   // direct colour never carries one
        {Head(0x04), 0, 0},   {Head(0x0C), 0, 0},   {Head(0x10), 0, 0},   {Head(0x18), 0, 0},
        {Head(0x00, 0x11), 0, 0}, {Head(0x00, 0x10, 1), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TestTimHeader(c.bytes.data()), c.strict) << int(c.bytes[4]);
        // Leaving the rule out must mean the same as required, so callers that don't name one stay
        // strict.
        EXPECT_EQ(TestTimHeader(c.bytes.data(), ClutRule::required), c.strict) << int(c.bytes[4]);
        EXPECT_EQ(TestTimHeader(c.bytes.data(), ClutRule::optional), c.lenient) << int(c.bytes[4]);
    }
}

TEST(NoClutHeader, PixelBlockFollowsAtEightAndTheRecordHasNoRows)
{
    for (int depth : {4, 8}) {
        TimShape s;
        s.depth = depth;
        s.noClut = true;
        s.x = 320;
        s.y = 7;
        s.w = 4;
        s.h = 3;
        const std::vector<uint8_t> tim = BuildTim(s);

        CTimLayout layout;
        EXPECT_EQ(ParseTimLayout(tim.data(), tim.size(), layout), TimLayoutResult::notImage);
        ASSERT_EQ(ParseTimLayout(tim.data(), tim.size(), layout, ClutRule::optional), TimLayoutResult::image);
        // Without a CLUT block the pixel block starts at 8, and its own 12-byte header puts the
        // pixels at 20.
        EXPECT_EQ(layout.pixelOffset, 20u);
        EXPECT_EQ(layout.size, tim.size());
        EXPECT_EQ(layout.clutRows, 0);
        EXPECT_EQ(VramPlaceOf(tim.data(), layout).x, 320);

        CTimImage image;
        CMemoryInput strict(tim.data(), tim.size());
        EXPECT_FALSE(image.ReadFrom(strict));
        // Each attempt gets an input of its own, so the second starts at the first byte whatever
        // the refused one consumed.
        CMemoryInput lenient(tim.data(), tim.size());
        ASSERT_TRUE(image.ReadFrom(lenient, ClutRule::optional));
        EXPECT_TRUE(image.HasNoClut());
        // The image remembers the rule it was read under; a second read under the strict rule
        // would refuse the same bytes.
        EXPECT_EQ(image.ReReadRule(), ClutRule::optional);
        EXPECT_EQ(image.m_layout.clutRows, 0);
        EXPECT_EQ(image.m_layout.clutColors, 0);
        // The stored width counts 16-bit units: 4 units hold 16 pixels at 4 bits or 8 pixels at 8
        // bits.
        EXPECT_EQ(image.m_layout.width, depth == 4 ? 16 : 8);
        EXPECT_EQ(image.m_vram.x, 320);
        EXPECT_EQ(image.m_layout.y, 7);

        // Saved as it was found, the header without the flag.
        std::vector<uint8_t> expected = tim;
        // Bytes 12 and 14 are the pixel block's x and y. The writer puts zeros there, so the 320
        // and 7 of the source are cleared before comparing.
        Put16(expected.data() + 12, 0);
        Put16(expected.data() + 14, 0);
        EXPECT_EQ(BuildTimFile(image), expected);
    }
}

TEST(NoClutHeader, GreyRampFromBlackToWhite)
{
    for (int depth : {4, 8}) {
        TimShape s;
        s.depth = depth;
        s.noClut = true;
        const std::vector<uint8_t> tim = BuildTim(s);
        CTimImage image;
        CMemoryInput input(tim.data(), tim.size());
        ASSERT_TRUE(image.ReadFrom(input, ClutRule::optional));
        const uint32_t n = depth == 4 ? 16 : 256;
        const uint8_t* table = image.m_pBitmap.get() + kDibHeaderSize;
        for (uint32_t i = 0; i < n; ++i) {
            // The ramp is spread evenly over the entries: with 16 colours the step is 17, so entry
            // 3 is 51; with 256 the entry equals its index.
            const uint8_t v = static_cast<uint8_t>(i * 255 / (n - 1));
            ASSERT_EQ(table[4 * i], v) << depth << " " << i;
            ASSERT_EQ(table[4 * i + 1], v);
            ASSERT_EQ(table[4 * i + 2], v);
        }
        EXPECT_EQ(table[0], 0);
        EXPECT_EQ(table[4 * (n - 1)], 255);
        // The thumbnail made straight from memory shows the same ramp.
        CTimLayout layout;
        ASSERT_EQ(ParseTimLayout(tim.data(), tim.size(), layout, ClutRule::optional), TimLayoutResult::image);
        CTimImage thumb;
        thumb.MakeThumbnailFrom(tim.data(), layout, 64, 64);
        // All four bytes of each entry are compared, so the two ways of building the colour table
        // must agree in the unused byte too.
        EXPECT_EQ(0, std::memcmp(thumb.m_pBitmap.get() + kDibHeaderSize, table, 4 * n));
        // No CLUT, no transparent entry.
        image.MakeMask(0);
        // Entry 0 of the ramp is black, yet it must not be masked as a stored colour of 0 would
        // be.
        for (uint32_t i = 0; i < n; ++i)
            ASSERT_EQ(image.m_pMask[kDibHeaderSize + 4 * i], 0);
    }
}

// 256 colours: entry i is i | 0x100 * (i % 7), entry 40 is the transparent 0.
std::vector<uint8_t> WideClut()
{
    std::vector<uint8_t> clut(512);
    // The low byte is the column itself, so a window taken from the wrong place shows at once:
    // column 39 is 0x0427, since 39 % 7 is 4. Column 0 also works out to 0.
    for (uint32_t i = 0; i < 256; ++i)
        Put16(clut.data() + 2 * i, i == 40 ? 0 : (i | 0x100 * (i % 7)) & 0x7FFF);
    return clut;
}

TEST(BorrowedPalette, FourBitWindowOutOfAWideRow)
{
    const std::vector<uint8_t> clut = WideClut();
    // A 4-bit image needs 16 colours, so a row offers a start every 16 columns, and the fourth is
    // 48. In a row of 40 the start at 32 is left out because only 8 colours remain there.
    EXPECT_EQ(StartColumns(256, 4).size(), 16u);
    EXPECT_EQ(StartColumns(256, 4)[3], 48);
    EXPECT_EQ(StartColumns(40, 4), (std::vector<int>{0, 16}));
    EXPECT_EQ(StartColumns(256, 8), (std::vector<int>{0}));

    // The arguments after the data are its size in bytes, the colours per row, the row, the first
    // column and the depth. This takes columns 32 to 47 of row 0.
    const std::vector<uint16_t> window = TakeClutColours(clut.data(), 512, 256, 0, 32, 4);
    ASSERT_EQ(window.size(), 16u);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(window[i], Get16(clut.data() + 2 * (32 + i)));
    // Short rows are padded, rows outside the data give nothing.
    const std::vector<uint16_t> shortRow = TakeClutColours(clut.data(), 8, 4, 0, 0, 8);
    EXPECT_EQ(shortRow.size(), 4u);
    EXPECT_EQ(TakeClutColours(clut.data(), 8, 4, 0, 0, 4).size(), 16u);
    EXPECT_EQ(TakeClutColours(clut.data(), 8, 4, 0, 0, 4)[5], 0);
    // Three ways to get nothing: row 1 would begin at byte 8, where the data ends; column 4 is
    // past the last colour; and a depth of 16 uses no palette.
    EXPECT_TRUE(TakeClutColours(clut.data(), 8, 4, 1, 0, 4).empty());
    EXPECT_TRUE(TakeClutColours(clut.data(), 8, 4, 0, 4, 4).empty());
    EXPECT_TRUE(TakeClutColours(clut.data(), 8, 4, 0, 0, 16).empty());

    // The borrowed window on an image found without a CLUT: bitmap, mask and
    // the TIM written byte for byte.
    TimShape s;
    s.noClut = true;
    s.w = 2;
    s.h = 2;
    const std::vector<uint8_t> tim = BuildTim(s);
    CTimImage image;
    CMemoryInput input(tim.data(), tim.size());
    ASSERT_TRUE(image.ReadFrom(input, ClutRule::optional));
    BorrowPalette(image, window);
    EXPECT_EQ(image.m_layout.clutRows, 1);
    EXPECT_EQ(image.m_layout.clutColors, 16);
    const uint8_t* table = image.m_pBitmap.get() + kDibHeaderSize;
    for (uint32_t i = 0; i < 16; ++i) {
        // The bitmap's colour table stores blue, green, red, so the red of the converted colour is
        // found at offset 2.
        const CRgb c = PsColour(window[i]);
        ASSERT_EQ(table[4 * i + 2], c.r) << i;
        ASSERT_EQ(table[4 * i + 1], c.g) << i;
        ASSERT_EQ(table[4 * i], c.b) << i;
    }
    image.MakeMask(0);
    // The window began at column 32, so the transparent column 40 is now entry 8.
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(image.m_pMask[kDibHeaderSize + 4 * i], i == 8 ? 255 : 0) << i;  // column 40 of the row

    // The expected file is the same shape built with a CLUT of its own. Its colours start at byte
    // 20 and take 32 bytes; the pixel block header follows at 52 and the pixels at 64. The source
    // colours come from byte 64 of the wide row, which is column 32 at two bytes each.
    TimShape whole = s;
    whole.noClut = false;
    whole.clutX = whole.clutY = 0;
    std::vector<uint8_t> expected = BuildTim(whole);
    std::memcpy(expected.data() + 20, clut.data() + 64, 32);
    std::memcpy(expected.data() + 64, tim.data() + 20, tim.size() - 20);
    EXPECT_EQ(BuildTimFile(image), expected);
}

TEST(BorrowedPalette, SnapshotPutsTheOwnRowsBack)
{
    TimShape s;
    s.depth = 8;
    s.clutColors = 256;
    s.clutRows = 2;
    s.w = 2;
    s.h = 2;
    const std::vector<uint8_t> tim = BuildTim(s);
    CTimImage image;
    CMemoryInput input(tim.data(), tim.size());
    ASSERT_TRUE(image.ReadFrom(input));
    // The second row is shown, so a restore that fell back to row 0 would not match the saved
    // bytes.
    image.SetPalette(1);
    const std::vector<uint8_t> shown(image.m_pBitmap.get(), image.m_pBitmap.get() + image.m_nBitmapSize);
    CClutSnapshot snapshot;
    // The snapshot has to be taken before borrowing, which replaces the image's two rows with a
    // single one.
    snapshot.Take(image);
    const std::vector<uint8_t> clut = WideClut();
    BorrowPalette(image, TakeClutColours(clut.data(), 512, 256, 0, 0, 8));
    EXPECT_EQ(image.m_layout.clutRows, 1);
    EXPECT_NE(0, std::memcmp(shown.data(), image.m_pBitmap.get(), shown.size()));
    snapshot.Restore(image, 1);
    EXPECT_EQ(image.m_layout.clutRows, 2);
    EXPECT_EQ(0, std::memcmp(shown.data(), image.m_pBitmap.get(), shown.size()));
    // The size matches only if both rows are back; one row of 256 colours missing would make the
    // file 512 bytes shorter.
    EXPECT_EQ(BuildTimFile(image).size(), tim.size());
}

TEST(ClutList, CurrentFileFirstThenByFrameBufferPlace)
{
    CReadResultList list;
    // Large enough for the biggest CLUT added below: 2 rows of 16 colours at two bytes each make
    // exactly 64 bytes. The second row is all zeros, which tells it from the first.
    const uint8_t clut[64] = {1, 0, 2, 0, 3, 0, 4, 0};
    // Adds an image that has only a CLUT and its frame buffer place, without pixels. The list
    // takes ownership of the image; the result is passed as a plain pointer.
    auto add = [&](CReadResult* result, int32_t number, uint16_t x, uint16_t y, uint16_t colours, uint16_t rows) {
        auto image = std::make_unique<CTimImage>();
        image->m_layout.depth = 4;
        image->m_source.number = number;
        image->m_layout.clutColors = colours;
        image->m_layout.clutRows = rows;
        image->m_vram.clutX = x;
        image->m_vram.clutY = y;
        image->KeepClut(clut, static_cast<uint32_t>(colours) * rows * 2);
        image->m_source.result = result;
        list.AddImage(result, std::move(image));
    };
    std::vector<CReadResult*> files;
    for (int i = 0; i < 2; ++i) {
        auto r = std::make_unique<CReadResult>();
        // The plain pointer is kept before ownership moves into the list, since the unique_ptr is
        // empty afterwards.
        files.push_back(r.get());
        list.AddResult(std::move(r));
    }
    add(files[0], 1, 0, 481, 16, 1);
    add(files[0], 2, 64, 480, 16, 2);   // rows at y 480 and 481
    add(files[1], 1, 0, 300, 16, 1);
    auto noClut = std::make_unique<CTimImage>();
    noClut->m_layout.depth = 8;
    list.AddImage(files[1], std::move(noClut));  // no rows at all

    // Flattens each entry to file index, image number, row, x and y, so a whole listing can be
    // compared in one go.
    auto order = [](const std::vector<CClutRowEntry>& rows) {
        std::vector<std::tuple<int, int, int, int, int>> v;
        for (const auto& e : rows)
            v.emplace_back(static_cast<int>(e.fileIndex), e.number, e.row, e.x, e.y);
        return v;
    };
    using T = std::tuple<int, int, int, int, int>;
    // Within a file, rows go by y and then by x: at y 481 the row at x 0 comes before the one at x
    // 64, which splits the two rows of image 2.
    EXPECT_EQ(order(ListClutRows(list, files[1])),
              (std::vector<T>{{1, 1, 0, 0, 300}, {0, 2, 0, 64, 480}, {0, 1, 0, 0, 481}, {0, 2, 1, 64, 481}}));
    const auto rows = ListClutRows(list, files[0]);
    // With the first file current, the row at y 300 comes last although its y is the smallest, so
    // the current file outranks the place.
    EXPECT_EQ(order(rows),
              (std::vector<T>{{0, 2, 0, 64, 480}, {0, 1, 0, 0, 481}, {0, 2, 1, 64, 481}, {1, 1, 0, 0, 300}}));
    EXPECT_EQ(rows[0].Colour(1), 2);
    // Entry 2 is the second row of image 2, which begins 32 bytes into the kept CLUT. Reading the
    // first row by mistake would give 1.
    EXPECT_EQ(rows[2].Colour(0), Get16(clut + 32));
}

}  // namespace
