// quarn-scan on disc images: the place of each image in the disc's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "tools/ScanTool.h"
#include "tests/tools/ScanRun.h"
#include "tests/common/IsoBuilder.h"
#include "tests/common/TimBuilder.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using test::IsoBuilder;
using test::kIsoSector;
using test::RawMode;
using test::CRun;
using test::RunTool;
using test::TempDir;


// At depth 4 the image has two palettes of 16 colours; at another depth it has none, so its file
// name carries no palette number. A 4-bit image here takes 8 + (12 + 64) + (12 + 32) = 128 bytes.
std::vector<uint8_t> Tim(uint8_t fill, int depth = 4)
{
    test::TimShape s;
    s.depth = depth;
    s.clutColors = depth == 4 ? 16 : 0;
    s.clutRows = depth == 4 ? 2 : 0;
    s.fill = fill;
    s.w = 4;
    s.h = 4;
    return test::BuildTim(s);
}

// Writes bytes over data at the given offset. When they reach past the end, the vector grows just
// far enough, with 0xEE in a gap before them.
void Put(std::vector<uint8_t>& data, size_t at, const std::vector<uint8_t>& bytes)
{
    if (data.size() < at + bytes.size())
        data.resize(at + bytes.size(), 0xEE);
    std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
}

// Three disc files holding four images (one whose header a raw sector
// boundary splits), and a fifth image in the system area.
std::vector<uint8_t> Disc(IsoBuilder& b)
{
    std::vector<uint8_t> check(100, 0xEE), exe(6000, 0xEE);
    Put(check, 0, Tim(1));
    Put(exe, 0x10, Tim(2, 16));
    // 0x7FC is 2044, so four bytes of the header end the first sector and the rest begins the
    // second. The image ends at 2044 + 128 = 2172, before the next one at 2304.
    Put(exe, 0x7FC, Tim(5));
    Put(exe, 0x900, Tim(3));
    b.AddFile("/DATA/TEXTURE/CHECK01.TIM", check);
    b.AddFile("/SLPS_000.00", exe);
    b.AddFile("/DATA/EMPTY.BIN", {});
    std::vector<uint8_t> iso = b.Build();
    // ISO 9660 leaves the first 16 sectors to the system area, so sector 5 belongs to no file and
    // its image has no disc path.
    Put(iso, 5 * kIsoSector, Tim(4, 16));
    return iso;
}

// Offset → (disc_path, disc_offset) from the JSON lines; "" when a line has none.
std::map<uint64_t, std::string> Places(const std::string& out)
{
    std::map<uint64_t, std::string> places;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"type\":\"image\"") == std::string::npos)
            continue;
        // The quote before the word keeps the search from matching inside "disc_offset". 9, and
        // below 13 and 14, are the lengths of the search texts; stoull stops at the first
        // character that is no digit.
        const size_t o = line.find("\"offset\":") + 9;
        const uint64_t offset = std::stoull(line.substr(o));
        const size_t p = line.find("\"disc_path\":\"");
        std::string place;
        if (p != std::string::npos) {
            const size_t end = line.find('"', p + 13);
            const size_t d = line.find("\"disc_offset\":", end);
            place = line.substr(p + 13, end - p - 13) + " + " + std::to_string(std::stoull(line.substr(d + 14)));
        }
        places[offset] = place;
    }
    return places;
}

TEST(DiscScanTool, JsonAndTableGiveEachImageItsDiscPlace)
{
    // A plain and a raw image of one disc must give the same paths and offsets within the files;
    // just the keys, offsets in the scanned file, move with the sector headers.
    for (bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw" : "plain");
        IsoBuilder b;
        const std::vector<uint8_t> iso = Disc(b);
        TempDir dir;
        const std::string path = dir.Write("disc.img", raw ? test::RawFromIso(iso, RawMode::Mode2Form1) : iso);
        auto at = [&](uint64_t discByte) { return raw ? test::RawOffset(discByte, RawMode::Mode2Form1) : discByte; };
        const uint64_t exe = uint64_t(b.FileSector("/SLPS_000.00")) * kIsoSector;
        const uint64_t check = uint64_t(b.FileSector("/DATA/TEXTURE/CHECK01.TIM")) * kIsoSector;

        const CRun json = RunTool({"--json", path});
        EXPECT_EQ(json.status, 0) << json.err;
        // Comparing whole maps also catches an image too many or one lost. The numbers after the
        // plus are decimal: 0x900 is 2304.
        const std::map<uint64_t, std::string> expected = {
            {at(5 * kIsoSector), ""},
            {at(check), "/DATA/TEXTURE/CHECK01.TIM + 0"},
            {at(exe + 0x10), "/SLPS_000.00 + 16"},
            {at(exe + 0x7FC), "/SLPS_000.00 + 2044"},
            {at(exe + 0x900), "/SLPS_000.00 + 2304"},
        };
        EXPECT_EQ(Places(json.out), expected);

        const CRun table = RunTool({path});
        EXPECT_NE(table.out.find("offset        disc file"), std::string::npos) << table.out;
        char line[128];
        // The table writes both offsets in hexadecimal, the first padded to ten digits, where the
        // JSON lines have decimal numbers.
        std::snprintf(line, sizeof line, "  0x%010llx  /SLPS_000.00 + 0x900 ", static_cast<unsigned long long>(at(exe + 0x900)));
        EXPECT_NE(table.out.find(line), std::string::npos) << table.out;
        std::snprintf(line, sizeof line, "  0x%010llx  -  ", static_cast<unsigned long long>(at(5 * kIsoSector)));
        EXPECT_NE(table.out.find(line), std::string::npos) << table.out;
    }
}

TEST(DiscScanTool, FilesThatAreNotDiscsAndDamagedTreesAreScannedAsBefore)
{
    IsoBuilder b;
    std::vector<uint8_t> iso = Disc(b);
    TempDir dir;
    std::vector<uint8_t> plain(3000, 0xEE);
    Put(plain, 7, Tim(9));
    const std::string other = dir.Write("GAME.DAT", plain);
    // The directory /DATA claims to run past the end of the disc.
    test::PutBoth32(&iso[test::FindRecord(iso, "DATA") + 10], 0xFFFFF000);
    const std::string damaged = dir.Write("damaged.iso", iso);

    const CRun json = RunTool({"--json", other, damaged});
    EXPECT_EQ(json.status, 0) << json.err;
    // One bad directory costs the whole disc its places: /SLPS_000.00 lies outside /DATA, yet its
    // images have no disc_path either.
    EXPECT_EQ(json.out.find("disc_"), std::string::npos) << json.out;
    // Finding the images does not depend on the file tree, so all five are counted and the error
    // stays 0.
    EXPECT_NE(json.out.find("\"file\":" + JsonString(damaged) + ",\"display_name\":\"damaged.iso\",\"error\":0,\"images\":5"),
              std::string::npos) << json.out;
    const CRun table = RunTool({other});
    EXPECT_NE(table.out.find("  offset        number  depth"), std::string::npos) << table.out;
}

TEST(DiscScanTool, ExtractNamesAfterTheDiscFile)
{
    IsoBuilder b;
    TempDir dir;
    const std::string path = dir.Write("disc.iso", Disc(b));

    // Extracts the disc into the folder given for this call and returns the file names found
    // there, without regard to order.
    auto names = [&](const std::vector<std::string>& extra, const std::string& out) {
        std::vector<std::string> args = {"--extract", dir.File(out)};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(path);
        const CRun run = RunTool(args);
        EXPECT_EQ(run.status, 0) << run.err;
        std::set<std::string> files;
        for (const auto& e : fs::directory_iterator(dir.File(out)))
            files.insert(e.path().filename().string());
        return files;
    };
    // An image outside every disc file keeps the usual name; a TIM of
    // several palettes is named after its first, as Save names it.
    EXPECT_EQ(names({"--names", "disc"}, "tim"),
              (std::set<std::string>{"disc_1.tim", "DATA_TEXTURE_CHECK01_1_1.tim", "SLPS_000_1.tim", "SLPS_000_2_1.tim",
                                     "SLPS_000_3_1.tim"}));
    // Three images with two palettes give six files and the two 16-bit images one each, eight in
    // all. The number after a disc file's name counts within that file: the images at 0x10, 0x7FC
    // and 0x900 are 1, 2 and 3 of SLPS_000.
    EXPECT_EQ(names({"--names", "disc", "--format", "bmp", "--palette", "all"}, "bmp"),
              (std::set<std::string>{"disc_1.bmp", "DATA_TEXTURE_CHECK01_1_1.bmp", "DATA_TEXTURE_CHECK01_1_2.bmp",
                                     "SLPS_000_1.bmp", "SLPS_000_2_1.bmp", "SLPS_000_2_2.bmp", "SLPS_000_3_1.bmp",
                                     "SLPS_000_3_2.bmp"}));
    // The usual names count through the whole scanned file by offset, so the system area's image
    // is 1 and CHECK01 is 2.
    EXPECT_EQ(names({}, "default"),
              (std::set<std::string>{"disc_1.tim", "disc_2_1.tim", "disc_3.tim", "disc_4_1.tim", "disc_5_1.tim"}));

    EXPECT_EQ(RunTool({"--names", "disc", path}).status, kScanToolUsage);
    EXPECT_EQ(RunTool({"--extract", dir.File("x"), "--names", "dvd", path}).status, kScanToolUsage);
}

// tim-raw copies each image as the disc holds it, positions and all, also
// where a raw sector's header splits it; tim writes the positions as 0.
TEST(DiscScanTool, TimRawKeepsEachImageAsFound)
{
    // Unlike Tim, sets a frame-buffer position, which tim-raw must keep. The three palette rows
    // show that tim-raw copies the whole CLUT, though the name ends in palette 1.
    auto placed = [](int depth, uint16_t x, uint16_t y, uint8_t fill) {
        test::TimShape s;
        s.depth = depth;
        s.clutColors = depth == 4 ? 16 : 0;
        s.clutRows = depth == 4 ? 3 : 0;
        s.x = x;
        s.y = y;
        s.w = 8;
        s.h = 6;
        s.fill = fill;
        return test::BuildTim(s);
    };
    const std::vector<uint8_t> first = placed(4, 640, 256, 1), second = placed(16, 320, 17, 2);
    std::vector<uint8_t> exe(6000, 0xEE);
    Put(exe, 0x10, first);
    // 0x7E0 is 2016, so 32 of the 116 bytes lie in the first sector: 20 of headers and 12 of
    // pixels.
    Put(exe, 0x7E0, second);  // runs on past the end of the file's first sector
    IsoBuilder b;
    b.AddFile("/SLPS_000.00", exe);
    TempDir dir;
    const std::string path = dir.Write("disc.bin", test::RawFromIso(b.Build(), RawMode::Mode2Form1));

    ASSERT_EQ(RunTool({"--extract", dir.File("raw"), "--format", "tim-raw", "--names", "disc", path}).status, 0);
    EXPECT_EQ(test::ReadAll(dir.File("raw/SLPS_000_1_1.tim")), first);
    EXPECT_EQ(test::ReadAll(dir.File("raw/SLPS_000_2.tim")), second);
    ASSERT_EQ(RunTool({"--extract", dir.File("tim"), path}).status, 0);
    const std::vector<uint8_t> written = test::ReadAll(dir.File("tim/disc_2.tim"));
    ASSERT_EQ(written.size(), second.size());
    EXPECT_NE(written, second);
    // tim-raw copies the image whole, so choosing a palette for it is a usage error.
    EXPECT_EQ(RunTool({"--extract", dir.File("x"), "--format", "tim-raw", "--palette", "2", path}).status,
              kScanToolUsage);
}

}  // namespace
}  // namespace quarn
