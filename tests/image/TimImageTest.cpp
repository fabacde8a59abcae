/*
 * Feeds hand-made TIM bytes to the reader and checks what is derived from them: depth, size
 * limits, display bitmap, colour table, mask and copy. ReadBytes puts the bytes into a temporary
 * file and runs ReadFrom on it, and TimWith sets chosen CLUT and pixel bytes in a built TIM.
 * SetPalette, MakeMask and CopyFrom work on what ReadFrom left in the record, so the read has to
 * come first. The offsets used throughout follow from the bitmap's form: a 40-byte header, 4 bytes
 * per colour entry, then the rows.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/TimBuilder.h"
#include "image/TimImage.h"
#include "platform/File.h"

using namespace quarn;
using namespace quarn::test;

namespace {

// The first eight bytes of a candidate and the depth expected for them, where 0 means refused.
struct HeaderCase {
    std::vector<uint8_t> bytes;
    int depth;
};

TEST(TestTimHeader, AcceptsTheFourModesAndRefusesTheRest)
{
    // The first word must be exactly 0x10. In the second, the low bits give the pixel mode and 8
    // says that a CLUT follows: 8 and 9 are the indexed modes with their CLUT, 2 and 3 the direct
    // ones without. An indexed mode lacking its CLUT (0), a direct mode with one (0x0A, 0x0B) and
    // stray higher bits are all refused.
    const HeaderCase cases[] = {
        {{0x10, 0, 0, 0, 0x08, 0, 0, 0}, 4},  {{0x10, 0, 0, 0, 0x09, 0, 0, 0}, 8},
        {{0x10, 0, 0, 0, 0x02, 0, 0, 0}, 16}, {{0x10, 0, 0, 0, 0x03, 0, 0, 0}, 24},
        {{0x10, 0, 0, 0, 0x00, 0, 0, 0}, 0},  {{0x10, 0, 0, 0, 0x0A, 0, 0, 0}, 0},
        {{0x10, 0, 0, 0, 0x04, 0, 0, 0}, 0},  {{0x10, 0, 0, 0, 0x18, 0, 0, 0}, 0},
        {{0x10, 1, 0, 0, 0x08, 0, 0, 0}, 0},  {{0x11, 0, 0, 0, 0x08, 0, 0, 0}, 0},
        {{0x10, 0, 0, 0, 0x08, 0, 0, 1}, 0},  {{0x10, 0, 0, 0, 0x0B, 0, 0, 0}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestTimHeader(c.bytes.data()), c.depth) << int(c.bytes[0]) << " " << int(c.bytes[4]);
}

TEST(PsColour, ConvertsFiveBitComponents)
{
    // Red sits in the lowest five bits, then green, then blue. Each is multiplied by 8, so full
    // intensity is 31 * 8 = 248 and not 255. Bit 15 adds nothing to the colour, so 0x8000 is black
    // like 0.
    struct { uint16_t v; uint8_t r, g, b; } cases[] = {
        {0x001F, 248, 0, 0}, {0x03E0, 0, 248, 0}, {0x7C00, 0, 0, 248},
        {0x7FFF, 248, 248, 248}, {0x8000, 0, 0, 0}, {0x0000, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const CRgb rgb = PsColour(c.v);
        EXPECT_EQ(rgb.r, c.r);
        EXPECT_EQ(rgb.g, c.g);
        EXPECT_EQ(rgb.b, c.b);
    }
}

TEST(DibRowBytes, RoundsToFourBytes)
{
    EXPECT_EQ(DibRowBytes(1, 1), 4u);
    // 33 bits need 5 bytes, which round up to 8.
    EXPECT_EQ(DibRowBytes(1, 33), 8u);
    EXPECT_EQ(DibRowBytes(4, 1), 4u);
    EXPECT_EQ(DibRowBytes(4, 9), 8u);
    EXPECT_EQ(DibRowBytes(8, 5), 8u);
    EXPECT_EQ(DibRowBytes(24, 3), 12u);
    EXPECT_EQ(DibRowBytes(24, 1), 4u);
    // No rows are laid out for 16 bits per pixel; 0 is the answer for a depth that display bitmaps
    // do not use.
    EXPECT_EQ(DibRowBytes(16, 10), 0u);
}

// Reads a TIM from bytes written at an offset in a temporary file.
bool ReadBytes(const std::vector<uint8_t>& bytes, CTimImage& image, size_t offset = 0)
{
    TempDir dir;
    // The filler before the TIM is no valid header, so a read that ignored the offset would be
    // refused.
    std::vector<uint8_t> data(offset, 0xEE);
    data.insert(data.end(), bytes.begin(), bytes.end());
    const std::string path = dir.Write("t.tim", data);
    CFile file;
    EXPECT_TRUE(file.Open(path, CFile::Mode::Read));
    // ReadFrom starts at the file's current position, so the offset has to be set before the call.
    file.Seek(offset);
    return image.ReadFrom(file);
}

// The width is the one expected in pixels, while the shape gives it in 16-bit units; a case that
// must be refused has 0 here.
struct ReadCase {
    const char* name;
    TimShape shape;
    bool ok;
    int width;
};

TEST(ReadFrom, LimitsOfEveryField)
{
    // Shapes list depth, CLUT colours and rows, x, y, width and height, then optionally the two
    // block lengths. Cases come in pairs at a limit and just past it. A 4-bit width of 16384 units
    // is 65536 pixels, which is 0 in 16 bits, so the limit has to be tested on a wider value. For
    // 24-bit, 5 units are 10 bytes and give 3 whole pixels, and 1538 units give 1025, one too
    // many. Wrong block lengths do no harm, because the fields themselves give the sizes.
    const ReadCase cases[] = {
        {"4-bit 16x16", {4, 16, 1, 0, 0, 4, 16}, true, 16},
        {"clut 256x256", {8, 256, 256, 0, 0, 2, 2}, true, 4},
        {"clut colours 257", {8, 257, 1, 0, 0, 2, 2}, false, 0},
        {"clut rows 257", {8, 16, 257, 0, 0, 2, 2}, false, 0},
        {"clut colours 0", {4, 0, 1, 0, 0, 4, 2}, false, 0},
        {"clut rows 0", {4, 16, 0, 0, 0, 4, 2}, false, 0},
        {"4-bit w 256", {4, 16, 1, 0, 0, 256, 1}, true, 1024},
        {"4-bit w 257", {4, 16, 1, 0, 0, 257, 1}, false, 0},
        {"4-bit w 16384 wraps 16 bits", {4, 16, 1, 0, 0, 16384, 1}, false, 0},
        {"8-bit w 512", {8, 256, 1, 0, 0, 512, 1}, true, 1024},
        {"8-bit w 513", {8, 256, 1, 0, 0, 513, 1}, false, 0},
        {"16-bit w 1024", {16, 0, 0, 0, 0, 1024, 1}, true, 1024},
        {"16-bit w 1025", {16, 0, 0, 0, 0, 1025, 1}, false, 0},
        {"24-bit w 5", {24, 0, 0, 0, 0, 5, 2}, true, 3},
        {"24-bit w 1536", {24, 0, 0, 0, 0, 1536, 512}, true, 1024},
        {"24-bit w 1538", {24, 0, 0, 0, 0, 1538, 1}, false, 0},
        {"24-bit w 1 gives width 0", {24, 0, 0, 0, 0, 1, 1}, false, 0},
        {"height 512", {16, 0, 0, 0, 0, 1, 512}, true, 1},
        {"height 513", {16, 0, 0, 0, 0, 1, 513}, false, 0},
        {"height 0", {16, 0, 0, 0, 0, 1, 0}, false, 0},
        {"width 0", {16, 0, 0, 0, 0, 0, 1}, false, 0},
        {"block lengths 0", {4, 16, 1, 0, 0, 4, 4, 0, 0}, true, 16},
        {"block lengths huge", {4, 16, 1, 0, 0, 4, 4, 0xFFFFFFF0, 0x7FFFFFFF}, true, 16},
    };
    for (const auto& c : cases) {
        CTimImage image;
        const bool ok = ReadBytes(BuildTim(c.shape), image);
        EXPECT_EQ(ok, c.ok) << c.name;
        if (ok) {
            EXPECT_EQ(image.m_layout.width, c.width) << c.name;
            EXPECT_EQ(image.m_layout.depth, c.shape.depth) << c.name;
            EXPECT_NE(image.m_pBitmap, nullptr) << c.name;
        } else {
            // A refused candidate leaves the record empty, whichever field it failed on, so a
            // caller never meets a half-filled one.
            EXPECT_EQ(image.m_pPixel, nullptr) << c.name;
            EXPECT_EQ(image.m_pClut, nullptr) << c.name;
            EXPECT_EQ(image.m_pBitmap, nullptr) << c.name;
            EXPECT_EQ(image.m_layout.depth, 0) << c.name;
        }
    }
}

TEST(ReadFrom, SizesAndKeptPosition)
{
    CTimImage image;
    ASSERT_TRUE(ReadBytes(BuildTim({4, 16, 1, 10, 20, 4, 16}), image, 7));
    // 16 colours of 2 bytes.
    EXPECT_EQ(image.m_nClutSize, 32u);
    // 4 units of 2 bytes in each of 16 rows.
    EXPECT_EQ(image.m_nPixelSize, 128u);
    EXPECT_EQ(image.m_layout.height, 16);
    EXPECT_EQ(image.m_layout.x, 40);  // 4 pixels per 16-bit unit
    EXPECT_EQ(image.m_layout.y, 20);
    // Header 40, table 16 * 4 = 64, and 16 rows of 8 bytes.
    EXPECT_EQ(image.m_nBitmapSize, 232u);
    EXPECT_EQ(image.m_source.offset, -1);  // the caller sets the source
    EXPECT_EQ(image.m_source.number, -1);

    CTimImage rgb;
    ASSERT_TRUE(ReadBytes(BuildTim({24, 0, 0, 7, 0, 5, 2}), rgb));
    // The file has 10 bytes per row, but three pixels use only 9; the spare byte is not kept.
    EXPECT_EQ(rgb.m_nPixelSize, 18u);  // 9 bytes per row
    EXPECT_EQ(rgb.m_layout.x, 4);            // 2 * 7 / 3
    EXPECT_EQ(rgb.m_nBitmapSize, 40u + 12u * 2u);
}

TEST(ReadFrom, TruncatedCandidatesLeaveAnEmptyRecord)
{
    const std::vector<uint8_t> full = BuildTim({8, 16, 2, 0, 0, 2, 4});
    // The whole TIM has 8 + 12 + 64 + 12 + 16 = 112 bytes. The cuts fall inside the header, right
    // after it, inside the CLUT block's header, before the first colour, among the colours, and
    // one byte before the end.
    for (size_t cut : {size_t(0), size_t(4), size_t(8), size_t(15), size_t(20), size_t(40), full.size() - 1}) {
        std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<long>(cut));
        CTimImage image;
        EXPECT_FALSE(ReadBytes(part, image)) << cut;
        EXPECT_EQ(image.m_pClut, nullptr);
        EXPECT_EQ(image.m_pPixel, nullptr);
        EXPECT_EQ(image.m_layout.clutColors, 0);
    }
}

// A record read in full from hand-made pixel and CLUT bytes.
std::vector<uint8_t> TimWith(int depth, uint16_t clutColors, uint16_t clutRows, uint16_t w, uint16_t h,
                             const std::vector<uint8_t>& clut, const std::vector<uint8_t>& pixels)
{
    TimShape s{depth, clutColors, clutRows, 0, 0, w, h};
    std::vector<uint8_t> v = BuildTim(s);
    size_t at = 8;
    if (depth <= 8) {
        // CLUT data starts after the 8-byte file header and the 12-byte block header. Neither copy
        // checks its length, so the vectors passed in must fit the shape.
        std::copy(clut.begin(), clut.end(), v.begin() + 20);
        // The pixel block begins where the CLUT data ends; its own 12-byte header is added in the
        // copy below.
        at = 20 + size_t(clutColors) * clutRows * 2;
    }
    std::copy(pixels.begin(), pixels.end(), v.begin() + static_cast<long>(at + 12));
    return v;
}

TEST(MakeBitmap, RowsAreFlippedAndPixelsConverted)
{
    // 4-bit: TIM bytes 21 43 (pixels 1 2 3 4) become 12 34 and padding.
    {
        std::vector<uint8_t> clut(32, 0);
        CTimImage image;
        // One unit of 4-bit data is four pixels. A TIM keeps the left pixel in the low half of a
        // byte and the bitmap keeps it in the high half, so the halves change places.
        ASSERT_TRUE(ReadBytes(TimWith(4, 16, 1, 1, 1, clut, {0x21, 0x43}), image));
        const uint8_t* row = image.m_pBitmap.get() + 40 + 64;
        EXPECT_EQ(row[0], 0x12);
        EXPECT_EQ(row[1], 0x34);
        EXPECT_EQ(row[2], 0);
        EXPECT_EQ(row[3], 0);
    }
    // 24-bit: red stored FF 00 00 is written 00 00 FF; 2 rows: the first stored row is the TIM's second.
    {
        CTimImage image;
        ASSERT_TRUE(ReadBytes(TimWith(24, 0, 0, 3, 2, {}, {0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0}), image));
        EXPECT_EQ(image.m_layout.width, 2);
        const uint8_t* rows = image.m_pBitmap.get() + 40;
        const uint8_t bottom[] = {0, 0xFF, 0, 0, 0, 0};    // TIM row 1: green then black
        const uint8_t top[] = {0, 0, 0xFF, 0, 0, 0};       // TIM row 0: red then black
        // Two pixels take 6 bytes, padded to 8, so the second stored row starts at 8. It holds the
        // TIM's row 0, because the bitmap is stored bottom row first.
        EXPECT_EQ(0, memcmp(rows, bottom, 6));
        EXPECT_EQ(0, memcmp(rows + 8, top, 6));
        // Size 40, width 2, height 2, one plane and 24 bits; the two equal values near the end are
        // the resolution fields, 2834 pixels per metre each way.
        const uint8_t header[] = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0x12, 0x0B, 0, 0, 0x12, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(0, memcmp(image.m_pBitmap.get(), header, 40));
    }
    // 16-bit: blue 0x7C00 becomes B G R = F8 00 00; no colour table.
    {
        CTimImage image;
        ASSERT_TRUE(ReadBytes(TimWith(16, 0, 0, 1, 1, {}, {0x00, 0x7C}), image));
        const uint8_t* p = image.m_pBitmap.get() + 40;
        EXPECT_EQ(p[0], 248);
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 0);
        const std::vector<uint8_t> before(image.m_pBitmap.get(), image.m_pBitmap.get() + image.m_nBitmapSize);
        // A 16-bit image has no CLUT row to choose, so the call must leave every byte of the
        // bitmap as it was.
        image.SetPalette(0);
        EXPECT_EQ(0, memcmp(before.data(), image.m_pBitmap.get(), before.size()));
    }
}

TEST(SetPalette, ShortRowsLeaveBlackAndRowsAreSelected)
{
    // 4-bit with 8 colours per row and 3 rows; colour i of row r = 0x001F (red) * ... distinct values.
    std::vector<uint8_t> clut;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 8; ++i) {
            // Red tells the row and green the colour index: colour 5 of row 2 is 3 | 5 << 5, shown
            // as red 24 and green 40.
            const uint16_t v = static_cast<uint16_t>((r + 1) | (i << 5));
            clut.push_back(static_cast<uint8_t>(v));
            clut.push_back(static_cast<uint8_t>(v >> 8));
        }
    CTimImage image;
    ASSERT_TRUE(ReadBytes(TimWith(4, 8, 3, 1, 1, clut, {0, 0}), image));
    // Taken once and read again after SetPalette, so the table has to be rewritten in place; a
    // newly allocated bitmap would leave this pointer dangling. Entries are stored blue, green,
    // red, 0.
    const uint8_t* table = image.m_pBitmap.get() + 40;
    EXPECT_EQ(table[2], 8);        // row 0 colour 0: red 1*8
    EXPECT_EQ(table[4 * 7 + 1], 56);  // green 7*8
    // A CLUT row has only 8 colours here. The other entries must stay black and not run on into
    // the next row.
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(table[4 * i] | table[4 * i + 1] | table[4 * i + 2] | table[4 * i + 3], 0);
    image.SetPalette(2);
    EXPECT_EQ(table[2], 24);  // row 2: red 3*8
    EXPECT_EQ(table[4 * 5 + 1], 40);
    EXPECT_EQ(table[3], 0);
}

TEST(SetPalette, EightBitWithSixteenColoursLeavesTheRestBlack)
{
    std::vector<uint8_t> clut(32, 0xFF);
    CTimImage image;
    ASSERT_TRUE(ReadBytes(TimWith(8, 16, 1, 2, 1, clut, {1, 2, 3, 4}), image));
    const uint8_t* table = image.m_pBitmap.get() + 40;
    EXPECT_EQ(table[4 * 15], 248);
    for (int i = 16; i < 256; ++i)
        EXPECT_EQ(table[4 * i] | table[4 * i + 1] | table[4 * i + 2], 0) << i;
    // The table keeps its full 256 entries however few colours the CLUT has; the single row is 4
    // pixels of one byte each.
    EXPECT_EQ(image.m_nBitmapSize, 40u + 1024u + 4u);
}

TEST(MakeMask, WhiteWhereTheColourIsZero)
{
    // Row 0: 0x0000 at 0 and 5, 0x8000 at 3; row 1: all 0x7FFF except entry 3 = 0.
    std::vector<uint8_t> clut(64, 0);
    // Both rows start as all 0x7FFF, low byte first; the entries that matter are then overwritten.
    // Row 1 begins at byte 32.
    for (int i = 0; i < 16; ++i) {
        clut[2 * i] = 0xFF;
        clut[2 * i + 1] = 0x7F;
        clut[32 + 2 * i] = 0xFF;
        clut[32 + 2 * i + 1] = 0x7F;
    }
    clut[0] = clut[1] = 0;
    clut[10] = clut[11] = 0;
    clut[6] = 0;
    clut[7] = 0x80;
    clut[32 + 6] = clut[32 + 7] = 0;
    CTimImage image;
    // The pixels are the indices 0, 3, 5, 0, read low half first.
    ASSERT_TRUE(ReadBytes(TimWith(4, 16, 2, 1, 1, clut, {0x30, 0x05}), image));
    image.MakeMask(0);
    ASSERT_NE(image.m_pMask, nullptr);
    ASSERT_EQ(image.m_nMaskSize, image.m_nBitmapSize);
    const uint8_t* table = image.m_pMask.get() + 40;
    // Both helpers capture table by reference, so they follow it when it is pointed at the second
    // mask.
    auto white = [&](int i) { return table[4 * i] == 255 && table[4 * i + 1] == 255 && table[4 * i + 2] == 255; };
    auto black = [&](int i) { return (table[4 * i] | table[4 * i + 1] | table[4 * i + 2]) == 0; };
    EXPECT_TRUE(white(0));
    EXPECT_TRUE(white(5));
    // 0x8000 would be displayed as black just like 0, but only a value of exactly 0 turns white in
    // the mask.
    EXPECT_TRUE(black(3));
    EXPECT_TRUE(black(1));
    // The pixel indices are those of the display bitmap.
    EXPECT_EQ(0, memcmp(image.m_pMask.get() + 104, image.m_pBitmap.get() + 104, 4));
    image.MakeMask(1);
    // The pointer is fetched again because the second MakeMask may have put another buffer into
    // m_pMask.
    table = image.m_pMask.get() + 40;
    EXPECT_TRUE(white(3));
    EXPECT_TRUE(black(0));
}

TEST(MakeMask, SixteenBitAndTwentyFourBit)
{
    CTimImage image;
    ASSERT_TRUE(ReadBytes(TimWith(16, 0, 0, 2, 1, {}, {0, 0, 0, 0x80}), image));
    image.MakeMask(0);
    ASSERT_NE(image.m_pMask, nullptr);
    // The first pixel is 0 and turns white, the second is 0x8000 and turns black; two padding
    // bytes fill the row up to 8.
    const uint8_t expected[] = {255, 255, 255, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(image.m_pMask.get() + 40, expected, 8));

    CTimImage rgb;
    ASSERT_TRUE(ReadBytes(TimWith(24, 0, 0, 3, 1, {}, {0, 0, 0, 0, 0, 0}), rgb));
    rgb.MakeMask(0);
    // No mask is made for 24-bit images, even when every pixel is zero.
    EXPECT_EQ(rgb.m_pMask, nullptr);
    CTimImage empty;
    empty.MakeMask(0);
    EXPECT_EQ(empty.m_pMask, nullptr);
}

TEST(CopyFrom, KeepsHeaderSourceAndThumbnailOnly)
{
    CTimImage image;
    ASSERT_TRUE(ReadBytes(BuildTim({8, 16, 2, 4, 5, 2, 3}), image));
    // Larger than 32 bits can hold, so an offset cut short on the way would not compare equal.
    image.m_source.offset = 5000000000LL;
    image.m_source.number = 3;
    auto* owner = reinterpret_cast<CReadResult*>(&image);  // any address; never dereferenced
    image.m_source.result = owner;
    image.MakeMask(0);
    image.MakeThumbnail(64, 64);
    CTimImage copy;
    copy.CopyFrom(image);
    EXPECT_EQ(copy.m_pPixel, nullptr);
    EXPECT_EQ(copy.m_nPixelSize, 0u);
    EXPECT_EQ(copy.m_pClut, nullptr);
    EXPECT_EQ(copy.m_nClutSize, 0u);
    EXPECT_EQ(copy.m_pMask, nullptr);
    EXPECT_EQ(copy.m_layout, image.m_layout);
    EXPECT_EQ(copy.m_layout.depth, 8);
    EXPECT_EQ(copy.m_layout.clutRows, 2);
    EXPECT_EQ(copy.m_layout.clutColors, 16);
    // x was 4 units, and an 8-bit image has 2 pixels per unit.
    EXPECT_EQ(copy.m_layout.x, 8);
    EXPECT_EQ(copy.m_layout.y, 5);
    EXPECT_EQ(copy.m_layout.width, 4);
    EXPECT_EQ(copy.m_layout.height, 3);
    EXPECT_EQ(copy.m_source, (CImageSource{owner, 5000000000LL, 3}));
    // A 4 x 3 image in a 64 x 64 box: every side of the placement differs.
    EXPECT_EQ(copy.m_thumb, (CThumbPlacement{30, 30, 4, 3}));
    // The image is smaller than the box, so its bitmap was not reduced and the copy has it at full
    // size.
    ASSERT_EQ(copy.m_nBitmapSize, image.m_nBitmapSize);
    EXPECT_EQ(0, memcmp(copy.m_pBitmap.get(), image.m_pBitmap.get(), image.m_nBitmapSize));
    // After Clear, the source, layout and placement must equal freshly constructed ones.
    image.Clear();
    EXPECT_EQ(image.m_source, CImageSource{});
    EXPECT_EQ(image.m_layout, CTimLayout{});
    EXPECT_EQ(image.m_thumb, CThumbPlacement{});
}

// Real files that real tools made.
TEST(ReadFrom, Fixtures)
{
    const std::string dir = FixturesDir();
    if (dir.empty())
        GTEST_SKIP() << "fixtures folder not found beside the project";
    int read = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string path = entry.path().string();
        // The test is for .tim anywhere in the path, in lower case only.
        if (!entry.is_regular_file() || path.find(".tim") == std::string::npos)
            continue;
        CTimImage image;
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::Mode::Read));
        const bool ok = image.ReadFrom(file);
        if (path.find("tiles_256.tim") != std::string::npos) {
            EXPECT_FALSE(ok) << path;  // stray high flag bits: not an image
            continue;
        }
        EXPECT_TRUE(ok) << path;
        if (ok) {
            ++read;
            CDibInfo info;
            EXPECT_TRUE(ParseDib(image.m_pBitmap.get(), image.m_nBitmapSize, info)) << path;
            // Chooses the last CLUT row. Images without a CLUT have 0 rows, where subtracting 1
            // would give -1, so they pass 0.
            image.MakeMask(image.m_layout.clutRows ? image.m_layout.clutRows - 1 : 0);
            image.MakeThumbnail(96, 96);
            // Parsed a second time because the reduction may have replaced the bitmap, and its
            // header must agree with the new size.
            EXPECT_TRUE(ParseDib(image.m_pBitmap.get(), image.m_nBitmapSize, info)) << path;
        }
        if (path.find("bunpattern.tim") != std::string::npos) {
            EXPECT_EQ(image.m_layout.width, 640);
            EXPECT_EQ(image.m_layout.height, 480);
            EXPECT_EQ(image.m_layout.depth, 24);
        }
    }
    // Without this, a fixtures folder holding no images would pass with nothing tested.
    EXPECT_GT(read, 10);
}

}  // namespace
