#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include "image/ByteOrder.h"
#include "image/ReadResult.h"
#include "image/Writers.h"
#include "platform/File.h"
#include "tools/ScanTool.h"
#include "tests/common/PngRead.h"
#include "tests/common/TimBuilder.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using test::BuildTim;
using test::DecodedPng;
using test::DecodePngBytes;
using test::ReadAll;
using test::TempDir;
using test::TimSpec;

struct CRun {
    int status;
    std::string out, err;
};
CRun RunTool(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int status = RunScanTool(args, out, err, false);
    return {status, out.str(), err.str()};
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A 4-bit image with 3 palettes whose palette 2 makes index 0 transparent,
// and a 16-bit image, in a container.
const TimSpec kPaletted{.depth = 4, .clutColors = 16, .clutRows = 3, .w = 2, .h = 4, .fill = 1};
const TimSpec kDirect{.depth = 16, .w = 3, .h = 2, .fill = 0x41};
std::vector<uint8_t> Container()
{
    std::vector<uint8_t> data(3000, 0xEE);
    auto a = BuildTim(kPaletted);
    // Colour 0 of CLUT row 1 (palette 2) is 0x0000.
    a[20 + 32] = a[20 + 33] = 0;
    std::copy(a.begin(), a.end(), data.begin() + 11);
    const auto b = BuildTim(kDirect);
    std::copy(b.begin(), b.end(), data.begin() + 1500);
    return data;
}

std::unique_ptr<CTimImage> ReadAt(const std::string& path, uint64_t offset)
{
    auto image = std::make_unique<CTimImage>();
    CFile file;
    EXPECT_TRUE(file.Open(path, CFile::Mode::Read));
    file.Seek(offset);
    EXPECT_TRUE(image->ReadFrom(file));
    return image;
}

class ScanToolFolder : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir.File("in/one"));
        fs::create_directories(dir.File("in/two"));
        first = dir.Write("in/one/GAME.DAT", Container());
        second = dir.Write("in/two/GAME.DAT", Container());
        dir.Write("in/top.str", Container());
    }
    TempDir dir;
    std::string first, second;
};

TEST(ScanTool, UsageErrors)
{
    TempDir dir;
    const std::string f = dir.Write("f", {1});
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {},
             {"--json"},
             {"--bogus", f},
             {"--buffer-mb", "0", f},
             {"--buffer-mb", "6", f},
             {"--buffer-mb", f},
             {"--pic-size", "3", f},
             {"--pic-size=x", f},
             {"--extract", dir.File("x"), "--format", "gif", f},
             {"--extract", dir.File("x"), "--format", "bmp", "--palette", "0", f},
             {"--format", "png", f},
             {"--extract", dir.File("x"), "--format", "bmp", "--transparent", f},
             {"--extract", dir.File("x"), "--palette", "2", f},
             {"--description", "d", f},
             {"--json=1", f},
         }) {
        const CRun r = RunTool(args);
        EXPECT_EQ(r.status, kScanToolUsage) << testing::PrintToString(args);
        EXPECT_NE(r.err.find("usage: quarn-scan"), std::string::npos);
        EXPECT_TRUE(r.out.empty());
    }
    EXPECT_FALSE(fs::exists(dir.File("x")));
}

TEST_F(ScanToolFolder, JsonLinesForImagesThenTheirFile)
{
    const std::string missing = dir.File("missing.bin");
    const CRun r = RunTool({"--json", "-r", "--skip-str", "--pic-size=1", dir.File("in"), missing});
    EXPECT_EQ(r.status, kScanToolFailed);
    EXPECT_NE(r.err.find(missing + ": ファイルが見つかりません"), std::string::npos) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 7u) << r.out;
    EXPECT_EQ(lines[0], "{\"type\":\"image\",\"file\":" + JsonString(first) +
                            ",\"offset\":11,\"number\":1,\"depth\":4,\"width\":8,\"height\":4,\"clut_colors\":16,"
                            "\"clut_rows\":3,\"x\":0,\"y\":0,\"thumbnail\":[36,38,8,4]}");
    EXPECT_NE(lines[1].find("\"offset\":1500,\"number\":2,\"depth\":16,\"width\":3,\"height\":2"), std::string::npos);
    EXPECT_EQ(lines[2], "{\"type\":\"file\",\"file\":" + JsonString(first) +
                            ",\"display_name\":\"GAME.DAT\",\"error\":0,\"images\":2}");
    EXPECT_NE(lines[3].find(JsonString(second)), std::string::npos);
    EXPECT_EQ(lines[6], "{\"type\":\"file\",\"file\":" + JsonString(missing) +
                            ",\"display_name\":\"missing.bin\",\"error\":2,\"images\":0}");

    // Without -r only the folder's own files, .str included when not skipped.
    const CRun flat = RunTool({dir.File("in")});
    EXPECT_EQ(flat.status, kScanToolOk);
    EXPECT_NE(flat.out.find("top.str"), std::string::npos);
    EXPECT_EQ(flat.out.find("GAME.DAT"), std::string::npos);
}

TEST_F(ScanToolFolder, ExtractTimNamesAsSaveWouldAndNeverOverwrites)
{
    const std::string out = dir.File("out/tim");
    const CRun r = RunTool({"-r", "--skip-str", "--extract", out, dir.File("in")});
    ASSERT_EQ(r.status, kScanToolOk) << r.err;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(out))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"GAME_1_1.tim", "GAME_2.tim", "GAME_1_1~2.tim", "GAME_2~2.tim"}));
    // Byte for byte what Save writes.
    EXPECT_EQ(ReadAll(out + "/GAME_1_1.tim"), BuildTimFile(*ReadAt(first, 11)));
    EXPECT_EQ(ReadAll(out + "/GAME_2~2.tim"), BuildTimFile(*ReadAt(second, 1500)));
}

TEST_F(ScanToolFolder, ExtractBitmapsPerPalette)
{
    const std::string out = dir.File("bmp");
    ASSERT_EQ(RunTool({"--extract", out, "--format", "bmp", "--palette", "all", first}).status, kScanToolOk);
    auto owned = ReadAt(first, 11);
    CTimImage& image = *owned;
    for (int p = 0; p < 3; ++p) {
        image.SetPalette(p);
        auto want = BuildBitmapFileHeader(image.m_nBitmapSize, 4);
        want.insert(want.end(), image.m_pBitmap.get(), image.m_pBitmap.get() + image.m_nBitmapSize);
        EXPECT_EQ(ReadAll(out + "/GAME_1_" + std::to_string(p + 1) + ".bmp"), want) << p;
    }
    EXPECT_TRUE(fs::exists(out + "/GAME_2.bmp"));

    // A palette an image lacks is skipped with a note; direct colour is written.
    const std::string only = dir.File("only");
    const CRun r = RunTool({"--extract", only, "--format", "bmp", "--palette", "4", first});
    EXPECT_EQ(r.status, kScanToolOk);
    EXPECT_NE(r.err.find("1 image(s) without palette 4"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(only), fs::directory_iterator()), 1);
}

TEST_F(ScanToolFolder, ExtractPngWithTransparency)
{
    const std::string out = dir.File("png");
    ASSERT_EQ(RunTool({"--extract", out, "--format", "png", "--palette", "2", "--transparent", first}).status, kScanToolOk);
    DecodedPng png;
    ASSERT_TRUE(DecodePngBytes(ReadAll(out + "/GAME_1_2.png"), png));
    ASSERT_EQ(std::tie(png.width, png.height, png.alpha), std::make_tuple(8u, 4u, true));
    const uint32_t w = png.width, h = png.height;

    auto owned = ReadAt(first, 11);
    CTimImage& image = *owned;
    const uint8_t* clut = image.m_pClut.get() + 32;  // palette 2
    const uint8_t* pixels = image.m_pPixel.get();
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t byte = pixels[y * 4 + x / 2];
            const int index = x % 2 ? byte >> 4 : byte & 0xF;
            const uint16_t v = Get16(clut + 2 * index);
            const CRgb c = PsColour(v);
            const uint8_t* px = png.rgba.data() + (y * w + x) * 4;
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(std::tie(px[0], px[1], px[2]), std::tie(c.r, c.g, c.b));
            EXPECT_EQ(px[3], v == 0 ? 0 : 255);
        }
    // The 16-bit image has its own opaque black (0x0000 pixels would be clear).
    ASSERT_TRUE(DecodePngBytes(ReadAll(out + "/GAME_2.png"), png));
    EXPECT_EQ(std::tie(png.width, png.height, png.alpha), std::make_tuple(3u, 2u, true));
}

TEST_F(ScanToolFolder, CollectionOfEverythingRead)
{
    const std::string col = dir.File("all.col");
    const std::string text(70, 'd');
    ASSERT_EQ(RunTool({"-r", "--collection", col, "--description", text, dir.File("in")}).status, kScanToolOk);
    CReadResultList list;
    ASSERT_TRUE(list.LoadCollection(col));
    EXPECT_EQ(list.GetResultCount(), 3u);
    EXPECT_EQ(list.GetImageCount(), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.m_header + 6)), std::string(63, 'd'));
    EXPECT_EQ(list.GetResult(0)->m_images[0]->m_nThumbWidth, 8);

    const CRun bad = RunTool({"--collection", dir.File("no/such/dir.col"), first});
    EXPECT_EQ(bad.status, kScanToolFailed);
    EXPECT_NE(bad.err.find("コレクションの書き込みに失敗しました。"), std::string::npos);
}

TEST(ScanTool, JsonString)
{
    EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JsonString("tab\there\n"), "\"tab\\u0009here\\u000a\"");
    EXPECT_EQ(JsonString("テスト"), "\"テスト\"");
    EXPECT_EQ(JsonString("bad\xFF\xC0\x80!"), "\"bad\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!\"");
    EXPECT_EQ(JsonString("\xE3\x81"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");
    // A lead byte above F4 with continuations after it is no character.
    EXPECT_EQ(JsonString("\xF8\x88\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
    EXPECT_EQ(JsonString("\xF0\x9F\x98\x80"), "\"\xF0\x9F\x98\x80\"");
}

}  // namespace
}  // namespace quarn
