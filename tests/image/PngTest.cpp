// The PNG writer: libpng's own decoder reads back what it wrote, and what it
// refuses makes no file.
#include <filesystem>

#include <gtest/gtest.h>

#include "common/PngRead.h"
#include "common/TimBuilder.h"
#include "image/Png.h"
#include "image/TimImage.h"
#include "platform/File.h"

namespace quarn::test {
namespace {

// Each pass encodes a 5 x 3 image and has libpng decode it again. The sides differ, and a row is
// 15 bytes as RGB or 20 as RGBA, so swapped sides or a wrong channel count would show in the pixel
// comparison.
TEST(Png, EncodesRgbAndRgbaThatLibpngReadsBack)
{
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "RGBA" : "RGB");
        const uint32_t w = 5, h = 3, channels = alpha ? 4 : 3;
        std::vector<uint8_t> pixels(w * h * channels);
        // 37 is odd, so its multiples modulo 256 do not repeat within 256 bytes; in a buffer of 45
        // or 60 bytes every byte differs, and a misplaced one is noticed.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 37);
        std::vector<uint8_t> png;
        ASSERT_TRUE(EncodePng(w, h, alpha, pixels, png));
        DecodedPng decoded;
        ASSERT_TRUE(DecodePngBytes(png, decoded));
        EXPECT_EQ(decoded.width, w);
        EXPECT_EQ(decoded.height, h);
        EXPECT_EQ(decoded.alpha, alpha);
        // The decoder hands back four channels in both cases; for an RGB image the fourth has no
        // source byte and must read as opaque, 255.
        for (uint32_t p = 0; p < w * h; ++p)
            for (uint32_t c = 0; c < 4; ++c)
                ASSERT_EQ(decoded.rgba[p * 4 + c], c < channels ? pixels[p * channels + c] : 255) << p << "," << c;
    }
}

TEST(Png, RefusesWhatItCannotEncode)
{
    // Starts with old content, so the check below proves that a refusal empties the output.
    std::vector<uint8_t> png{1, 2, 3};
    EXPECT_FALSE(EncodePng(0, 1, false, {}, png));
    EXPECT_TRUE(png.empty());
    EXPECT_FALSE(EncodePng(2, 2, false, std::vector<uint8_t>(11), png));  // one byte short
    EXPECT_FALSE(EncodePng(2, 2, true, std::vector<uint8_t>(12), png));   // RGB length for RGBA
    // One above the greatest width PNG allows, 2^31 - 1.
    EXPECT_FALSE(EncodePng(0x80000000u, 1, false, {}, png));
}

TEST(Png, AFileOnlyForAnImageThatEncodes)
{
    TempDir dir;
    CTimImage empty;  // no display bitmap
    const std::string path = dir.File("none.png");
    CWriteStatus status;
    EXPECT_FALSE(WritePngFile(path, empty, false, WriteMode::CreateNew, &status));
    EXPECT_FALSE(status.created);
    EXPECT_NE(status.cause, 0);
    EXPECT_FALSE(std::filesystem::exists(path));

    const std::string tim = dir.Write("a.tim", BuildTim(TimShape{}));
    CFile file;
    ASSERT_TRUE(file.Open(tim, CFile::Mode::Read));
    CTimImage image;
    ASSERT_TRUE(image.ReadFrom(file));
    ASSERT_TRUE(WritePngFile(dir.File("a.png"), image, false, WriteMode::CreateNew, &status));
    EXPECT_TRUE(status.created);
    DecodedPng decoded;
    ASSERT_TRUE(DecodePngBytes(ReadAll(dir.File("a.png")), decoded));
    EXPECT_EQ(decoded.width, 16u);  // 4 units of 4-bit pixels
    EXPECT_EQ(decoded.height, 16u);
}

}  // namespace
}  // namespace quarn::test
