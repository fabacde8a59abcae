// Palettes chosen from the read's CLUT rows: the list's preview and Cancel,
// the pane and every export with a borrowed palette, a CLUT-less image in a
// collection, and the VRAM map.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTreeView>

#include "DetailFixture.h"
#include "common/PngRead.h"
#include "dialogs/PaletteDlg.h"
#include "image/ByteOrder.h"
#include "image/Writers.h"
#include "reader/ReRead.h"
#include "views/VramMap.h"

namespace quarn::test {
namespace {

// A 4-bit image without a CLUT (8 x 2 pixels: indices 0..15), and an 8-bit
// image whose one 256-colour row holds colour 0x0000 at column 40.
const TimShape kBare{.depth = 4, .clutRows = 0, .x = 100, .y = 10, .w = 2, .h = 2, .noClut = true};
const TimShape kWide{.depth = 8, .clutColors = 256, .clutRows = 1, .x = 200, .y = 300, .w = 2, .h = 2,
                     .clutX = 0, .clutY = 480};

std::vector<uint16_t> WideColours()
{
    std::vector<uint16_t> c(256);
    for (uint32_t i = 0; i < 256; ++i)
        c[i] = i == 40 ? 0 : static_cast<uint16_t>((i * 37 + 5) & 0x7FFF);
    return c;
}

std::vector<uint8_t> BareTim()
{
    std::vector<uint8_t> v = BuildTim(kBare);
    const uint8_t pixels[8] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    std::copy(pixels, pixels + 8, v.begin() + 20);
    return v;
}

class PaletteChoiceTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        bare = AddImage("bare.bin", BareTim(), 5);
        wide = AddImage("wide.bin", MakeTim(kWide, WideColours(), {}), 3);
    }
    // The current image's colour table entry i as a PlayStation colour.
    CRgb TableColour(int i) const
    {
        const uint8_t* t = doc.CurrentImage().m_pBitmap.get() + kDibHeaderSize + 4 * i;
        return {t[2], t[1], t[0]};
    }
    void ExpectTableIs(const std::vector<uint16_t>& colours) const
    {
        for (size_t i = 0; i < colours.size(); ++i) {
            const CRgb want = PsColour(colours[i]);
            const CRgb got = TableColour(static_cast<int>(i));
            ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b) << i;
        }
    }
    int bare = -1, wide = -1;
};

TEST_F(PaletteChoiceTest, PreviewFollowsTheListAndCancelPutsBackTheGreyRamp)
{
    Select(bare);
    ASSERT_TRUE(doc.CanChoosePalette());
    EXPECT_EQ(doc.CurrentImage().m_layout.clutRows, 0);
    EXPECT_EQ(TableColour(15).r, 255);  // the grey ramp
    EXPECT_EQ(TableColour(1).r, 17);

    const CPaletteChoice shown = doc.ShownPalette();
    CPaletteDlg dialog(doc.PaletteRows(), 4, shown);
    std::vector<int> previews;
    dialog.SetPreview([&](const CPaletteChoice& c) {
        previews.push_back(c.start);
        doc.PreviewPalette(c);
    });
    // Only the 8-bit image has a CLUT; its wide row offers 16 windows.
    ASSERT_EQ(dialog.Model()->Count(), 1);
    dialog.SelectRow(0);
    ASSERT_EQ(dialog.StartBox()->count(), 16);
    EXPECT_TRUE(dialog.StartBox()->isEnabled());
    dialog.StartBox()->setCurrentIndex(2);  // columns 32 to 47
    EXPECT_FALSE(previews.empty());
    EXPECT_EQ(previews.back(), 32);
    const std::vector<uint16_t> all = WideColours();
    const std::vector<uint16_t> window(all.begin() + 32, all.begin() + 48);
    ExpectTableIs(window);
    EXPECT_EQ(doc.m_nPalette, 0);

    // Cancel: what was shown comes back and nothing is kept.
    doc.PreviewPalette(shown);
    EXPECT_EQ(TableColour(15).r, 255);
    EXPECT_EQ(doc.ChosenPalette(doc.CurrentImage().m_source.result, 1), nullptr);
}

TEST_F(PaletteChoiceTest, ABorrowedWindowStaysWithTheImageAndReachesEveryExport)
{
    doc.m_set.mask = 1;
    Select(bare);
    CPaletteDlg dialog(doc.PaletteRows(), 4, doc.ShownPalette());
    dialog.SelectRow(0);
    dialog.StartBox()->setCurrentIndex(2);
    const CPaletteChoice choice = dialog.Choice();
    ASSERT_EQ(choice.colours.size(), 16u);
    doc.ChoosePalette(choice);

    // Away and back: the palette is still there.
    Select(wide);
    Select(bare);
    const std::vector<uint16_t> all = WideColours();
    const std::vector<uint16_t> window(all.begin() + 32, all.begin() + 48);
    ExpectTableIs(window);

    // TIM: a complete image with that CLUT block, byte for byte.
    ASSERT_TRUE(doc.WriteTim(dir.File("out.tim")));
    TimShape whole = kBare;
    whole.noClut = false;
    whole.clutColors = 16;
    whole.clutRows = 1;
    whole.x = whole.y = whole.clutX = whole.clutY = 0;
    std::vector<uint8_t> expected = MakeTim(whole, window, {});
    const std::vector<uint8_t> bareTim = BareTim();
    std::copy(bareTim.begin() + 20, bareTim.end(), expected.begin() + 64);
    EXPECT_EQ(ReadAll(dir.File("out.tim")), expected);

    // BMP: the colour table is the window.
    ASSERT_TRUE(doc.WriteBitmap(dir.File("out.bmp")));
    const std::vector<uint8_t> bmp = ReadAll(dir.File("out.bmp"));
    ASSERT_GE(bmp.size(), 14u + 40u + 64u);
    for (int i = 0; i < 16; ++i) {
        const CRgb want = PsColour(window[static_cast<size_t>(i)]);
        EXPECT_EQ(bmp[54 + 4 * i + 2], want.r) << i;
        EXPECT_EQ(bmp[54 + 4 * i], want.b) << i;
    }

    // PNG with transparency on: column 40 of the row (index 8 here) is clear.
    ASSERT_TRUE(doc.WritePng(dir.File("out.png")));
    DecodedPng png;
    ASSERT_TRUE(DecodePngBytes(ReadAll(dir.File("out.png")), png));
    ASSERT_EQ(png.width, 8u);
    // Row 1 of the image holds indices 8..15: pixel (0, 1) is index 8.
    EXPECT_EQ(png.rgba[(8 + 0) * 4 + 3], 0);
    const CRgb nine = PsColour(window[9]);
    EXPECT_EQ(png.rgba[(8 + 1) * 4 + 0], nine.r);
    EXPECT_EQ(png.rgba[(8 + 1) * 4 + 3], 255);

    // The slide show gets the same palette on its own read.
    CTimImage shown;
    ASSERT_TRUE(ReReadImage(ReReadRequestOf(*doc.m_results.GetImage(static_cast<size_t>(bare))), shown));
    EXPECT_TRUE(doc.ApplyChosenPalette(shown));
    EXPECT_EQ(BuildTimFile(shown), expected);

    // The image's own palette commands stay off with one row; clearing forgets the choice.
    doc.Clear();
    EXPECT_EQ(doc.ChosenPalette(choice.source, 1), nullptr);
}

TEST_F(PaletteChoiceTest, OwnRowAgainIsThePaletteCommand)
{
    TimShape two = kWide;
    two.clutRows = 2;
    const int twoRows = AddImage("two.bin", MakeTim(two, WideColours(), {}));
    Select(twoRows);
    const std::vector<CClutRowEntry> rows = doc.PaletteRows();
    // The current file's rows come first.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].result, doc.CurrentImage().m_source.result);
    EXPECT_EQ(rows[1].result, doc.CurrentImage().m_source.result);

    CPaletteDlg dialog(rows, 8, doc.ShownPalette());
    EXPECT_EQ(dialog.SelectedRow(), 0);  // the row shown now
    dialog.SelectRow(2);                 // the other file's row
    doc.ChoosePalette(dialog.Choice());
    EXPECT_EQ(doc.CurrentImage().m_layout.clutRows, 1);
    dialog.SelectRow(1);  // its own second row
    doc.ChoosePalette(dialog.Choice());
    EXPECT_EQ(doc.m_nPalette, 1);
    EXPECT_EQ(doc.CurrentImage().m_layout.clutRows, 2);
    EXPECT_EQ(doc.ChosenPalette(doc.CurrentImage().m_source.result, 1), nullptr);
}

TEST_F(PaletteChoiceTest, CollectionKeepsTheCluTlessImageAndReopensItWithTheSettingOff)
{
    doc.m_set.noClut = 0;
    const std::string col = dir.File("set.col");
    ASSERT_TRUE(doc.SaveCollection(col, "bare"));
    doc.Clear();
    ASSERT_TRUE(doc.OpenCollection(col));
    ASSERT_EQ(doc.m_results.GetImageCount(), 2u);
    EXPECT_TRUE(doc.m_results.GetImage(0)->HasNoClut());
    Select(0);
    ASSERT_TRUE(doc.HasCurrentBitmap());
    EXPECT_EQ(TableColour(15).r, 255);
    // The palette list reads the CLUTs the collection does not hold.
    EXPECT_EQ(doc.PaletteRows().size(), 1u);
}

TEST_F(PaletteChoiceTest, VramMapDrawsFootprintsAndClutRowsAndAClickSelects)
{
    CVramMapWnd map(doc);
    map.SetAllFiles(true);
    ASSERT_EQ(map.Scene().Images().size(), 2u);
    EXPECT_EQ(map.Scene().Images()[0].rect, QRect(100, 10, 2, 2));   // 8 pixels of 4 bits: 2 units
    EXPECT_EQ(map.Scene().Images()[1].rect, QRect(200, 300, 2, 2));  // 4 pixels of 8 bits
    ASSERT_EQ(map.Scene().ClutRows().size(), 1u);
    EXPECT_EQ(map.Scene().ClutRows()[0].rect, QRect(0, 480, 256, 1));

    for (int zoom : {1, 3}) {
        map.SetZoom(zoom);
        const QImage& picture = map.Picture();
        ASSERT_EQ(picture.size(), QSize(1024 * zoom, 512 * zoom));
        // A CLUT colour in the middle of its row, an outline at a footprint's
        // corner, the page rule and the empty frame buffer.
        const CRgb c = PsColour(WideColours()[100]);
        EXPECT_EQ(picture.pixel(100 * zoom + zoom / 2, 480 * zoom + zoom / 2) & 0xFFFFFF,
                  (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b) << zoom;
        EXPECT_EQ(QColor(picture.pixel(100 * zoom, 10 * zoom)), QColor(255, 210, 0));
        EXPECT_EQ(picture.pixel(610, 200) & 0xFFFFFF, 0u);
    }
    // The 4-bit image's 8 x 2 pixels fill its 2 x 2 units: at 4x, pixel
    // (5, 5) of the footprint is image pixel (5, 1), index 13 of the grey ramp.
    map.SetZoom(4);
    EXPECT_EQ(QColor(map.Picture().pixel(100 * 4 + 5, 10 * 4 + 5)), QColor(221, 221, 221));

    EXPECT_TRUE(map.TextAt(QPoint(201, 301)).contains(QStringLiteral("8-bit")));
    EXPECT_TRUE(map.TextAt(QPoint(5, 5)).isEmpty());
    map.ClickAt(QPoint(201, 301));
    EXPECT_EQ(doc.m_nSelection, wide);
    map.ClickAt(QPoint(100, 11));
    EXPECT_EQ(doc.m_nSelection, bare);

    // The current file only.
    map.SetAllFiles(false);
    EXPECT_EQ(map.Scene().Images().size(), 1u);
    EXPECT_TRUE(map.SaveImage(QString::fromStdString(dir.File("map.png"))));
    DecodedPng png;
    ASSERT_TRUE(DecodePngBytes(ReadAll(dir.File("map.png")), png));
    EXPECT_EQ(png.width, 4096u);
}

}  // namespace
}  // namespace quarn::test
