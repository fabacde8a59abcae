// Images without a CLUT: found only on request, read again whatever the
// setting, and the headers' frame-buffer places kept with the grid records.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "image/ByteOrder.h"
#include "image/ReadResult.h"
#include "reader/ReRead.h"
#include "reader/ScanEngine.h"
#include "reader/VramInfo.h"
#include "tests/common/TimBuilder.h"
#include "tests/tools/ScanRun.h"

namespace quarn {
namespace {

using test::BuildTim;
using test::TempDir;
using test::TimShape;

constexpr size_t kChunk = 1024 * 1024;

// Hands each found record, with its ownership, straight to the list; progress is of no interest
// here.
struct CSink : IScanSink {
    void AddImage(CReadResultList& list, CReadResult* result, std::unique_ptr<CTimImage> record) override
    {
        list.AddImage(result, std::move(record));
    }
    void PostProgress(int) override {}
};

// Position and width are in the header's 16-bit units: at 8 bits a word holds two pixels, so x 320
// is pixel 640. Two rows of 256 colours make a CLUT of 256 x 2 x 2 = 1024 bytes.
const TimShape kOwn{.depth = 8, .clutColors = 256, .clutRows = 2, .x = 320, .y = 256, .w = 4, .h = 3,
                    .clutX = 640, .clutY = 500};
const TimShape kBare{.depth = 4, .clutRows = 0, .x = 512, .y = 16, .w = 8, .h = 8, .noClut = true};
// Takes 8 + 12 + 64 x 2 x 64 = 8212 bytes, so from 1000 bytes before the chunk's end it runs 7212
// bytes into the next.
const TimShape kBareLong{.depth = 8, .x = 768, .y = 0, .w = 64, .h = 64, .noClut = true};

// An image with its own CLUT, one without, and one without that runs across
// the first chunk's end, in a filler of 0xEE.
std::vector<uint8_t> Data()
{
    std::vector<uint8_t> data(kChunk + 20000, 0xEE);
    auto put = [&](size_t at, const std::vector<uint8_t>& tim) { std::copy(tim.begin(), tim.end(), data.begin() + at); };
    put(101, BuildTim(kOwn));
    put(3003, BuildTim(kBare));
    put(kChunk - 1000, BuildTim(kBareLong));
    return data;
}

// Keeps the list's order, so comparing with a written list also checks that the images come by
// rising offset.
std::vector<int64_t> Offsets(const CReadResultList& list)
{
    std::vector<int64_t> v;
    for (size_t i = 0; i < list.GetImageCount(); ++i)
        v.push_back(list.GetImage(i)->m_source.offset);
    return v;
}

TEST(NoClutScan, FoundOnlyOnRequestAndReadAgainWhateverTheSetting)
{
    TempDir dir;
    const std::string path = dir.Write("data.bin", Data());
    CReadProgress progress;
    CManualResetEvent abort{false};
    CSink sink;

    CReadResultList strict;
    // With default options a 4-bit or 8-bit image must bring its CLUT, so two of the three are
    // passed over.
    ASSERT_TRUE(CScanEngine(strict, progress, abort).ScanFiles({path}, CScanOptions{}, sink));
    EXPECT_EQ(Offsets(strict), (std::vector<int64_t>{101}));

    CReadResultList lenient;
    CScanOptions options;
    options.clut = ClutRule::optional;
    ASSERT_TRUE(CScanEngine(lenient, progress, abort).ScanFiles({path}, options, sink));
    // Stops the test on a wrong count, as the code below indexes three images.
    ASSERT_EQ(Offsets(lenient), (std::vector<int64_t>{101, 3003, static_cast<int64_t>(kChunk - 1000)}));

    const CTimImage& own = *lenient.GetImage(0);
    EXPECT_TRUE(own.m_vram.known);
    EXPECT_EQ(own.m_vram.x, 320);
    EXPECT_EQ(own.m_layout.x, 640);  // kept in pixels
    EXPECT_EQ(own.m_vram.clutX, 640);
    EXPECT_EQ(own.m_vram.clutY, 500);
    ASSERT_TRUE(own.m_pClut);
    ASSERT_EQ(own.m_nClutSize, 1024u);
    const std::vector<uint8_t> tim = BuildTim(kOwn);
    // The palette data starts after the 8-byte file header and the 12-byte head of the CLUT block.
    EXPECT_EQ(0, std::memcmp(own.m_pClut.get(), tim.data() + 20, 1024));

    for (size_t i = 1; i < 3; ++i) {
        const CTimImage& bare = *lenient.GetImage(i);
        EXPECT_TRUE(bare.HasNoClut());
        EXPECT_FALSE(bare.m_pClut);
        EXPECT_TRUE(bare.m_vram.known);
        EXPECT_EQ(bare.m_vram.x, i == 1 ? 512 : 768);
        // The re-read knows from the record that no CLUT is to be expected.
        CTimImage again;
        // The call gets the path, the offset and the record's shape but no scan option, so the
        // setting cannot matter.
        EXPECT_TRUE(ReReadImage(path, bare.m_source.offset,
                                CImageShape{bare.m_layout.width, bare.m_layout.height, bare.m_layout.depth, bare.m_layout.clutRows}, again));
        EXPECT_TRUE(again.HasNoClut());
    }

    // quarn-scan finds what the window's scan finds.
    for (bool noClut : {false, true}) {
        std::vector<std::string> args{"--json", path};
        if (noClut)
            args.insert(args.begin(), "--no-clut");
        const test::CRun run = test::RunTool(args);
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<int64_t> found;
        std::istringstream in(run.out);
        for (std::string line; std::getline(in, line);) {
            // File lines have no such key and add nothing.
            const size_t at = line.find("\"offset\":");
            if (at != std::string::npos)
                found.push_back(std::stoll(line.substr(at + 9)));
        }
        EXPECT_EQ(found, Offsets(noClut ? lenient : strict));
    }
}

TEST(NoClutScan, CollectionRecordsLearnTheirPlacesFromTheSource)
{
    TempDir dir;
    const std::string path = dir.Write("data.bin", Data());
    CReadProgress progress;
    CManualResetEvent abort{false};
    CSink sink;
    CReadResultList scanned;
    CScanOptions options;
    options.clut = ClutRule::optional;
    ASSERT_TRUE(CScanEngine(scanned, progress, abort).ScanFiles({path}, options, sink));
    const std::string col = dir.File("set.col");
    ASSERT_TRUE(scanned.SaveCollection(col, "", 0));

    CReadResultList loaded;
    ASSERT_TRUE(loaded.LoadCollection(col));
    ASSERT_EQ(loaded.GetImageCount(), 3u);
    // The collection does not bring the frame-buffer places back, while the lack of a CLUT is
    // known from the loaded record.
    EXPECT_FALSE(loaded.GetImage(0)->m_vram.known);
    EXPECT_TRUE(loaded.GetImage(1)->HasNoClut());
    // Goes back to the source file for the places and returns how many records it filled.
    EXPECT_EQ(FillVramInfo(loaded), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const CTimImage& a = *scanned.GetImage(i);
        const CTimImage& b = *loaded.GetImage(i);
        EXPECT_TRUE(b.m_vram.known);
        EXPECT_EQ(b.m_vram.x, a.m_vram.x);
        EXPECT_EQ(b.m_vram.clutX, a.m_vram.clutX);
        EXPECT_EQ(b.m_vram.clutY, a.m_vram.clutY);
        // The sizes must agree before memcmp reads that many bytes from both; a bare image has
        // none to compare.
        ASSERT_EQ(b.m_nClutSize, a.m_nClutSize);
        if (a.m_pClut) {
            EXPECT_EQ(0, std::memcmp(a.m_pClut.get(), b.m_pClut.get(), a.m_nClutSize));
        }
    }
    EXPECT_EQ(FillVramInfo(loaded), 0u);  // nothing left to fill

    // A source rewritten since holds no image there: the record stays unknown.
    CReadResultList stale;
    // Loaded afresh, because the records in the other list know their places already and leave
    // nothing to look up.
    ASSERT_TRUE(stale.LoadCollection(col));
    // In 200 zero bytes offset 101 holds no header, and the other two offsets lie past the end, so
    // both ways of finding nothing are met.
    dir.Write("data.bin", std::vector<uint8_t>(200, 0));
    EXPECT_EQ(FillVramInfo(stale), 0u);
    EXPECT_FALSE(stale.GetImage(0)->m_vram.known);
}

}  // namespace
}  // namespace quarn
