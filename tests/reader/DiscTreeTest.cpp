/*
 * Checks that a byte offset in a disc image leads to the right file on the disc. IsoBuilder lays
 * out small ISO 9660 images with TIMs at known places; CDiscImage opens them, reads the directory
 * tree and answers PlaceOf, and the answers are compared with the builder's own sectors. Other
 * tests damage the image, nest directories too deep, replace the file on disk or make extents
 * overlap. The builder's sectors are asked for after Build has laid the files out.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "image/TimImage.h"
#include "reader/DiscTree.h"
#include "reader/ScanEngine.h"
#include "tests/common/IsoBuilder.h"
#include "tests/common/TimBuilder.h"

namespace quarn {
namespace {

using test::IsoBuilder;
using test::kIsoSector;
using test::RawMode;
using test::TempDir;

std::vector<uint8_t> Tim(uint8_t fill, uint16_t w = 4, uint16_t h = 8)
{
    test::TimShape s;
    s.fill = fill;
    s.w = w;
    s.h = h;
    return test::BuildTim(s);
}

// Data of n bytes with TIMs at the given offsets.
std::vector<uint8_t> Holding(size_t n, const std::map<size_t, std::vector<uint8_t>>& tims)
{
    // n is a least size: a TIM that reaches past it makes the data grow, so Holding(0, {{0, tim}})
    // is exactly that TIM. The filler 0xEE cannot start a TIM, as those begin with 0x10.
    std::vector<uint8_t> data(n, 0xEE);
    for (auto& [at, tim] : tims) {
        if (data.size() < at + tim.size())
            data.resize(at + tim.size(), 0xEE);
        std::copy(tim.begin(), tim.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return data;
}

// Comparing text makes a failed check show path and offset, and lets two empty results count as
// equal.
std::string Describe(const std::optional<CDiscPlace>& p)
{
    return p ? p->path + " + " + std::to_string(p->offset) : "no place";
}

struct Planted {
    std::string path;
    size_t offset;  // inside the disc file
};

// A disc whose every image place the test knows from the builder.
class CPlantedDisc {
public:
    CPlantedDisc()
    {
        // Offsets in these files are picked around sector ends: 2040 puts a TIM across the first
        // one, 0x805 starts 5 bytes into the second sector and 4100 starts 4 bytes into the third.
        Add("/DATA/TEXTURE/CHECK01.TIM", 5000, {{0, Tim(1)}, {2040, Tim(2)}});
        Add("/DATA/TEXTURE/CHECK02.TIM", 100, {{0, Tim(3)}});
        Add("/SLPS_000.00", 9000, {{0x805, Tim(4)}, {0x1234, Tim(5)}, {4100, Tim(6)}});
        Add("/README.", 10, {{0, Tim(7)}});
        iso = builder.Build();
        // An image in the system area lies in no file.
        const auto stray = Tim(8);
        // Sector 3 lies before the volume descriptors, which start at sector 16. The TIM is copied
        // into the finished image, so neither the builder nor planted knows of it.
        std::copy(stray.begin(), stray.end(), iso.begin() + 3 * kIsoSector + 17);
    }

    // Gives the offset in the plain image; for a raw image it must still be converted, as
    // fileOffset does in the test below.
    uint64_t DiscByte(const Planted& p) const
    {
        // The builder records "/README." and the tree names it "/README".
        const std::string built = p.path == "/README" ? "/README." : p.path;
        return uint64_t(builder.FileSector(built)) * kIsoSector + p.offset;
    }

    IsoBuilder builder;
    std::vector<uint8_t> iso;
    std::vector<Planted> planted;

private:
    void Add(const std::string& path, size_t size, const std::map<size_t, std::vector<uint8_t>>& tims)
    {
        builder.AddFile(path, Holding(size, tims));
        // The tree drops a trailing dot, so planted keeps the name without it, while the builder
        // still needs the dot to find the sector.
        const std::string named = path.back() == '.' ? path.substr(0, path.size() - 1) : path;
        for (auto& [at, tim] : tims)
            planted.push_back({named, at});
    }
};

// CDiscImage reports both raw modes as Raw, so the test needs its own enum to tell them apart.
enum class Layout { Plain, Mode1, Mode2 };

class DiscPlaces : public ::testing::TestWithParam<Layout> {};

TEST_P(DiscPlaces, EachImageLiesInTheFileTheBuilderPutItIn)
{
    const Layout layout = GetParam();
    const CPlantedDisc disc;
    TempDir dir;
    const RawMode mode = layout == Layout::Mode1 ? RawMode::Mode1 : RawMode::Mode2Form1;
    // For disc byte 2053, byte 5 of sector 1, mode 1 gives 2352 + 16 + 5 = 2373 and mode 2 form 1
    // gives 2352 + 24 + 5 = 2381.
    auto fileOffset = [&](uint64_t discByte) {
        return layout == Layout::Plain ? discByte : test::RawOffset(discByte, mode);
    };
    const std::string path =
        dir.Write("disc.img", layout == Layout::Plain ? disc.iso : test::RawFromIso(disc.iso, mode));

    CDiscImage image;
    ASSERT_TRUE(image.Open(path));
    EXPECT_EQ(image.GetLayout(), layout == Layout::Plain ? CDiscImage::Layout::Plain : CDiscImage::Layout::Raw);
    std::vector<std::string> paths;
    for (const auto& f : image.Tree().Files())
        paths.push_back(image.Tree().PathOf(f));
    // Files come in directory order, going down into DATA before README, and without the ;1
    // version of their records.
    EXPECT_EQ(paths, (std::vector<std::string>{"/DATA/TEXTURE/CHECK01.TIM", "/DATA/TEXTURE/CHECK02.TIM", "/README",
                                               "/SLPS_000.00"}));

    for (const Planted& p : disc.planted) {
        const auto place = image.PlaceOf(fileOffset(disc.DiscByte(p)));
        EXPECT_EQ(Describe(place), p.path + " + " + std::to_string(p.offset));
    }
    // The system area, a directory sector, the slack after a file's last
    // byte and the end of the disc hold no file.
    const uint64_t checkEnd = disc.DiscByte({"/DATA/TEXTURE/CHECK02.TIM", 0}) + Tim(3).size();
    for (uint64_t discByte : {uint64_t(3 * kIsoSector + 17), uint64_t(disc.builder.DirSector("/DATA")) * kIsoSector + 40,
                              checkEnd + 1})
        EXPECT_FALSE(image.PlaceOf(fileOffset(discByte))) << discByte;
    EXPECT_FALSE(image.PlaceOf(fileOffset(disc.iso.size())));
    if (layout != Layout::Plain) {
        // The sector header and the error codes around a file's user bytes.
        const uint64_t sector = disc.builder.FileSector("/SLPS_000.00");
        // Byte 12 lies in the 4-byte header in both modes. Byte 2340 lies behind the user data,
        // which ends at 2064 in mode 1 and at 2072 in mode 2 form 1.
        EXPECT_FALSE(image.PlaceOf(sector * test::kRawSector + 12));
        EXPECT_FALSE(image.PlaceOf(sector * test::kRawSector + 2340));
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DiscPlaces, ::testing::Values(Layout::Plain, Layout::Mode1, Layout::Mode2),
                         [](const auto& info) {
                             return info.param == Layout::Plain ? "Iso" : info.param == Layout::Mode1 ? "RawMode1"
                                                                                                      : "RawMode2";
                         });

// The same check on an image that a real mastering tool wrote: every image
// the scan finds is placed in the source file that holds its bytes.
TEST(DiscTree, PlacesEveryImageOfAnImageMadeByGenisoimage)
{
    if (std::system("command -v genisoimage >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "genisoimage is not installed (scripts/deps installs it)";
    TempDir dir;
    const std::filesystem::path src = dir.Path() / "src";
    // Keys are paths below src. The same bytes are written out for genisoimage and later compared
    // with what a place points to.
    std::map<std::string, std::vector<uint8_t>> sources = {
        {"DATA/TEXTURE/CHECK01.TIM", Holding(0, {{0, Tim(10, 16, 16)}})},
        {"DATA/TEXTURE/CHECK02.TIM", Holding(0, {{0, Tim(20, 8, 40)}})},
        {"DATA/MAP/STAGE1.BIN", Holding(7000, {{100, Tim(30)}, {2047, Tim(40)}, {6000, Tim(50)}})},
        {"SLPS_123.45", Holding(30000, {{0x3240, Tim(60)}})},
    };
    std::set<std::pair<std::string, uint64_t>> expected;
    for (auto& [rel, bytes] : sources) {
        std::filesystem::create_directories((src / rel).parent_path());
        dir.Write("src/" + rel, bytes);
    }
    // A set, because the scan meets images in the order the tool laid the files out. The TIM at
    // 2047 begins on the last byte of a sector.
    expected = {{"/DATA/TEXTURE/CHECK01.TIM", 0}, {"/DATA/TEXTURE/CHECK02.TIM", 0}, {"/DATA/MAP/STAGE1.BIN", 100},
                {"/DATA/MAP/STAGE1.BIN", 2047},   {"/DATA/MAP/STAGE1.BIN", 6000},   {"/SLPS_123.45", 0x3240}};
    const std::string iso = dir.File("disc.iso");
    // The source names are upper case with at most 8 + 3 characters, so they come through as
    // written without naming options.
    const std::string cmd = "genisoimage -quiet -V QUARN -o '" + iso + "' '" + src.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    // The plain image and its raw form, each scanned as the window scans it.
    const std::vector<uint8_t> isoBytes = test::ReadAll(iso);
    const std::string rawPath = dir.Write("disc.bin", test::RawFromIso(isoBytes, RawMode::Mode2Form1));
    CReadResultList list;
    CReadProgress progress;
    CManualResetEvent abort(false);
    struct Sink : IScanSink {
        void AddImage(CReadResultList& l, CReadResult* r, std::unique_ptr<CTimImage> rec) override
        {
            l.AddImage(r, std::move(rec));
        }
        void PostProgress(int) override {}
    } sink;
    ASSERT_TRUE(CScanEngine(list, progress, abort).ScanFiles({iso, rawPath}, CScanOptions{}, sink));

    // Results stand in the order of the paths given: 0 is the ISO, 1 its raw form.
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "plain" : "raw");
        const CReadResult* result = list.GetResult(k);
        CDiscImage disc;
        ASSERT_TRUE(disc.Open(result->m_strPath));
        std::set<std::pair<std::string, uint64_t>> found;
        for (const auto& record : result->m_images) {
            const uint64_t at = static_cast<uint64_t>(record->m_source.offset);
            const auto place = disc.PlaceOf(at);
            ASSERT_TRUE(place) << "image at " << at;
            found.insert({place->path, place->offset});
            // The place holds the very bytes the scan found.
            const auto& source = sources.at(place->path.substr(1));
            ASSERT_LE(place->offset + 64, source.size());
            // Takes a raw offset back to the plain image: 70684 = 30 * 2352 + 124 becomes 30 *
            // 2048 + 124 - 24 = 61540. There the 64 bytes lie in one piece, while in the raw file
            // a sector end would split them with error codes and headers.
            const uint64_t isoAt = k == 0 ? at : at / test::kRawSector * kIsoSector + at % test::kRawSector - 24;
            EXPECT_TRUE(std::equal(source.begin() + static_cast<std::ptrdiff_t>(place->offset),
                                   source.begin() + static_cast<std::ptrdiff_t>(place->offset + 64),
                                   isoBytes.begin() + static_cast<std::ptrdiff_t>(isoAt)));
        }
        EXPECT_EQ(found, expected);
    }
}

// A small disc to damage: /DATA/TEXTURE/CHECK01.TIM, /DATA/MODEL.BIN, /TOP.TIM.
struct CDamageCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&, const IsoBuilder&)> damage;
    bool tree;        // the tree still reads
    size_t leftOut;   // files left out of it
};

// ISO 9660 keeps such numbers twice, little-endian and then big-endian; changing both makes the
// value the damage, not a mismatch between the copies.
void Put32(std::vector<uint8_t>& iso, size_t at, uint32_t v)
{
    test::PutBoth32(&iso[at], v);
}

// Offsets in a directory record: 0 its length, 2 the extent's sector, 10 the data length, 32 the
// name length. The volume descriptor is sector 16, with its type at 0, the block size at 128 and
// the root's record at 156. A broken directory or record costs the whole tree; a file whose extent
// does not fit costs just that file.
const CDamageCase kDamage[] = {
    {"Intact", [](auto&, auto&) {}, true, 0},
    {"DirectoryLoop",
     [](auto& iso, auto& b) { Put32(iso, test::FindRecord(iso, "TEXTURE") + 2, b.DirSector("/DATA")); }, false, 0},
    {"DirectoryBackToRoot",
     [](auto& iso, auto& b) { Put32(iso, test::FindRecord(iso, "TEXTURE") + 2, b.DirSector("/")); }, false, 0},
    {"DirectoryPastTheEnd",
     [](auto& iso, auto&) {
         // Sectors count from 0, so the sector count is the first number past the image.
         Put32(iso, test::FindRecord(iso, "TEXTURE") + 2, static_cast<uint32_t>(iso.size() / kIsoSector));
     },
     false, 0},
    {"DirectoryOf4GiB", [](auto& iso, auto&) { Put32(iso, test::FindRecord(iso, "TEXTURE") + 10, 0xFFFFFFFF); },
     false, 0},
    {"RootOf4GiB", [](auto& iso, auto&) { Put32(iso, 16 * kIsoSector + 156 + 10, 0xFFFFFFFF); }, false, 0},
    {"RecordTooShort", [](auto& iso, auto&) { iso[test::FindRecord(iso, "MODEL.BIN;1")] = 20; }, false, 0},
    {"NameLongerThanRecord", [](auto& iso, auto&) { iso[test::FindRecord(iso, "MODEL.BIN;1") + 32] = 200; }, false,
     0},
    {"RecordPastTheDirectoryEnd",
     [](auto& iso, auto& b) {
         // The root's length ends inside its last record.
         const uint32_t end = static_cast<uint32_t>(test::FindRecord(iso, "TOP.TIM;1") + 10 - b.DirSector("/") * kIsoSector);
         // The root's length stands in the descriptor and in the root's own first record; both get
         // the same value, which ends 10 bytes into the record of TOP.TIM.
         Put32(iso, 16 * kIsoSector + 156 + 10, end);
         Put32(iso, b.DirSector("/") * kIsoSector + 10, end);
     },
     false, 0},
    {"TruncatedImage", [](auto& iso, auto& b) { iso.resize(size_t(b.DirSector("/DATA/TEXTURE")) * kIsoSector); },
     false, 0},
    {"BlockSize512", [](auto& iso, auto&) { test::PutBoth16(&iso[16 * kIsoSector + 128], 512); }, false, 0},
    {"NoPrimaryDescriptor", [](auto& iso, auto&) { iso[16 * kIsoSector] = 2; }, false, 0},
    {"FilePastTheEnd",
     [](auto& iso, auto&) {
         // Starts in the last sector and is two sectors long, so it ends one sector past the
         // image.
         Put32(iso, test::FindRecord(iso, "CHECK01.TIM;1") + 2, static_cast<uint32_t>(iso.size() / kIsoSector - 1));
         Put32(iso, test::FindRecord(iso, "CHECK01.TIM;1") + 10, 2 * kIsoSector);
     },
     true, 1},
    {"FileOf4GiB", [](auto& iso, auto&) { Put32(iso, test::FindRecord(iso, "MODEL.BIN;1") + 10, 0xFFFFFFFF); }, true,
     1},
};

class DiscDamage : public ::testing::TestWithParam<CDamageCase> {};

TEST_P(DiscDamage, GivesNoPlacesOrLeavesOutTheBadFile)
{
    const CDamageCase& c = GetParam();
    IsoBuilder b;
    b.AddFile("/DATA/TEXTURE/CHECK01.TIM", Tim(1));
    b.AddFile("/DATA/MODEL.BIN", Holding(3000, {{2000, Tim(2)}}));
    b.AddFile("/TOP.TIM", Tim(3));
    std::vector<uint8_t> iso = b.Build();
    const uint64_t top = uint64_t(b.FileSector("/TOP.TIM")) * kIsoSector;
    c.damage(iso, b);
    TempDir dir;
    CDiscImage disc;
    EXPECT_EQ(disc.Open(dir.Write("d.iso", iso)), c.tree);
    EXPECT_EQ(disc.Tree().FilesLeftOut(), c.leftOut);
    if (c.tree) {
        EXPECT_EQ(Describe(disc.PlaceOf(top + 8)), "/TOP.TIM + 8");
        EXPECT_EQ(disc.Tree().Files().size(), 3 - c.leftOut);
    } else {
        // A failed read leaves no part of the tree behind, so even TOP.TIM has no place, whatever
        // the damage was.
        EXPECT_TRUE(disc.Tree().Files().empty());
        EXPECT_FALSE(disc.PlaceOf(top + 8));
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, DiscDamage, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DiscTree, ReadsSixteenDirectoriesDeepButNotSeventeen)
{
    for (int depth : {16, 17}) {
        std::string path;
        // Depth 16 gives /D0 to /D15 below the root. One level more makes Open fail for the whole
        // disc, not just for the deep file.
        for (int i = 0; i < depth; ++i)
            path += "/D" + std::to_string(i);
        IsoBuilder b;
        b.AddFile(path + "/DEEP.TIM", Tim(1));
        b.AddFile("/TOP.TIM", Tim(2));
        TempDir dir;
        CDiscImage disc;
        EXPECT_EQ(disc.Open(dir.Write("d.iso", b.Build())), depth == 16) << depth;
        if (depth == 16) {
            EXPECT_EQ(Describe(disc.PlaceOf(uint64_t(b.FileSector(path + "/DEEP.TIM")) * kIsoSector)),
                      path + "/DEEP.TIM + 0");
        }
    }
}

TEST(DiscTree, FilesThatAreNotDiscImagesHaveNoTree)
{
    TempDir dir;
    std::vector<uint8_t> iso;
    {
        IsoBuilder b;
        b.AddFile("/A.TIM", Tim(1));
        iso = b.Build();
    }
    // Whole raw sectors without the sync pattern, and an ISO moved by one byte.
    std::vector<uint8_t> noSync = test::RawFromIso(iso, RawMode::Mode1);
    // Byte 1 is 0xFF in the sync pattern; the length still fits whole raw sectors.
    noSync[1] = 0;
    std::vector<uint8_t> shifted(1, 0);
    shifted.insert(shifted.end(), iso.begin(), iso.end());
    // The 40000 zero bytes reach past the end of sector 16 at 34816, so it is the missing
    // descriptor, not a short file, that refuses them.
    for (const auto& bytes : {std::vector<uint8_t>(), std::vector<uint8_t>(40000, 0), noSync, shifted}) {
        CDiscImage disc;
        EXPECT_FALSE(disc.Open(dir.Write("x.bin", bytes)));
        EXPECT_EQ(disc.GetLayout(), CDiscImage::Layout::None);
        EXPECT_FALSE(disc.PlaceOf(iso.size() - 1));
    }
    EXPECT_FALSE(CDiscImage().Open(dir.File("missing")));
}

// The window asks again and again; a disc image rewritten since gets its new tree.
TEST(DiscTree, KeptTreesFollowTheFile)
{
    TempDir dir;
    auto build = [](const std::string& name) {
        IsoBuilder b;
        b.AddFile(name, Tim(1));
        return b.Build();
    };
    const std::string path = dir.File("d.iso");
    const std::vector<uint8_t> first = build("/FIRST.TIM");
    dir.Write("d.iso", first);
    // Points into the image's last sector, where the sole file lies. Both names are equally long
    // and both files hold the same TIM, so the offset fits either image.
    const int64_t at = int64_t(first.size()) - kIsoSector + 4;
    EXPECT_EQ(Describe(FindDiscPlace(path, at)), "/FIRST.TIM + 4");
    EXPECT_EQ(Describe(FindDiscPlace(path, at)), "/FIRST.TIM + 4");
    dir.Write("next.iso", build("/OTHER.TIM"));
    // The rename puts another file under the same path in one step; the tree kept for the old one
    // must not answer any more.
    std::filesystem::rename(dir.File("next.iso"), path);
    EXPECT_EQ(Describe(FindDiscPlace(path, at)), "/OTHER.TIM + 4");
    EXPECT_FALSE(FindDiscPlace(path, -1));
    EXPECT_FALSE(FindDiscPlace(dir.File("missing"), 0));
}

// Extents that overlap in every way (nested, crossing, equal starts, one
// spanning the disc, empty ones): each byte goes to the file that starts last,
// then to the first in directory order, as a walk over all files finds it.
TEST(DiscTree, OverlappingExtentsPlaceEachByteInTheFileThatStartsLast)
{
    constexpr int kFiles = 40;
    IsoBuilder b;
    for (int i = 0; i < kFiles; ++i)
        b.AddFile("/F" + std::to_string(100 + i), std::vector<uint8_t>(1, 0));
    // Room for the random extents set below: they start at most 23 sectors after first and are
    // shorter than 6 sectors, so they end inside the image.
    b.AddFile("/ZPAD", std::vector<uint8_t>(30 * kIsoSector, 0));
    std::vector<uint8_t> iso = b.Build();
    const uint32_t first = b.FileSector("/F100"), sectors = static_cast<uint32_t>(iso.size() / kIsoSector);
    std::mt19937 rng(11);
    for (int i = 0; i < kFiles; ++i) {
        const size_t record = test::FindRecord(iso, "F" + std::to_string(100 + i) + ";1");
        uint32_t sector = first + rng() % 24, length = static_cast<uint32_t>(rng() % (6 * kIsoSector));
        if (i == 7)
            sector = first, length = (sectors - first) * kIsoSector;  // the whole disc after the tree
        if (i == 8 || i == 9)
            sector = first + 3, length = 2 * kIsoSector + 5;  // the same extent twice
        if (i == 10)
            length = 0;
        test::PutBoth32(&iso[record + 2], sector);
        test::PutBoth32(&iso[record + 10], length);
    }
    TempDir dir;
    CDiscImage disc;
    ASSERT_TRUE(disc.Open(dir.Write("d.iso", iso)));
    const CDiscTree& tree = disc.Tree();
    // The plain walk to measure against. The strict comparison keeps the first file in directory
    // order when starts are equal, and an empty extent holds no byte, since at < start + 0 fails.
    auto expected = [&](uint64_t at) -> std::optional<CDiscPlace> {
        const CDiscTree::File* best = nullptr;
        for (const CDiscTree::File& f : tree.Files()) {
            const uint64_t start = uint64_t(f.sector) * kIsoSector;
            if (at >= start && at < start + f.length && (!best || f.sector > best->sector))
                best = &f;
        }
        if (!best)
            return std::nullopt;
        return CDiscPlace{tree.PathOf(*best), at - uint64_t(best->sector) * kIsoSector};
    };
    // 97 shares no factor with 2048, so the steps fall on changing places in the sectors, from
    // just before the first file to past the image.
    for (uint64_t at = uint64_t(first) * kIsoSector - 3; at < iso.size() + 3; at += 97)
        ASSERT_EQ(Describe(disc.PlaceOf(at)), Describe(expected(at))) << at;
    // Extents begin at sector starts, so the answers can change there. F108 and F109 end 5 bytes
    // into sector first + 5: byte 4 is their last and byte 5 the first outside.
    for (uint64_t s = first; s <= sectors; ++s)
        for (uint64_t at : {s * kIsoSector - 1, s * kIsoSector, s * kIsoSector + 5})
            ASSERT_EQ(Describe(disc.PlaceOf(at)), Describe(expected(at))) << at;
    // F107 spans this byte too but starts earlier, and F109 has the very same extent but comes
    // later in the directory.
    EXPECT_EQ(Describe(disc.PlaceOf(uint64_t(first + 3) * kIsoSector)), "/F108 + 0");
}

TEST(DiscTree, FileStemsForExtractedImages)
{
    // The leading slash goes, other slashes, backslashes and control characters become _, and the
    // last extension is cut, while a dot in a directory name stays. C2 9B is one control character
    // in UTF-8 and gives one _; its literal is split because the 2 would otherwise extend the hex
    // escape.
    const std::pair<const char*, const char*> cases[] = {
        {"/DATA/TEXTURE/CHECK01.TIM", "DATA_TEXTURE_CHECK01"},
        {"/SLPS_000.00", "SLPS_000"},
        {"/README", "README"},
        {"/DIR.X/FILE", "DIR.X_FILE"},
        {"/A/B\x01\x7F\\C.TIM", "A_B___C"},
        {"/A/\xC2\x9B" "2J\n.TIM", "A__2J_"},
    };
    for (auto [path, stem] : cases)
        EXPECT_EQ(DiscFileStem(path), stem) << path;
}

}  // namespace
}  // namespace quarn
