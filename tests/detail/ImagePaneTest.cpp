// The image pane: zoomed sizes, scroll ranges and steps, transparency and the
// background colour, nearest-neighbour zoom.
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "DetailFixture.h"
#include "views/TimImageWnd.h"

namespace quarn::test {
namespace {

// Drives a shown image pane with small images built in memory and checks its sizes, scroll bars
// and grabbed pixels. The tests follow one order: read an image, set the zoom, build the display
// bitmap, then set up the scroll bars from the viewport's size. The pane is given the address of
// back, not a colour, so a test changes the background by writing that member; back is declared
// before pane and so outlives it.
class ImagePaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pane.SetBackColour(&back);
        pane.resize(216, 116);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    }
    // A 16-bit image of the given size in pixels.
    void Show16(uint16_t w, uint16_t h, double zoom = 1.0)
    {
        TimShape shape;
        shape.depth = 16;
        shape.w = w;
        shape.h = h;
        // A failed ASSERT returns from this helper only; the calling test still carries on after
        // it.
        ASSERT_TRUE(ReadTim(dir, BuildTim(shape), image));
        pane.SetZoom(zoom);
        pane.BuildDisplayBitmap(image, false);
        SetupBars();
    }
    void SetupBars() { pane.SetupScrollBars(pane.viewport()->width(), pane.viewport()->height()); }
    // Grabbing paints the viewport afresh. In RGB32 pixel() reports full alpha, so its values
    // compare equal to qRgb().
    QImage Screen() { return pane.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    TempDir dir;
    CTimImage image;
    uint32_t back = 0x0000FF00;  // green
    CTimImageWnd pane;
};

TEST_F(ImagePaneTest, ZoomedSizesRoundUp)
{
    // Odd sizes leave a remainder at the fractional zooms. 33 x 17 at 0.25 is 8.25 x 4.25 and must
    // give 9 x 5, where rounding to nearest would give 8 x 4.
    const struct {
        double zoom;
        QSize size;
    } cases[] = {{0.25, {9, 5}}, {0.75, {25, 13}}, {1.5, {50, 26}}, {1.0, {33, 17}}, {4.0, {132, 68}}};
    for (const auto& c : cases) {
        Show16(33, 17, c.zoom);
        EXPECT_EQ(pane.GetZoomedSize(), c.size) << c.zoom;
    }
}

TEST_F(ImagePaneTest, ScrollRangesFollowTheZoomedImageAndThePane)
{
    const int cw = pane.viewport()->width();
    const int ch = pane.viewport()->height();
    // The limits are tested from both sides: an image exactly as large as the viewport needs no
    // bar, and one row more (ch + 1) gives a vertical range of 1. The last case fits at 100 %, but
    // 60 x 40 at 4.0 is 240 x 160.
    const struct {
        const char* what;
        int w, h;
        double zoom;
        bool horizontal, vertical;
    } cases[] = {
        {"smaller", 40, 30, 1.0, false, false},
        {"exactly the pane", cw, ch, 1.0, false, false},
        {"wider", cw + 50, 20, 1.0, true, false},
        {"taller", 20, ch + 1, 1.0, false, true},
        {"larger once zoomed", 60, 40, 4.0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show16(static_cast<uint16_t>(c.w), static_cast<uint16_t>(c.h), c.zoom);
        const QSize z = pane.GetZoomedSize();
        QScrollBar* hb = pane.horizontalScrollBar();
        QScrollBar* vb = pane.verticalScrollBar();
        EXPECT_EQ(hb->isEnabled(), c.horizontal);
        EXPECT_EQ(vb->isEnabled(), c.vertical);
        EXPECT_EQ(hb->value(), 0);
        EXPECT_EQ(vb->value(), 0);
        if (c.horizontal) {
            EXPECT_EQ(hb->maximum(), z.width() - cw);
            EXPECT_EQ(hb->pageStep(), cw);
        }
        if (c.vertical) {
            EXPECT_EQ(vb->maximum(), z.height() - ch);
            EXPECT_EQ(vb->pageStep(), ch);
        }
    }
    // Without an image both bars are off at 0.
    pane.ReleaseDisplayImage();
    SetupBars();
    EXPECT_FALSE(pane.horizontalScrollBar()->isEnabled());
    EXPECT_FALSE(pane.verticalScrollBar()->isEnabled());
}

TEST_F(ImagePaneTest, PageStepsMove64PixelsLineStepsOneAndNeitherPassesTheEnds)
{
    Show16(20, 300);
    QScrollBar* vb = pane.verticalScrollBar();
    const int max = 300 - pane.viewport()->height();
    ASSERT_GT(max, 130);
    vb->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(vb->value(), 0);
    // The step is 64 although pageStep() holds the viewport's size, as the range test checks; Qt's
    // own page action would move by pageStep().
    vb->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(vb->value(), 64);
    vb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(vb->value(), 65);
    vb->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(vb->value(), 1);
    // From 1 a full step would reach -63, so the value stops at 0.
    vb->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(vb->value(), 0);
    // Ten steps make 640 pixels, more than the whole 300-pixel image, so the last ones must stop
    // at the maximum.
    for (int i = 0; i < 10; ++i)
        vb->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(vb->value(), max);

    // A taller pane shrinks the range; the position stays as far as it allows.
    pane.resize(pane.width(), pane.height() + 40);
    // SetupBars is not called after the resize: the pane has to renew its range by itself and pull
    // the value down from the old maximum.
    EXPECT_EQ(vb->maximum(), max - 40);
    EXPECT_EQ(vb->value(), max - 40);
    pane.resize(pane.width(), 400);
    EXPECT_FALSE(vb->isEnabled());
    EXPECT_EQ(vb->value(), 0);
}

TEST_F(ImagePaneTest, TransparentPixelsShowTheBackgroundOnlyWhenOnAndNeverFor24Bit)
{
    // Pixels from the left: colour 0x0000 (transparent), 0x8000 (opaque black), 0x001F (red), 0x0000.
    const QRgb green = qRgb(0, 255, 0), black = qRgb(0, 0, 0), red = qRgb(248, 0, 0);
    // TimShape's w counts 16-bit units, so these widths all make four pixels: 1 unit of 4-bit
    // indices, 2 of 8-bit, 4 of 16-bit, and 6 units (12 bytes) at 3 bytes a pixel.
    TimShape s4;
    s4.w = 1;
    s4.h = 1;
    TimShape s8;
    s8.depth = 8;
    s8.clutColors = 256;
    s8.w = 2;
    s8.h = 1;
    TimShape s16;
    s16.depth = 16;
    s16.w = 4;
    s16.h = 1;
    TimShape s24;
    s24.depth = 24;
    s24.w = 6;
    s24.h = 1;
    const struct {
        int depth;
        std::vector<uint8_t> tim;
    } cases[] = {
        {4, MakeTim(s4, {0x0000, 0x8000, 0x001F}, {0x10, 0x02})},  // indices 0 1 2 0
        {8, MakeTim(s8, {0x0000, 0x8000, 0x001F}, {0, 1, 2, 0})},
        {16, MakeTim(s16, {}, {0x00, 0x00, 0x00, 0x80, 0x1F, 0x00, 0x00, 0x00})},
        {24, MakeTim(s24, {}, {0, 0, 0, 0, 0, 0, 248, 0, 0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        for (bool on : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.depth << "-bit, transparency " << on);
            ASSERT_TRUE(ReadTim(dir, c.tim, image));
            // The mask is made on both passes, so they differ only in the flag given to
            // BuildDisplayBitmap.
            image.MakeMask(0);
            pane.SetZoom(1.0);
            pane.BuildDisplayBitmap(image, on);
            SetupBars();
            const QImage screen = Screen();
            // Black under a 24-bit image even when transparency is on, since its zero pixels count
            // as plain black.
            const QRgb under = on && c.depth != 24 ? green : black;
            EXPECT_EQ(screen.pixel(0, 0), under);
            EXPECT_EQ(screen.pixel(1, 0), black);
            EXPECT_EQ(screen.pixel(2, 0), red);
            EXPECT_EQ(screen.pixel(3, 0), under);
            // Right of and below the image: the background.
            EXPECT_EQ(screen.pixel(4, 0), green);
            EXPECT_EQ(screen.pixel(0, 1), green);
        }
    }
}

TEST_F(ImagePaneTest, BackgroundIsReadAtEveryPaintAndZoomIsNearestNeighbour)
{
    TimShape shape;
    shape.depth = 16;
    shape.w = 2;
    shape.h = 1;
    ASSERT_TRUE(ReadTim(dir, MakeTim(shape, {}, {0x1F, 0x00, 0xE0, 0x03}), image));  // red, green
    pane.SetZoom(1.5);
    pane.BuildDisplayBitmap(image, false);
    SetupBars();
    QImage screen = Screen();
    // 2 x 1 at 150 % covers 3 x 2 pixels, each one of the two colours exactly.
    EXPECT_EQ(screen.pixel(0, 0), qRgb(248, 0, 0));
    EXPECT_EQ(screen.pixel(2, 1), qRgb(0, 248, 0));
    // The middle column may take either neighbour's colour, but a blend of the two fails.
    for (int x = 0; x < 3; ++x)
        EXPECT_TRUE(screen.pixel(x, 0) == qRgb(248, 0, 0) || screen.pixel(x, 0) == qRgb(0, 248, 0)) << x;
    // The background's green is 255 and the image's is 248 (31 * 8), so the two can be told apart.
    EXPECT_EQ(screen.pixel(3, 0), qRgb(0, 255, 0));

    back = 0x00FF0000;  // blue, seen at the next repaint
    EXPECT_EQ(Screen().pixel(10, 10), qRgb(0, 0, 255));
    back = kSystemWindowColour;
    EXPECT_EQ(QColor(Screen().pixel(10, 10)), pane.palette().color(QPalette::Base));
}

}  // namespace
}  // namespace quarn::test
