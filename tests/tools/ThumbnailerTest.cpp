// quarn-thumbnail: a PNG of the first image for the file manager, nothing for
// a file without one.
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "common/PngRead.h"
#include "common/ChdMaker.h"
#include "common/RawDisc.h"
#include "common/TimBuilder.h"
#include "image/TimImage.h"
#include "tools/Thumbnailer.h"

namespace quarn::test {
namespace fs = std::filesystem;
namespace {

// Exercises the thumbnailer at three levels: the library entry point, its scan and scaling
// helpers, and the built program run through a shell. This wrapper passes an argument list to
// RunThumbnailer and drops the error text, so the tests judge a run by its status code and by
// whether a PNG exists afterwards. Inputs are fixture files or are built in memory, and each test
// writes into its own TempDir, so no test depends on another's files.
int Thumb(const std::vector<std::string>& args)
{
    std::string error;
    return RunThumbnailer(args, error);
}

TEST(Thumbnailer, EveryRealImageGetsAThumbnailWithinTheSize)
{
    const std::string fixtures = FixturesDir();
    if (fixtures.empty())
        GTEST_SKIP() << "fixtures folder absent";
    TempDir out;
    int written = 0, none = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fixtures)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.ends_with(".md") || name.ends_with(".tsv"))
            continue;
        SCOPED_TRACE(entry.path().string());
        // Only the file without any TIM and the one whose flags are not a TIM's have none.
        const bool expectNone = name == "examples_mdec_mdecimage_image.bin" || name == "tiles_256.tim";
        // The whole file name stays in front of .png, so two fixtures that differ only in their
        // extension get separate outputs.
        const std::string png = out.File(name + ".png");
        const int status = Thumb({entry.path().string(), png, "128"});
        if (expectNone) {
            EXPECT_EQ(status, kThumbnailFailed);
            EXPECT_FALSE(fs::exists(png));
            ++none;
            continue;
        }
        ASSERT_EQ(status, kThumbnailOk);
        DecodedPng decoded;
        ASSERT_TRUE(DecodePngBytes(ReadAll(png), decoded));
        EXPECT_LE(std::max(decoded.width, decoded.height), 128u);
        EXPECT_GT(decoded.width, 0u);
        ++written;
    }
    // Exact on purpose: if either excepted fixture is renamed or removed, the name test above
    // stops matching and this count shows it.
    EXPECT_EQ(none, 2);
    // Guards against a loop that passes because it found next to nothing to convert.
    EXPECT_GT(written, 10);

    // 640 x 480 at 256: the aspect is kept.
    const std::string bun = fixtures + "/psn00bsdk/examples/graphics/rgb24/bunpattern.tim";
    ASSERT_EQ(Thumb({bun, out.File("bun.png"), "256"}), kThumbnailOk);
    DecodedPng decoded;
    ASSERT_TRUE(DecodePngBytes(ReadAll(out.File("bun.png")), decoded));
    EXPECT_EQ(decoded.width, 256u);
    EXPECT_EQ(decoded.height, 192u);
}

TEST(Thumbnailer, NothingIsWrittenForFilesWithoutAnImage)
{
    TempDir dir;
    // A header that claims 65535 x 65535 units, beyond every size limit.
    std::vector<uint8_t> huge = BuildTim(TimShape{});
    // Bytes 60 to 63 are the width and height of the pixel block only for the default TimShape; a
    // change to that default moves them.
    huge[60] = huge[61] = huge[62] = huge[63] = 0xFF;
    std::vector<uint8_t> truncated = BuildTim(TimShape{});
    // 30 bytes keep the start of the file intact but end before the width and height at byte 60.
    truncated.resize(30);
    // The seven-byte case is one short of the eight-byte TIM header, while the zeros are long
    // enough but never show the leading 0x10.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty.tim", {}},
        {"seven.tim", {0x10, 0, 0, 0, 8, 0, 0}},
        {"truncated.tim", truncated},
        {"huge.tim", huge},
        {"zeros.tim", std::vector<uint8_t>(4096, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = dir.File(std::string(c.name) + ".png");
        EXPECT_EQ(Thumb({dir.Write(c.name, c.bytes), png, "128"}), kThumbnailFailed);
        EXPECT_FALSE(fs::exists(png));
    }
    // With no size argument the call is still valid, so a missing input gives the failed status
    // and not the usage one.
    EXPECT_EQ(Thumb({dir.File("missing.tim"), dir.File("m.png")}), kThumbnailFailed);
    EXPECT_EQ(Thumb({"/dev/zero", dir.File("z.png")}), kThumbnailFailed);  // a character device is not read
    EXPECT_FALSE(fs::exists(dir.File("m.png")));
}

TEST(Thumbnailer, TheFirstImageIsFoundPastOtherDataAndAcrossChunks)
{
    TempDir dir;
    TimShape layout;
    layout.depth = 16;
    layout.w = 10;
    layout.h = 6;
    const std::vector<uint8_t> tim = BuildTim(layout);
    // The third offset puts five bytes of the header before the 1 MiB mark and the rest after it.
    // Offsets 3 and 2 MiB + 1 are not multiples of four, so a scan that stepped by words would
    // miss them.
    for (size_t offset : {size_t(0), size_t(3), (size_t(1) << 20) - 5, (size_t(1) << 20) * 2 + 1}) {
        SCOPED_TRACE(offset);
        std::vector<uint8_t> bytes(offset, 0xEE);
        bytes.insert(bytes.end(), tim.begin(), tim.end());
        const std::string path = dir.Write("a.bin", bytes);
        CTimImage image;
        ASSERT_TRUE(FindFirstImage(path, kThumbnailScanLimit, image));
        EXPECT_EQ(image.m_layout.width, 10);
        EXPECT_EQ(image.m_layout.height, 6);
        // A header past the limit is not looked at.
        EXPECT_EQ(FindFirstImage(path, offset, image), false);
    }
}

// A disc image in any form, and its cue sheet, give the image as it lies in
// the sectors' data: none of the sector bytes between in its pixels.
TEST(Thumbnailer, DiscImagesAreReadThroughTheirSectors)
{
    TempDir dir;
    // 40 x 40 pixels of 16 bits are 3200 bytes. Placed at 1000, they run past both 2048 and 4096.
    const std::vector<uint8_t> tim = BuildTim({.depth = 16, .w = 40, .h = 40});  // across two sector ends
    std::vector<uint8_t> stream(20 * 2048, 0);
    // The start of an ISO 9660 volume descriptor, which belongs in sector 16, hence the 16 * 2048
    // below.
    const uint8_t volume[] = {0x01, 'C', 'D', '0', '0', '1'};
    std::copy(std::begin(volume), std::end(volume), stream.begin() + 16 * 2048);
    std::copy(tim.begin(), tim.end(), stream.begin() + 1000);
    const auto raw = test::BuildRaw(stream, [](size_t) { return test::RawSector::form1; });
    CTimImage want;
    CMemoryInput input(tim.data(), tim.size());
    // The reference is decoded from the bare TIM bytes, with no sectors involved.
    ASSERT_TRUE(want.ReadFrom(input));
    dir.Write("track.bin", raw.file);
    std::ofstream(dir.File("disc.cue")) << "FILE \"track.bin\" BINARY\n  TRACK 01 MODE2/2352\n";
    for (const std::string& path : {dir.File("track.bin"), dir.Write("w.bin", test::Restride(raw, 2448).file),
                                    dir.Write("n.bin", test::Restride(raw, 2336).file),
                                    dir.Write("d.chd", test::WriteCdzsChd({{"MODE2_RAW", raw.file}})),
                                    dir.File("disc.cue")}) {
        SCOPED_TRACE(path);
        CTimImage image;
        ASSERT_TRUE(FindFirstImage(path, kThumbnailScanLimit, image));
        // Must stop the test on a mismatch, since the memcmp below reads want's size from both
        // buffers.
        ASSERT_EQ(image.m_nPixelSize, want.m_nPixelSize);
        EXPECT_EQ(0, std::memcmp(image.m_pPixel.get(), want.m_pPixel.get(), want.m_nPixelSize));
        EXPECT_EQ(Thumb({path, dir.File("t.png"), "64"}), kThumbnailOk);
    }
}

TEST(Thumbnailer, ReductionKeepsTheAspectAndAveragesAreas)
{
    const struct {
        // Source width and height, the size limit, then the expected output. 480 * 128 / 640 gives
        // 96; 64 x 32 already fits and is not enlarged; 1024 x 1 would scale to a height of 0.125,
        // which is held at 1.
        uint32_t w, h, size, ow, oh;
    } cases[] = {
        {640, 480, 128, 128, 96}, {480, 640, 128, 96, 128}, {64, 32, 128, 64, 32},
        {1024, 1, 128, 128, 1},   {3, 1000, 10, 1, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        uint32_t ow = 0, oh = 0;
        const std::vector<uint8_t> out = FitPixels(std::vector<uint8_t>(size_t(c.w) * c.h * 3, 7), c.w, c.h, c.size, ow, oh);
        EXPECT_EQ(ow, c.ow);
        EXPECT_EQ(oh, c.oh);
        EXPECT_EQ(out.size(), size_t(ow) * oh * 3);
    }
    // 2 x 2 to 1 x 1: the mean of the four, rounded.
    uint32_t ow = 0, oh = 0;
    // Channels are averaged separately: red is (0 + 255 + 10 + 11) / 4 = 69, green 296 / 4 = 74,
    // blue 316 / 4 = 79.
    const std::vector<uint8_t> four = {0, 0, 0, 255, 255, 255, 10, 20, 30, 11, 21, 31};
    EXPECT_EQ(FitPixels(four, 2, 2, 1, ow, oh), (std::vector<uint8_t>{69, 74, 79}));
    // 3 x 2 pixels need 18 bytes and only 12 are given, so the result is empty.
    EXPECT_TRUE(FitPixels(four, 3, 2, 1, ow, oh).empty()) << "wrong length";
}

TEST(Thumbnailer, ArgumentsAndTheWrittenFile)
{
    TempDir dir;
    const std::string tim = dir.Write("a.tim", BuildTim(TimShape{}));
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {tim}, {tim, dir.File("o.png"), "0"}, {tim, dir.File("o.png"), "-5"}, {tim, dir.File("o.png"), "99999"},
             {tim, dir.File("o.png"), "12x"}, {tim, dir.File("o.png"), "1", "x"}}) {
        EXPECT_EQ(Thumb(args), kThumbnailUsage);
    }
    EXPECT_FALSE(fs::exists(dir.File("o.png")));

    // The input is never the output, by any of its names.
    const std::vector<uint8_t> before = ReadAll(tim);
    // A hard link shares the file but not its path, so comparing path strings, even resolved ones,
    // would not detect it.
    fs::create_hard_link(tim, dir.File("hard.tim"));
    fs::create_symlink(tim, dir.File("soft.tim"));
    for (const std::string& output : {tim, dir.Path().string() + "/./a.tim", dir.File("hard.tim"), dir.File("soft.tim")})
        EXPECT_EQ(Thumb({tim, output}), kThumbnailUsage) << output;
    EXPECT_EQ(ReadAll(tim), before);
    // Replacing the link itself would leave the bytes of a.tim unchanged, so the content check
    // above could not notice it.
    EXPECT_TRUE(fs::is_symlink(dir.File("soft.tim")));
    // Both links have to go before the directory count further down.
    fs::remove(dir.File("hard.tim"));
    fs::remove(dir.File("soft.tim"));

    // An earlier file under the name is replaced whole, and no temporary stays.
    dir.Write("o.png", {1, 2, 3});
    ASSERT_EQ(Thumb({tim, dir.File("o.png")}), kThumbnailOk);
    DecodedPng decoded;
    EXPECT_TRUE(DecodePngBytes(ReadAll(dir.File("o.png")), decoded));
    // Just a.tim and o.png; a leftover temporary would make it three.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
    // Missing parent folders are not created, and this counts as a failure, not as wrong usage.
    EXPECT_EQ(Thumb({tim, dir.File("no/such/folder/o.png")}), kThumbnailFailed);

    // The program itself, as the thumbnail service runs it.
    const std::string program = std::string(QUARN_BINARY_DIR) + "/quarn-thumbnail";
    const std::string command = "'" + program + "' '" + tim + "' '" + dir.File("p.png") + "' 64";
    // std::system returns a wait status, from which WEXITSTATUS takes the program's own exit code.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), kThumbnailOk);
    EXPECT_TRUE(fs::exists(dir.File("p.png")));
    const std::string none = "'" + program + "' '" + dir.Write("e.tim", {}) + "' '" + dir.File("q.png") + "' 64 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(none.c_str())), kThumbnailFailed);
    EXPECT_FALSE(fs::exists(dir.File("q.png")));
}

}  // namespace
}  // namespace quarn::test
