// An image's own bytes, read back through the byte source.
#include <gtest/gtest.h>

#include <filesystem>

#include "image/TimImage.h"
#include "platform/File.h"
#include "reader/AsFound.h"
#include "tests/common/RawDisc.h"
#include "tests/common/TimBuilder.h"

namespace quarn {
namespace {

using test::BuildRaw;
using test::BuildTim;
using test::RawSector;
using test::TempDir;
using test::TimShape;

CImageShape ShapeOf(const CTimImage& image)
{
    return {image.m_layout.width, image.m_layout.height, image.m_layout.depth, image.m_layout.clutRows};
}

// The TIM as a file holds it: for a 24-bit image whose width in 16-bit units
// is no multiple of 3, the bytes of each row the record's pixels leave out.
std::vector<uint8_t> WholeTim(const TimShape& s)
{
    std::vector<uint8_t> tim = BuildTim(s);
    if (s.depth == 24)
        for (uint64_t i = test::PixelBytes(s); i < 2ull * s.w * s.h; ++i)
            tim.push_back(static_cast<uint8_t>(0xA0 + i));
    return tim;
}

struct AsFoundCase {
    const char* name;
    TimShape shape;
};

class AsFoundTest : public ::testing::TestWithParam<AsFoundCase> {};

// Positions, odd block lengths and the bytes past the record's pixels all
// come out as they lie, from a plain file and from a raw CD image where the
// image runs across sectors with sectors of no data between them.
TEST_P(AsFoundTest, GivesTheBytesAsTheyLie)
{
    const TimShape& s = GetParam().shape;
    const std::vector<uint8_t> tim = WholeTim(s);
    TempDir dir;

    std::vector<uint8_t> plain(37, 0x55);
    plain.insert(plain.end(), tim.begin(), tim.end());
    plain.resize(plain.size() + 9, 0x66);
    const std::string plainPath = dir.Write("plain.bin", plain);
    CTimImage probe;
    std::vector<uint8_t> unused;
    CByteSource source;
    ASSERT_TRUE(source.Open(plainPath));
    ASSERT_TRUE(ReadImageAsFound(source, 37, nullptr, probe, unused));
    EXPECT_EQ(unused, tim);
    CTimImage image;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadImageAsFound(plainPath, 37, ShapeOf(probe), image, bytes));
    EXPECT_EQ(bytes, tim);
    EXPECT_EQ(image.m_layout.y, s.y);

    // 2000 bytes of padding put the image across the first sector's end.
    std::vector<uint8_t> stream(2000, 0);
    stream.insert(stream.end(), tim.begin(), tim.end());
    const test::RawImage raw = BuildRaw(stream, [](size_t n) {
        return n % 3 == 1 ? RawSector::form2 : n % 2 ? RawSector::form1 : RawSector::mode1;
    });
    const std::string rawPath = dir.Write("disc.bin", raw.file);
    ASSERT_TRUE(ReadImageAsFound(rawPath, static_cast<int64_t>(raw.FileOffsetOf(2000)), ShapeOf(probe), image, bytes));
    EXPECT_EQ(bytes, tim);
    // Read as plain bytes, the sector headers would be part of the copy.
    if (ReadImageAsFound(rawPath, static_cast<int64_t>(raw.FileOffsetOf(2000)), ShapeOf(probe), image, bytes,
                         SectorMode::off)) {
        EXPECT_NE(bytes, tim);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Depths, AsFoundTest,
    ::testing::Values(AsFoundCase{"clut4", {4, 16, 3, 320, 17, 8, 300, 0xFFFFFFFF, 0x1234, 7}},
                      AsFoundCase{"clut8", {8, 256, 2, 512, 256, 30, 90, 99, 0xFFFFFFFF, 1}},
                      AsFoundCase{"direct16", {16, 0, 0, 640, 480, 40, 60}},
                      AsFoundCase{"direct24", {24, 0, 0, 96, 7, 30, 20}},
                      AsFoundCase{"direct24Ragged", {24, 0, 0, 33, 1, 5, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AsFound, RefusesAnotherShapeAndAShortTail)
{
    TempDir dir;
    const TimShape s{24, 0, 0, 0, 0, 5, 4};
    std::vector<uint8_t> tim = WholeTim(s);
    const std::string whole = dir.Write("whole.tim", tim);
    CTimImage image;
    std::vector<uint8_t> bytes;
    int32_t cause = -1;
    EXPECT_FALSE(ReadImageAsFound(whole, 0, {3, 5, 24, 0}, image, bytes, SectorMode::automatic, &cause));
    EXPECT_EQ(cause, CFileException::none);
    EXPECT_TRUE(bytes.empty());
    ASSERT_TRUE(ReadImageAsFound(whole, 0, {3, 4, 24, 0}, image, bytes));

    // The record's pixels are all there; the rest of the last row is not.
    tim.pop_back();
    const std::string cut = dir.Write("cut.tim", tim);
    EXPECT_FALSE(ReadImageAsFound(cut, 0, {3, 4, 24, 0}, image, bytes, SectorMode::automatic, &cause));
    EXPECT_EQ(cause, CFileException::endOfFile);
    EXPECT_EQ(image.m_pPixel, nullptr);
    EXPECT_FALSE(ReadImageAsFound(dir.File("missing.tim"), 0, {3, 4, 24, 0}, image, bytes, SectorMode::automatic,
                                  &cause));
    EXPECT_EQ(cause, CFileException::fileNotFound);
}

// Real files made by real tools come out byte for byte, whatever their
// block length fields say.
TEST(AsFound, RealTimFilesComeOutWhole)
{
    const std::string fixtures = test::FixturesDir();
    if (fixtures.empty())
        GTEST_SKIP() << "no fixtures folder beside the project";
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fixtures)) {
        if (entry.path().extension() != ".tim")
            continue;
        const std::string path = entry.path().string();
        CByteSource source;
        ASSERT_TRUE(source.Open(path));
        CTimImage image;
        std::vector<uint8_t> bytes;
        // A file whose header is no image (stray flag bits) gives nothing.
        if (!ReadImageAsFound(source, 0, nullptr, image, bytes))
            continue;
        EXPECT_EQ(bytes, test::ReadAll(path)) << path;
        ++files;
    }
    EXPECT_GT(files, 10);
}

}  // namespace
}  // namespace quarn
