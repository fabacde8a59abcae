#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>

#include "reader/ByteSource.h"
#include "reader/ChdCodec.h"
#include "reader/ChdFile.h"
#include "reader/DiscTree.h"
#include "reader/ReRead.h"
#include "reader/ScanEngine.h"
#include "tests/common/ChdMaker.h"
#include "tests/common/IsoBuilder.h"
#include "tests/common/KeepingSink.h"
#include "tests/common/RawDisc.h"
#include "tests/common/TimBuilder.h"

namespace quarn {
namespace {

using test::BuildTim;
using test::TempDir;

struct CFound {
    int64_t offset;
    int width, height, depth, clutRows;
    bool operator==(const CFound&) const = default;
};

std::vector<CFound> ScanOne(const std::string& path, int32_t* error = nullptr)
{
    CReadResultList list;
    CReadProgress progress;
    CManualResetEvent abort{false};
    test::CKeepingSink sink;
    CScanEngine(list, progress, abort).ScanFiles({path}, CScanOptions{}, sink);
    std::vector<CFound> found;
    const CReadResult& r = *list.GetResult(0);
    if (error)
        *error = r.m_nErrorCode;
    for (const auto& image : r.m_images)
        found.push_back({image->m_source.offset, image->m_layout.width, image->m_layout.height, image->m_layout.depth,
                         image->m_layout.clutRows});
    return found;
}

// A mode 2 data track with images across sector and hunk ends, its form 1
// sectors carrying true parity (so that chdman leaves it out and the reader
// must make it again), and noise for an audio track.
struct CDisc {
    test::RawImage data;
    std::vector<uint8_t> audio;
};

const CDisc& Disc()
{
    static const CDisc disc = [] {
        CDisc d;
        std::mt19937 rng(21);
        std::vector<uint8_t> stream(600000);
        for (auto& b : stream)
            b = static_cast<uint8_t>(rng() % 9 == 0 ? 0x10 : rng());
        auto place = [&](size_t at, const std::vector<uint8_t>& tim) {
            std::copy(tim.begin(), tim.end(), stream.begin() + static_cast<std::ptrdiff_t>(at));
        };
        place(100, BuildTim({.depth = 16, .w = 40, .h = 30}));
        place(8 * 2048 - 6, BuildTim({.depth = 4, .clutColors = 16, .w = 8, .h = 8}));  // across a hunk
        place(200001, BuildTim({.depth = 8, .clutColors = 256, .w = 64, .h = 64}));
        place(500000, BuildTim({.depth = 24, .w = 100, .h = 20}));
        d.data = test::BuildRaw(stream, [](size_t s) { return s % 11 == 5 ? test::RawSector::form2 : test::RawSector::form1; });
        for (size_t s = 0; s < d.data.file.size() / 2352; ++s) {
            uint8_t* sector = d.data.file.data() + s * 2352;
            if ((sector[18] & 0x20) == 0)
                chd::RestoreSector(sector);
        }
        d.audio.resize(2352 * 203);
        for (auto& b : d.audio)
            b = static_cast<uint8_t>(rng());
        return d;
    }();
    return disc;
}

std::vector<uint8_t> WholeStream(const CByteSource& source)
{
    std::vector<uint8_t> all(static_cast<size_t>(source.Length()));
    EXPECT_EQ(source.ReadStream(0, all.data(), all.size()), all.size());
    return all;
}

// Every codec, each CHD made from the same cue sheet (a data track and an
// audio track with a pregap in its file): the decoded disc equals what
// chdman extracts, byte for byte, and a scan of the CHD gives the scan of
// that .bin, each image reading again from the CHD.
TEST(Chd, EveryCodecDecodesToTheExtractedDisc)
{
    const CDisc& disc = Disc();
    TempDir dir;
    dir.Write("data.bin", disc.data.file);
    dir.Write("audio.bin", disc.audio);
    {
        std::ofstream cue(dir.File("disc.cue"));
        cue << "FILE \"data.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
               "FILE \"audio.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n";
    }
    std::vector<uint8_t> joined = disc.data.file;
    joined.insert(joined.end(), disc.audio.begin(), disc.audio.end());
    const auto expected = ScanOne(dir.Write("joined.bin", joined));
    ASSERT_EQ(expected.size(), 4u);

    const bool chdman = test::HaveChdman();
    for (const std::string codec : {"cdlz", "cdzl", "cdfl", "none", "cdzs"}) {
        SCOPED_TRACE(codec);
        const std::string chd = dir.File(codec + ".chd");
        std::vector<uint8_t> bin;
        if (codec == "cdzs") {
            dir.Write(codec + ".chd",
                      test::WriteCdzsChd({{"MODE2_RAW", disc.data.file}, {"AUDIO", disc.audio}}));
            bin = joined;
        } else {
            if (!chdman) {
                ADD_FAILURE() << "chdman is not installed (scripts/deps installs mame-tools)";
                continue;
            }
            ASSERT_TRUE(test::ChdmanCreate(dir.File("disc.cue"), chd, codec));
            bin = test::ChdmanExtract(chd, dir.File(codec + "-out"));
            ASSERT_EQ(bin, joined);  // the audio pregap is in its file, so it is in the disc
        }
        CByteSource source;
        int32_t cause = 0;
        ASSERT_TRUE(source.Open(chd, SectorMode::automatic, &cause)) << cause;
        ASSERT_EQ(source.Layout(), ByteLayout::chd);
        ASSERT_EQ(source.Length(), bin.size());
        EXPECT_TRUE(WholeStream(source) == bin);
        // Pieces that start on odd bytes, in audio and across a track end.
        for (uint64_t at : {uint64_t(1), uint64_t(disc.data.file.size() - 3), uint64_t(bin.size() - 1001)}) {
            std::vector<uint8_t> part(1000);
            ASSERT_EQ(source.ReadStream(at, part.data(), part.size()), part.size());
            EXPECT_TRUE(std::equal(part.begin(), part.end(), bin.begin() + static_cast<std::ptrdiff_t>(at))) << at;
        }
        ASSERT_EQ(source.Runs().size(), 2u);
        EXPECT_EQ(source.Runs()[1].shape, SectorShape::none);
        // With sectors off, the decoded disc is read as plain bytes.
        CByteSource plain;
        ASSERT_TRUE(plain.Open(chd, SectorMode::off));
        EXPECT_EQ(plain.Layout(), ByteLayout::chd);
        EXPECT_FALSE(plain.HasSectors());
        EXPECT_EQ(plain.Length(), bin.size());

        const auto found = ScanOne(chd);
        EXPECT_EQ(found, expected);
        for (const CFound& f : found) {
            CTimImage again;
            EXPECT_TRUE(ReReadImage(chd, f.offset,
                                    {uint16_t(f.width), uint16_t(f.height), uint8_t(f.depth), uint16_t(f.clutRows)},
                                    again))
                << f.offset;
        }
    }
}

// Every field of the file is outside data. Each damage is refused when the
// file is opened, or fails the read of the hunk it lies in, keeping the
// images before it; none crashes, hangs or asks for a large allocation.
TEST(Chd, DamagedFilesFailCleanly)
{
    const CDisc& disc = Disc();
    const auto good = test::WriteCdzsChd({{"MODE2_RAW", disc.data.file}, {"AUDIO", disc.audio}});
    auto be = [](const std::vector<uint8_t>& v, size_t at, int n) {
        uint64_t x = 0;
        for (int i = 0; i < n; ++i)
            x = x << 8 | v[at + static_cast<size_t>(i)];
        return x;
    };
    const size_t mapAt = static_cast<size_t>(be(good, 40, 8));
    const size_t firstHunk = static_cast<size_t>(be(good, mapAt + 4, 6));
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    auto put = [](size_t at, uint64_t value, int n) {
        return Edit([=](std::vector<uint8_t>& v) { test::PutBe(v, at, value, n); });
    };
    const struct Case {
        const char* name;
        Edit edit;
        int32_t cause;  // at open; 0: opens, and the scan ends with a read error
    } cases[] = {
        {"version 4", put(12, 4, 4), kCauseChdVersion},
        {"needs a parent", put(104, 1, 1), kCauseChdParent},
        {"hard disk units", put(60, 512, 4), kCauseChdNotCd},
        {"no track metadata",
         [](std::vector<uint8_t>& v) {
             for (size_t i = 0; i + 4 < 1000; ++i)
                 if (std::memcmp(&v[i], "CHT2", 4) == 0)
                     std::memcpy(&v[i], "GDDD", 4);
         },
         kCauseChdNotCd},
        {"unknown codec", put(16, chd::Tag("abcd"), 4), kCauseChdNotCd},
        {"hunk size 0", put(56, 0, 4), kCauseChdNotCd},
        {"huge hunks", put(56, 2448u * 100000, 4), kCauseChdDamaged},
        {"logical size past four GiB", put(32, uint64_t(1) << 40, 8), kCauseChdDamaged},
        {"fewer hunks than frames", put(32, 2448 * 16, 8), kCauseChdDamaged},
        {"map past the end", put(40, 1ull << 40, 8), kCauseChdDamaged},
        {"map length past the end", put(mapAt, 1u << 30, 4), kCauseChdDamaged},
        {"code lengths that form no code", put(mapAt + 16, 0x33333333, 4), kCauseChdDamaged},
        {"map CRC", put(mapAt + 10, 0x1234, 2), kCauseChdDamaged},
        {"hunks past the end", put(mapAt + 4, 1ull << 40, 6), kCauseChdDamaged},
        {"metadata in a loop", put(124 + 8, 124, 8), kCauseChdDamaged},
        {"track type", [](std::vector<uint8_t>& v) { std::memcpy(&v[124 + 16 + 13], "MODE9", 5); }, kCauseChdDamaged},
        {"corrupt hunk", [&](std::vector<uint8_t>& v) { v[firstHunk + 30000] ^= 0x40; }, 0},
        {"sector data length", put(firstHunk + 1, 0xFFFF, 2), 0},
        {"sector data that decodes short", put(firstHunk + 1, 100, 2), 0},
    };
    TempDir dir;
    const auto whole = ScanOne(dir.Write("good.chd", good));
    ASSERT_EQ(whole.size(), 4u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = good;
        c.edit(bytes);
        const std::string path = dir.Write("bad.chd", bytes);
        CByteSource source;
        int32_t cause = 0;
        if (c.cause != 0) {
            EXPECT_FALSE(source.Open(path, SectorMode::automatic, &cause));
            EXPECT_EQ(cause, c.cause);
            int32_t error = 0;
            EXPECT_TRUE(ScanOne(path, &error).empty());
            EXPECT_EQ(error, c.cause);
            continue;
        }
        ASSERT_TRUE(source.Open(path, SectorMode::automatic, &cause));
        int32_t error = 0;
        const auto found = ScanOne(path, &error);
        EXPECT_EQ(error, kCauseChdDamaged);
        EXPECT_LT(found.size(), whole.size());
        EXPECT_TRUE(std::equal(found.begin(), found.end(), whole.begin()));
    }
    // Copies of a later hunk or of the hunk itself are refused; a copy of an
    // earlier hunk reads as that hunk.
    for (const auto& copy : {std::pair<size_t, size_t>{3, 7}, std::pair<size_t, size_t>{4, 4}}) {
        int32_t cause = 0;
        CByteSource source;
        EXPECT_FALSE(source.Open(dir.Write("copy.chd", test::WriteCdzsChd({{"MODE2_RAW", disc.data.file}}, {copy})),
                                 SectorMode::automatic, &cause));
        EXPECT_EQ(cause, kCauseChdDamaged);
    }
    {
        CByteSource source;
        ASSERT_TRUE(source.Open(dir.Write("copy.chd", test::WriteCdzsChd({{"MODE2_RAW", disc.data.file}}, {{5, 1}}))));
        std::vector<uint8_t> a(2352), b(2352);
        source.ReadStream(8 * 2352, a.data(), a.size());
        source.ReadStream(40 * 2352, b.data(), b.size());
        EXPECT_EQ(a, b);
    }
    // Every cut of the file.
    for (size_t cut = 0; cut < good.size(); cut += cut < 2000 ? 7 : 4999) {
        const std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        int32_t error = 0;
        ScanOne(dir.Write("cut.chd", part), &error);
    }
}

// The disc's own file names come through every form of the disc: a byte of
// a file on the disc is placed in that file, wherever the form puts it.
TEST(Chd, DiscFileNamesThroughEveryForm)
{
    test::IsoBuilder builder;
    builder.AddFile("/DATA/TEX.TIM", std::vector<uint8_t>(5000, 7));
    const auto iso = builder.Build();
    const auto raw = test::RawFromIso(iso, test::RawMode::Mode2Form1);
    const uint64_t at = uint64_t(builder.FileSector("/DATA/TEX.TIM")) * 2048 + 3000;
    test::RawImage base;
    base.file = raw;
    TempDir dir;
    const struct {
        std::string path;
        uint64_t offset;
    } forms[] = {
        {dir.Write("w.bin", test::Restride(base, 2448).file), at / 2048 * 2448 + 24 + at % 2048},
        {dir.Write("n.bin", test::Restride(base, 2336).file), at / 2048 * 2336 + 8 + at % 2048},
        {dir.Write("d.chd", test::WriteCdzsChd({{"MODE2_RAW", raw}})), at / 2048 * 2352 + 24 + at % 2048},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.path);
        CDiscImage image;
        ASSERT_TRUE(image.Open(f.path));
        const auto place = image.PlaceOf(f.offset);
        ASSERT_TRUE(place.has_value());
        EXPECT_EQ(place->path, "/DATA/TEX.TIM");
        EXPECT_EQ(place->offset, 3000u);
    }
}

}  // namespace
}  // namespace quarn
