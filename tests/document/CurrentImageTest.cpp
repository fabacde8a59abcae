// The document's current image with no view at all: selection, palette and
// mask are the document's, and export reads what they left.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/QuarnDoc.h"
#include "image/ReadResult.h"
#include "platform/File.h"
#include "tests/document/DocTestSupport.h"

namespace quarn {
namespace {

using test::BuildTim;
using test::HintLog;
using test::StoreTest;
using test::TimShape;

class CurrentImageTest : public StoreTest {
protected:
    // A file with 8 filler bytes and then the image, and the grid record the
    // scan makes of it.
    void AddImage(const std::string& name, const TimShape& shape)
    {
        std::vector<uint8_t> bytes(8, 0xEE);
        const std::vector<uint8_t> tim = BuildTim(shape);
        bytes.insert(bytes.end(), tim.begin(), tim.end());
        auto result = std::make_unique<CReadResult>();
        result->m_strPath = dir.Write(name, bytes);
        CTimImage work;
        CFile file;
        ASSERT_TRUE(file.Open(result->m_strPath, CFile::Mode::Read));
        file.Seek(8);
        ASSERT_TRUE(work.ReadFrom(file));
        auto record = std::make_unique<CTimImage>();
        record->CopyFrom(work);
        record->m_source.offset = 8;
        record->m_source.number = static_cast<int32_t>(doc.m_results.GetImageCount()) + 1;
        record->m_source.result = result.get();
        CReadResult* raw = result.get();
        doc.m_results.AddResult(std::move(result));
        doc.m_results.AddImage(raw, std::move(record));
    }

    // The first colour of the display bitmap's table.
    uint32_t FirstColour() const
    {
        const uint8_t* c = doc.CurrentImage().m_pBitmap.get() + kDibHeaderSize;
        return c[0] | c[1] << 8 | c[2] << 16;
    }

    test::TempDir dir;
    CQuarnDoc doc;
};

TEST_F(CurrentImageTest, SelectingReadsTheImageAndPaletteAndMaskFollowWithoutAView)
{
    TimShape shape;
    shape.clutRows = 3;  // 4-bit: rows of 16 colours that differ
    AddImage("a.bin", shape);
    AddImage("b.tim", TimShape{});
    doc.m_set.mask = 0;
    HintLog log(doc);

    doc.SelectImage(0);
    const CTimImage& image = doc.CurrentImage();
    ASSERT_TRUE(doc.HasCurrentBitmap());
    EXPECT_EQ(image.m_source.offset, 8);
    EXPECT_EQ(image.m_source.number, 1);
    ASSERT_NE(image.m_source.result, nullptr);
    EXPECT_EQ(image.m_source.result->m_strPath, dir.File("a.bin"));
    EXPECT_EQ(image.m_layout.clutRows, 3);
    ASSERT_TRUE(image.m_pPixel);  // read in full, not the grid's thumbnail record
    const uint32_t first = FirstColour();

    doc.SetPalette(2);
    EXPECT_EQ(doc.m_nPalette, 2);
    EXPECT_NE(FirstColour(), first) << "the bitmap shows the third row";
    EXPECT_EQ(image.m_pMask, nullptr);
    doc.SetMask(true);
    ASSERT_TRUE(image.m_pMask);
    EXPECT_EQ(image.m_nMaskSize, image.m_nBitmapSize);

    // Save works from the document alone.
    const std::string out = dir.File("out.tim");
    EXPECT_TRUE(doc.WriteTim(out));

    // Another image starts at its first palette; the same one does nothing.
    doc.SelectImage(1);
    EXPECT_EQ(doc.m_nPalette, 0);
    EXPECT_EQ(image.m_source.result->m_strPath, dir.File("b.tim"));
    doc.SelectImage(1);
    EXPECT_EQ(log.hints, (std::vector<int>{HINT_SELECTION, HINT_PALETTE, HINT_MASK, HINT_SELECTION}));

    doc.SelectImage(-1);
    EXPECT_FALSE(doc.HasCurrentBitmap());
    EXPECT_EQ(image.m_source.result, nullptr);
}

// A file rewritten since the scan may hold another image at the same place:
// any difference from what the scan saw leaves the current image empty.
TEST_F(CurrentImageTest, ARewrittenFileWithAnotherImageThereLeavesItEmpty)
{
    TimShape scanned;
    scanned.depth = 8;
    scanned.clutColors = 256;
    scanned.clutRows = 2;
    scanned.w = 8;
    scanned.h = 8;
    struct Case {
        const char* what;
        TimShape now;
    };
    std::vector<Case> cases;
    auto with = [&](const char* what, auto change) {
        TimShape s = scanned;
        change(s);
        cases.push_back({what, s});
    };
    with("width", [](TimShape& s) { s.w = 9; });
    with("height", [](TimShape& s) { s.h = 9; });
    with("depth", [](TimShape& s) { s.depth = 16; });
    with("palette rows", [](TimShape& s) { s.clutRows = 3; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.Clear();
        AddImage("game.bin", scanned);
        std::vector<uint8_t> bytes(8, 0xEE);
        const std::vector<uint8_t> tim = BuildTim(c.now);
        bytes.insert(bytes.end(), tim.begin(), tim.end());
        dir.Write("game.bin", bytes);
        doc.SelectImage(0);
        EXPECT_FALSE(doc.HasCurrentBitmap());
        EXPECT_EQ(doc.CurrentImage().m_source.result, nullptr);
    }
}

}  // namespace
}  // namespace quarn
