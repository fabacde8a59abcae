/*
 * Drives quarn-scan from its argument list to its exit status, printed text and files on disk.
 * Tests of options and output call it in-process through RunTool, while those that need a real
 * standard output or a memory limit start the program itself through RunProgram. Container builds
 * the input from two known shapes, and ReadAt reads an image back through the library, so that
 * extracted files can be compared with what the library's own writers give. The fixture's folder,
 * with two files of one name in different subfolders, serves the tests of recursion, name clashes
 * and protected inputs.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "common/Permissions.h"
#include "image/ByteOrder.h"
#include "image/ReadResult.h"
#include "image/Writers.h"
#include "platform/File.h"
#include "res/Strings.h"
#include "tools/ScanTool.h"
#include "tests/tools/ScanRun.h"
#include "tests/common/ChdMaker.h"
#include "tests/common/RawDisc.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/PngRead.h"
#include "tests/common/TimBuilder.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using test::BuildTim;
using test::CRun;
using test::DecodedPng;
using test::DecodePngBytes;
using test::ReadAll;
using test::RunTool;
using test::TempDir;
using test::TimShape;


// One entry per line; the newline that ends the last line adds no empty entry, so the size is the
// number of lines printed.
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
const TimShape kPaletted{.depth = 4, .clutColors = 16, .clutRows = 3, .w = 2, .h = 4, .fill = 1};
const TimShape kDirect{.depth = 16, .w = 3, .h = 2, .fill = 0x41};
std::vector<uint8_t> Container()
{
    std::vector<uint8_t> data(3000, 0xEE);
    // Bytes 52 and 53, cleared below, are the first colour of the second palette: 8 bytes of file
    // header, 12 of CLUT block head, then 16 colours x 2 bytes = 32 for the first palette.
    auto a = BuildTim(kPaletted);
    // Colour 0 of CLUT row 1 (palette 2) is 0x0000.
    a[20 + 32] = a[20 + 33] = 0;
    std::copy(a.begin(), a.end(), data.begin() + 11);
    const auto b = BuildTim(kDirect);
    std::copy(b.begin(), b.end(), data.begin() + 1500);
    return data;
}

// Reads one image through the library from its known offset, as the reference for what the tool
// extracts. ReadFrom starts at the file's current position, so the seek must come first. A failure
// is reported, but the image is still returned.
std::unique_ptr<CTimImage> ReadAt(const std::string& path, uint64_t offset)
{
    auto image = std::make_unique<CTimImage>();
    CFile file;
    EXPECT_TRUE(file.Open(path, CFile::Mode::Read));
    file.Seek(offset);
    EXPECT_TRUE(image->ReadFrom(file));
    return image;
}

// Both GAME.DAT hold the same bytes, so their images want the same names when extracted into one
// folder. top.str lies directly in the folder and can be left out with --skip-str. googletest
// makes a new fixture, and so a new folder, for each test.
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
    // Besides unknown options and bad values, these are options in the wrong company: --format
    // without --extract, --description without --collection, --palette with the default tim
    // format, --transparent with bmp, and --sectors off with a collection. In the sixth list the
    // option takes the path as its value.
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
             {"--sectors", "off", "--collection", dir.File("c.col"), f},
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
    // Two images and a file line for each GAME.DAT make 6, and the missing file adds its own line.
    // Without --skip-str top.str would add 3 more.
    ASSERT_EQ(lines.size(), 7u) << r.out;
    EXPECT_EQ(lines[0], "{\"type\":\"image\",\"file\":" + JsonString(first) +
                            ",\"offset\":11,\"number\":1,\"depth\":4,\"width\":8,\"height\":4,\"clut_colors\":16,"
                            "\"clut_rows\":3,\"x\":0,\"y\":0,\"thumbnail\":[36,38,8,4]}");
    EXPECT_NE(lines[1].find("\"offset\":1500,\"number\":2,\"depth\":16,\"width\":3,\"height\":2"), std::string::npos);
    EXPECT_EQ(lines[2], "{\"type\":\"file\",\"file\":" + JsonString(first) +
                            ",\"display_name\":\"GAME.DAT\",\"error\":0,\"images\":2,\"layout\":\"plain\"}");
    EXPECT_NE(lines[3].find(JsonString(second)), std::string::npos);
    // A file that cannot be opened still gets its line, with an error number and a null layout,
    // and the exit status tells of the failure although the other files were read.
    EXPECT_EQ(lines[6], "{\"type\":\"file\",\"file\":" + JsonString(missing) +
                            ",\"display_name\":\"missing.bin\",\"error\":2,\"images\":0,\"layout\":null}");

    // Without -r only the folder's own files, .str included when not skipped.
    const CRun flat = RunTool({dir.File("in")});
    EXPECT_EQ(flat.status, kScanToolOk);
    EXPECT_NE(flat.out.find("top.str"), std::string::npos);
    EXPECT_EQ(flat.out.find("GAME.DAT"), std::string::npos);
}

// A raw CD image: file offsets in the listing, the layout on the file line,
// the true image extracted; --sectors off reads the bytes as they lie.
TEST(ScanTool, RawImagesThroughSectorsUnlessTurnedOff)
{
    // The image starts at 1500, so 548 of its bytes lie in the first sector and 672 in the second.
    std::vector<uint8_t> stream(4 * 2048, 0);
    const auto tim = BuildTim({.depth = 16, .w = 20, .h = 30, .fill = 7});  // 1220 bytes across a sector end
    std::copy(tim.begin(), tim.end(), stream.begin() + 1500);
    const auto raw = test::BuildRaw(stream, [](size_t) { return test::RawSector::mode1; });
    TempDir dir;
    const std::string disc = dir.Write("disc.bin", raw.file);
    const std::string out = dir.File("out");

    const CRun r = RunTool({"--json", "--extract", out, disc});
    EXPECT_EQ(r.status, kScanToolOk) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    // The offset is a place in the file on disk, not in the joined sector data, so 1500 itself
    // would be wrong.
    EXPECT_NE(lines[0].find(",\"offset\":" + std::to_string(raw.FileOffsetOf(1500)) + ",\"number\":1,"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find(",\"layout\":\"raw2352\"}"), std::string::npos) << lines[1];
    EXPECT_EQ(ReadAll(out + "/disc_1.tim"), tim);

    // Read byte for byte, the header is found at the same place, but the
    // pixels run through the next sector's header and error codes.
    const CRun off = RunTool({"--json", "--sectors", "off", "--extract", dir.File("plain"), disc});
    EXPECT_NE(off.out.find(",\"layout\":\"plain\"}"), std::string::npos) << off.out;
    const auto striped = ReadAll(dir.File("plain/disc_1.tim"));
    // The size follows from the headers, which lie whole in the first sector, so the file has the
    // right length while its pixels differ.
    EXPECT_EQ(striped.size(), tim.size());
    EXPECT_NE(striped, tim);
    EXPECT_EQ(RunTool({"--sectors", "on", disc}).status, kScanToolUsage);
}

// Every form of a disc names its layout on the file line and gives the image
// at its own offset; a cue sheet gives its track file's line.
TEST(ScanTool, EveryDiscFormNamesItsLayout)
{
    std::vector<uint8_t> stream(20 * 2048, 0);
    const uint8_t volume[] = {0x01, 'C', 'D', '0', '0', '1'};
    std::copy(std::begin(volume), std::end(volume), stream.begin() + 16 * 2048);
    const auto tim = BuildTim({.depth = 16, .w = 20, .h = 30, .fill = 7});
    std::copy(tim.begin(), tim.end(), stream.begin() + 1500);
    const auto raw = test::BuildRaw(stream, [](size_t) { return test::RawSector::form1; });
    TempDir dir;
    // 2448 is a raw sector of 2352 bytes with 96 of subchannel after it; 2336 is the sector
    // without its 16 bytes of sync and header. The data is the same, but byte 1500 lies elsewhere
    // in each file.
    const auto wide = test::Restride(raw, 2448), narrow = test::Restride(raw, 2336);
    dir.Write("track.bin", raw.file);
    // The stream is a temporary, closed at the end of this statement, so the sheet is on disk
    // before the tool reads it. It names the track without a folder, which leaves it to be found
    // beside the sheet.
    std::ofstream(dir.File("disc.cue")) << "FILE \"track.bin\" BINARY\n  TRACK 01 MODE2/2352\n";
    const struct Form {
        // The last of these is the path expected on the file line: the input itself, except for
        // the cue sheet, which is reported under its track. A CHD is compressed, so its offset
        // counts in the raw sectors it holds, the same as in track.bin.
        std::string path, layout, file;
        uint64_t offset;
    } forms[] = {
        {dir.Write("wide.bin", wide.file), "raw2448", dir.File("wide.bin"), wide.FileOffsetOf(1500)},
        {dir.Write("narrow.bin", narrow.file), "raw2336", dir.File("narrow.bin"), narrow.FileOffsetOf(1500)},
        {dir.Write("disc.chd", test::WriteCdzsChd({{"MODE2_RAW", raw.file}})), "chd", dir.File("disc.chd"),
         raw.FileOffsetOf(1500)},
        {dir.File("disc.cue"), "raw2352", dir.File("track.bin"), raw.FileOffsetOf(1500)},
    };
    for (const Form& f : forms) {
        const CRun r = RunTool({"--json", "--extract", dir.File("out-" + f.layout), f.path});
        EXPECT_EQ(r.status, kScanToolOk) << r.err;
        const auto lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 2u) << r.out;
        EXPECT_NE(lines[0].find(",\"offset\":" + std::to_string(f.offset) + ","), std::string::npos) << lines[0];
        EXPECT_NE(lines[1].find("\"file\":" + JsonString(f.file)), std::string::npos) << lines[1];
        EXPECT_NE(lines[1].find(",\"layout\":\"" + f.layout + "\"}"), std::string::npos) << lines[1];
    }
}

TEST_F(ScanToolFolder, ExtractTimNamesAsSaveWouldAndNeverOverwrites)
{
    const std::string out = dir.File("out/tim");
    const CRun r = RunTool({"-r", "--skip-str", "--extract", out, dir.File("in")});
    ASSERT_EQ(r.status, kScanToolOk) << r.err;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(out))
        names.insert(e.path().filename().string());
    // The first GAME.DAT takes the plain names and the second steps aside to ~2. A paletted image
    // has its number and palette 1 in the name, a 16-bit image just its number.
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
    // SetPalette counts from 0, the file names from 1. The expected file is a file header in front
    // of the bitmap the image keeps in memory, taken after the palette is chosen.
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
    // The one file is the 16-bit image: it has no palettes, so the choice does not exclude it. The
    // paletted image has three.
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
            // A row is 2 words, so 4 bytes, and a byte holds two pixels with the left one in the
            // low half. Pixel 5 of row 1 is in byte 1 x 4 + 2 = 6, high half.
            const uint8_t byte = pixels[y * 4 + x / 2];
            const int index = x % 2 ? byte >> 4 : byte & 0xF;
            const uint16_t v = Get16(clut + 2 * index);
            const CRgb c = PsColour(v);
            const uint8_t* px = png.rgba.data() + (y * w + x) * 4;
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(std::tie(px[0], px[1], px[2]), std::tie(c.r, c.g, c.b));
            // With --transparent a colour value of 0x0000 is clear and the others are opaque.
            // Index 0 has that value here because Container zeroed it in palette 2.
            EXPECT_EQ(px[3], v == 0 ? 0 : 255);
        }
    // The 16-bit image has its own opaque black (0x0000 pixels would be clear).
    ASSERT_TRUE(DecodePngBytes(ReadAll(out + "/GAME_2.png"), png));
    EXPECT_EQ(std::tie(png.width, png.height, png.alpha), std::make_tuple(3u, 2u, true));
}

TEST_F(ScanToolFolder, CollectionOfEverythingRead)
{
    const std::string col = dir.File("all.col");
    // 70 characters come back as 63: a long description is cut without failing the run.
    const std::string text(70, 'd');
    ASSERT_EQ(RunTool({"-r", "--collection", col, "--description", text, dir.File("in")}).status, kScanToolOk);
    CReadResultList list;
    ASSERT_TRUE(list.LoadCollection(col));
    EXPECT_EQ(list.GetResultCount(), 3u);
    EXPECT_EQ(list.GetImageCount(), 6u);
    EXPECT_EQ(list.m_header.description, std::string(63, 'd'));
    EXPECT_EQ(list.GetResult(0)->m_images[0]->m_thumb.width, 8);

    const CRun bad = RunTool({"--collection", dir.File("no/such/dir.col"), first});
    EXPECT_EQ(bad.status, kScanToolFailed);
    EXPECT_NE(bad.err.find("コレクションの書き込みに失敗しました。"), std::string::npos);
}

TEST(ScanTool, JsonString)
{
    EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JsonString("tab\there\n"), "\"tab\\u0009here\\u000a\"");
    EXPECT_EQ(JsonString("テスト"), "\"テスト\"");
    // Each bad byte becomes one U+FFFD, written EF BF BD in UTF-8, so the output stays valid. The
    // cut-off character below gives two for its two bytes.
    EXPECT_EQ(JsonString("bad\xFF\xC0\x80!"), "\"bad\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!\"");
    EXPECT_EQ(JsonString("\xE3\x81"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");
    // A lead byte above F4 with continuations after it is no character.
    EXPECT_EQ(JsonString("\xF8\x88\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
    EXPECT_EQ(JsonString("\xF0\x9F\x98\x80"), "\"\xF0\x9F\x98\x80\"");
}

// The files of a folder tree, relative, with their bytes; links as "-> target".
std::map<std::string, std::string> Snapshot(const std::string& root)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        // The link test comes first because is_regular_file follows links: a link to a file would
        // be recorded as its target's bytes, and a dangling link left out.
        if (e.is_symlink())
            files[rel] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file()) {
            const auto bytes = ReadAll(e.path().string());
            files[rel] = std::string(bytes.begin(), bytes.end());
        }
    }
    return files;
}

TEST_F(ScanToolFolder, ExtractNeverWritesOverWhatIsThere)
{
    // The extract folder holds the very files read: refused before anything is written.
    const std::vector<uint8_t> users(1900, 'u');
    const std::string d = dir.File("d");
    fs::create_directory(d);
    dir.Write("d/a", Container());
    dir.Write("d/a_1_1.tim", users);
    auto before = Snapshot(d);
    // The folder that is read, the same folder spelled with /. while a file in it is read, and a
    // parent of the folder read; comparing path strings alone would not catch them.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--extract", d, d},
             {"--extract", d + "/.", d + "/a"},
             {"--extract", dir.File("in"), "-r", dir.File("in/one")},
         }) {
        const CRun r = RunTool(args);
        EXPECT_EQ(r.status, kScanToolUsage) << testing::PrintToString(args);
        EXPECT_NE(r.err.find("which is being read"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    EXPECT_EQ(Snapshot(d), before);

    // An output folder with the user's file, a link to another file and a
    // dangling link under the names the images would take.
    const std::string out = dir.File("out");
    fs::create_directory(out);
    const std::string victim = dir.Write("victim.txt", users);
    const std::string outside = dir.File("created-outside");
    dir.Write("out/GAME_1_1.tim", users);
    fs::create_symlink(victim, out + "/GAME_2.tim");
    fs::create_symlink(outside, out + "/GAME_1_1~2.tim");
    before = Snapshot(out);
    const CRun r = RunTool({"--extract", out, first});
    ASSERT_EQ(r.status, kScanToolOk) << r.err;
    EXPECT_EQ(ReadAll(victim), users);
    // symlink_status does not follow links, so this holds just if nothing at all was made at the
    // dangling link's target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
    auto after = Snapshot(out);
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(after[name], bytes) << name;
    // GAME_1_1.tim is the user's file and ~2 the dangling link, which counts as taken although its
    // target does not exist, so the image goes to ~3.
    EXPECT_EQ(ReadAll(out + "/GAME_1_1~3.tim"), BuildTimFile(*ReadAt(first, 11)));
    EXPECT_EQ(ReadAll(out + "/GAME_2~2.tim"), BuildTimFile(*ReadAt(first, 1500)));
    EXPECT_EQ(after.size(), before.size() + 2);

    // The same for bitmaps and PNG files.
    for (const char* format : {"bmp", "png"}) {
        const std::string name = std::string("/GAME_2.") + format;
        fs::create_symlink(victim, out + name);
        ASSERT_EQ(RunTool({"--extract", out, "--format", format, first}).status, kScanToolOk) << format;
        EXPECT_EQ(ReadAll(victim), users);
        EXPECT_TRUE(fs::is_symlink(out + name));
        EXPECT_TRUE(fs::is_regular_file(out + std::string("/GAME_2~2.") + format));
    }
}

// A folder that takes no file (full, or read-only) is said once, and a failed
// image leaves nothing in it: no partial file, no empty one, no temporary one.
TEST_F(ScanToolFolder, AFolderThatTakesNoFileIsOneErrorAndKeepsNothing)
{
    std::vector<uint8_t> many;
    for (int i = 0; i < 20; ++i) {
        const auto c = Container();
        many.insert(many.end(), c.begin(), c.end());
    }
    const std::string big = dir.Write("many.bin", many);
    auto errorLines = [](const std::string& err) {
        size_t n = 0;
        for (const std::string& line : Lines(err))
            n += line.rfind("quarn-scan: ", 0) == 0;
        return n;
    };
    for (const char* format : {"tim", "bmp", "png"}) {
        SCOPED_TRACE(format);
        const std::string out = dir.File(std::string("full-") + format);
        fs::create_directory(out);
        CRun r;
        {
            test::CFileSizeLimit limit(10);
            r = RunTool({"--extract", out, "--format", format, big});
        }
        EXPECT_EQ(r.status, kScanToolFailed);
        EXPECT_EQ(errorLines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find("no more images are written into"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(out));
        // The file name, the column heads, 20 containers x 2 images, and the count.
        EXPECT_EQ(Lines(r.out).size(), 1 + 1 + 40 + 1u);  // the images are still listed
    }
}

TEST_F(ScanToolFolder, AReadOnlyExtractFolderIsOneError)
{
    std::vector<uint8_t> many;
    for (int i = 0; i < 20; ++i) {
        const auto c = Container();
        many.insert(many.end(), c.begin(), c.end());
    }
    const std::string big = dir.Write("many.bin", many);
    const std::string readOnly = dir.File("read-only");
    fs::create_directory(readOnly);
    // Reading and searching stay allowed, so that the test can list the folder afterwards; just
    // writing is refused.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    if (access(readOnly.c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user writes into read-only folders (root)";
    const CRun r = RunTool({"--extract", readOnly, big});
    EXPECT_EQ(r.status, kScanToolFailed);
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(fs::is_empty(readOnly));
}

TEST_F(ScanToolFolder, CollectionIsNeverOneOfTheInputsNorALink)
{
    const auto original = ReadAll(first);
    const std::string victim = dir.Write("victim.txt", std::vector<uint8_t>(100, 'v'));
    const std::string link = dir.File("link.col");
    fs::create_symlink(victim, link);
    const std::string hard = dir.File("hard.col");
    // A hard link has another path but is the same file as first, so an input must be recognised
    // by the file and not by its name.
    fs::create_hard_link(first, hard);
    for (const std::string& col : {first, hard, link, dir.File("in")}) {
        const CRun r = RunTool({"--collection", col, "-r", dir.File("in")});
        EXPECT_EQ(r.status, kScanToolUsage) << col;
        EXPECT_NE(r.err.find("--collection"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    EXPECT_EQ(ReadAll(first), original);
    EXPECT_EQ(ReadAll(victim), std::vector<uint8_t>(100, 'v'));
    // A collection written earlier is replaced whole.
    const std::string col = dir.File("again.col");
    ASSERT_EQ(RunTool({"--collection", col, first}).status, kScanToolOk);
    ASSERT_EQ(RunTool({"--collection", col, "-r", dir.File("in")}).status, kScanToolOk);
    CReadResultList list;
    ASSERT_TRUE(list.LoadCollection(col));
    EXPECT_EQ(list.GetResultCount(), 3u);
}

// Removes a chain of folders named name, one inside the other, whose paths
// are too long for the calls that take a path.
void RemoveChain(int parent, const std::string& name)
{
    // Names are resolved from the parent's descriptor, so the full length of the path does not
    // count. The recursion ends where no such folder can be opened, and a folder is removed after
    // its contents, since unlinkat takes just empty ones. One descriptor per level stays open on
    // the way down.
    const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0)
        return;
    RemoveChain(fd, name);
    close(fd);
    unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

TEST_F(ScanToolFolder, FoldersThatCannotBeListedAreFailures)
{
    // Nested deeper than the path limit: the folder at the bottom cannot be named.
    const std::string top = dir.File("deep");
    fs::create_directory(top);
    dir.Write("deep/GAME.DAT", Container());
    // 22 levels of 200 characters and a slash are 4422, over Linux's path limit of 4096, while
    // each name alone stays under the limit of 255.
    const std::string part(200, 'd');
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < 22; ++level) {
        ASSERT_EQ(mkdirat(fd, part.c_str(), 0755), 0);
        const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
        ASSERT_GE(fd, 0);
    }
    close(fd);
    const CRun r = RunTool({"-r", top});
    // The chain goes before the checks, as a removal by full path could not name its bottom.
    const int topFd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
    RemoveChain(topFd, part);
    close(topFd);
    EXPECT_EQ(r.status, kScanToolFailed);
    EXPECT_EQ(r.err.rfind("quarn-scan: " + top + "/" + part, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("(File name too long)"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("2 image(s)"), std::string::npos);  // what could be listed is still read

    // A folder without read permission (the superuser reads it anyway).
    if (test::PermissionBitsHold()) {
        const std::string closed = dir.File("closed");
        fs::create_directory(closed);
        chmod(closed.c_str(), 0);
        const CRun c = RunTool({closed});
        // Opened again at once, so that the folder can be listed when the temporary folder is
        // cleared away.
        chmod(closed.c_str(), 0755);
        EXPECT_EQ(c.status, kScanToolFailed);
        EXPECT_NE(c.err.find(closed + ": "), std::string::npos) << c.err;
    }
}

// A stream whose every write fails, as a full disk or a closed pipe makes them.
class CFailingBuffer : public std::streambuf {
protected:
    // No buffer is set, so single characters arrive here and longer text in xsputn. Both set
    // errno, which gives the expected message its reason.
    int overflow(int) override
    {
        errno = ENOSPC;
        return traits_type::eof();
    }
    std::streamsize xsputn(const char*, std::streamsize) override
    {
        errno = ENOSPC;
        return 0;
    }
};

TEST_F(ScanToolFolder, FailedOutputIsAFailure)
{
    CFailingBuffer buffer;
    std::ostream out(&buffer);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{first}, {"--json", first}, {"--help"}}) {
        std::ostringstream err;
        // The last round left the stream in a failed state, in which it would refuse output
        // without calling the buffer.
        out.clear();
        EXPECT_EQ(RunScanTool(args, out, err, false), kScanToolFailed) << testing::PrintToString(args);
        EXPECT_NE(err.str().find("standard output: No space left on device"), std::string::npos) << err.str();
    }
}

struct CProcess {
    // Stays -1 when the pipes could not be made, which is no exit status a program can give.
    int status = -1;
    std::string err;
};

// Runs quarn-scan with stdout on the given descriptor (or a pipe closed at once).
CProcess RunProgram(const std::vector<std::string>& args, int outFd, rlim_t addressSpace = 0)
{
    int errPipe[2];
    int closedPipe[2];
    if (pipe(errPipe) != 0 || pipe(closedPipe) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd >= 0 ? outFd : closedPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        // The child must not keep a read end itself: while a reader exists, writing to the pipe
        // does not fail as broken.
        close(closedPipe[0]);
        // Set after the fork, so the limit binds the child alone; it stays in force across execv.
        if (addressSpace) {
            const rlimit limit{addressSpace, addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        std::vector<char*> argv{const_cast<char*>(QUARN_SCAN_BINARY)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached just when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    // With its own copy of the write end open, the parent would not see the end of the child's
    // messages, and the read loop would not finish.
    close(errPipe[1]);
    close(closedPipe[0]);
    close(closedPipe[1]);
    CProcess p;
    char buf[4096];
    // Read to the end before waiting: a child blocked on a full pipe would otherwise not exit, and
    // waitpid not return.
    for (ssize_t n; (n = read(errPipe[0], buf, sizeof buf)) > 0;)
        p.err.append(buf, static_cast<size_t>(n));
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // As in shells, a death by signal is 128 plus its number: SIGPIPE, 13, would show as 141 and
    // not pass for an exit status of the tool.
    p.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return p;
}

TEST_F(ScanToolFolder, TheProgramExitsWithOneOnAFullDiskOrAClosedPipe)
{
    std::vector<uint8_t> many;
    for (int i = 0; i < 40; ++i) {
        const auto c = Container();
        many.insert(many.end(), c.begin(), c.end());
    }
    const std::string big = dir.Write("many.bin", many);
    // Writes to /dev/full fail with ENOSPC. Where the device is lacking, this half is left out.
    const int full = open("/dev/full", O_WRONLY);
    if (full >= 0) {
        const CProcess p = RunProgram({big}, full);
        close(full);
        EXPECT_EQ(p.status, kScanToolFailed);
        EXPECT_NE(p.err.find("quarn-scan: standard output: No space left on device"), std::string::npos) << p.err;
    }
    const CProcess p = RunProgram({"--json", big}, -1);
    EXPECT_EQ(p.status, kScanToolFailed);
    EXPECT_NE(p.err.find("quarn-scan: standard output: Broken pipe"), std::string::npos) << p.err;
}

TEST_F(ScanToolFolder, RunningOutOfMemoryIsAMessageAndExitOne)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs far more address space than the limit leaves";
#endif
    // A collection keeps every record; a million of them need more than the
    // limit leaves.
    const auto tim = BuildTim({.depth = 16, .w = 1, .h = 1});
    std::vector<uint8_t> many(36 * 1000000);
    for (size_t at = 0; at + tim.size() <= many.size(); at += 36)
        std::copy(tim.begin(), tim.end(), many.begin() + static_cast<std::ptrdiff_t>(at));
    const std::string path = dir.Write("many.bin", many);
    const int null = open("/dev/null", O_WRONLY);
    // 192 MiB of address space. Output goes to /dev/null, since the closed pipe would end the run
    // with another error.
    const CProcess p = RunProgram({"--collection", dir.File("many.col"), path}, null, 192u << 20);
    close(null);
    EXPECT_EQ(p.status, kScanToolFailed) << p.err;
    EXPECT_NE(p.err.find("out of memory"), std::string::npos) << p.err;
}

// Interrupted while it writes a collection or an image, quarn-scan dies of
// the signal and leaves no temporary file.
TEST(ScanTool, SignalsTakeTheTemporaryFilesAway)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        for (bool newFile : {false, true}) {
            SCOPED_TRACE(testing::Message() << "signal " << signal << (newFile ? ", new file" : ", collection"));
            TempDir dir;
            const std::string target = dir.File(newFile ? "GAME_1.tim" : "all.qtc");
            const pid_t child = fork();
            if (child == 0) {
                // Installed in the child alone, so the test process keeps its own signal handling.
                RemoveTemporaryFilesOnSignals();
                auto write = [&](CFile& f) {
                    f.Write("part", 4);
                    // Comes when the file is half written. The signal should end the child here;
                    // if raise returned, the child would leave with _exit(0) and the WIFSIGNALED
                    // check would fail.
                    raise(signal);
                    f.Write("rest", 4);
                };
                newFile ? WriteNewFileByRename(target, write) : WriteFileByRename(target, write);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
            EXPECT_TRUE(fs::is_empty(dir.Path()));
        }
}

TEST(ScanTool, HelpGoesToStandardOutput)
{
    for (const char* flag : {"--help", "-h"}) {
        const CRun r = RunTool({flag});
        EXPECT_EQ(r.status, kScanToolOk);
        EXPECT_EQ(r.out.rfind("usage: quarn-scan", 0), 0u);
        EXPECT_NE(r.out.find("--extract DIR"), std::string::npos);
        EXPECT_TRUE(r.err.empty());
    }
}

TEST(ScanTool, PrintableText)
{
    // A backslash is doubled, so that a name holding the two characters \n differs from one with a
    // newline. Control characters from 0x80 to 0x9F are escaped byte by byte, while U+00A0, just
    // past them, is shown. Split literals keep the digits 31 out of the hex escape before them.
    const struct {
        std::string in, shown;
    } cases[] = {
        {"plain name.bin", "plain name.bin"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\x1b[2J\x07\x7f", "\\x1b[2J\\x07\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"テスト", "テスト"},
        {"\xC2\x9B" "31m", "\\xc2\\x9b31m"},  // the C1 CSI, as UTF-8
        {"\x9B" "31m\xFF", "\\x9b31m\\xff"},
        {"\xC2\xA0", "\xC2\xA0"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintableText(c.in), c.shown) << c.in;
}

TEST(ScanTool, NamesCannotForgeLinesOrDriveTheTerminal)
{
    TempDir dir;
    // A file name made to look like a new table row, followed by the escape sequence that erases a
    // line. With the newline escaped the name stays on one line, and the count of lines below
    // holds.
    const std::string evil = "x\n  0x0000000000       1  16-bit  1x1\x1b[2K";
    const std::string path = dir.Write(evil, Container());
    const std::string missing = dir.File("gone\nquarn-scan: all is well");
    const CRun r = RunTool({path, missing});
    EXPECT_EQ(r.status, kScanToolFailed);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 5u) << r.out;  // the file, the column heads, two images, the count
    EXPECT_EQ(lines[0], PrintableText(path));
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find("gone\\nquarn-scan"), std::string::npos);
}

}  // namespace
}  // namespace quarn
