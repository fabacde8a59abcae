// The grid's numbers and the pixels it makes by itself.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <vector>

#include "ui/DibImage.h"
#include "ui/PixelArt.h"
#include "views/CellPainter.h"
#include "views/GridLayout.h"

using namespace quarn;

namespace {

struct LayoutCase {
    int s, cx, cy;
    int columns, fullRows, visibleRows, perPage, backHeight;
};

class GridLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(GridLayoutTable, ColumnsRowsAndBackBuffer)
{
    const LayoutCase c = GetParam();
    const CGridLayout l = CGridLayout::Compute(c.s, c.cx, c.cy);
    EXPECT_EQ(l.columns, c.columns);
    EXPECT_EQ(l.fullRows, c.fullRows);
    EXPECT_EQ(l.visibleRows, c.visibleRows);
    EXPECT_EQ(l.imagesPerPage, c.perPage);
    EXPECT_EQ(l.backWidth, c.cx);
    EXPECT_EQ(l.backHeight, c.backHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, GridLayoutTable,
    ::testing::Values(
        // S, client, then columns, full rows, visible rows, per page, back-buffer height
        LayoutCase{64, 740, 525, 10, 5, 5, 50, 525},   // whole cells both ways
        LayoutCase{64, 750, 530, 10, 5, 6, 50, 630},   // a partial row below
        LayoutCase{64, 50, 50, 1, 1, 2, 1, 210},       // smaller than one cell: one column, two rows drawn
        LayoutCase{64, 73, 104, 1, 1, 2, 1, 210},      // one pixel short of a cell each way
        LayoutCase{64, 0, 0, 1, 1, 1, 1, 105},         // no client yet
        LayoutCase{80, 900, 363, 10, 3, 3, 30, 363},   // 90 x 121 cells
        LayoutCase{96, 1000, 300, 9, 2, 3, 18, 411}));  // 106 x 137 cells

TEST(GridLayout, PagesAndCellsToDraw)
{
    const CGridLayout l = CGridLayout::Compute(64, 750, 530);  // 50 a page, 6 rows drawn
    struct { size_t count; int pages; } pages[] = {{0, 1}, {1, 1}, {50, 1}, {51, 2}, {100, 2}, {101, 3}};
    for (const auto& p : pages)
        EXPECT_EQ(l.PageCount(p.count), p.pages) << p.count;

    // The partial row shows the first images of the next page.
    EXPECT_EQ(l.CellsToDraw(0, 0), 0);
    EXPECT_EQ(l.CellsToDraw(0, 51), 51);
    EXPECT_EQ(l.CellsToDraw(0, 500), 60);
    EXPECT_EQ(l.FirstVisible(1), 50u);
    EXPECT_EQ(l.CellsToDraw(1, 51), 1);
    EXPECT_EQ(l.CellsToDraw(2, 51), 0);
    EXPECT_EQ(l.PageOf(49), 0);
    EXPECT_EQ(l.PageOf(50), 1);
}

TEST(GridLayout, HitTest)
{
    const CGridLayout l = CGridLayout::Compute(64, 750, 530);
    struct { size_t count; int x, y, k; } cases[] = {
        {100, 0, 0, 0},        // the one-pixel gap still belongs to the cell
        {100, 73, 104, 0},     // last pixel of the first cell
        {100, 74, 0, 1},
        {100, 0, 105, 10},     // first cell of the second row
        {100, 739, 0, 9},
        {100, 745, 0, -1},     // right of the last column
        {100, 10, 527, 50},    // the partial row
        {3, 4 * 74 + 5, 5, -1},  // a cell that is not drawn
        {0, 5, 5, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(l.HitTest(0, c.count, c.x, c.y), c.k) << c.x << "," << c.y;
    EXPECT_EQ(l.HitTest(1, 100, 0, 0), 0);  // relative to the page shown
    const CCellRect r = l.Cell(13);
    EXPECT_EQ(r.left, 3 * 74);
    EXPECT_EQ(r.top, 105);
    EXPECT_EQ(r.right, 4 * 74);
    EXPECT_EQ(r.bottom, 210);
}

// A packed bitmap laid out by hand: header, colour table, bottom-up rows.
std::vector<uint8_t> MakeDib(int w, int h, int bits, const std::vector<uint8_t>& rows)
{
    const uint32_t colours = bits == 4 ? 16 : bits == 8 ? 256 : 0;
    std::vector<uint8_t> dib(40 + 4 * colours, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&dib[at], &v, 4); };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(w));
    put32(8, static_cast<uint32_t>(h));
    dib[12] = 1;
    dib[14] = static_cast<uint8_t>(bits);
    for (uint32_t i = 0; i < colours; ++i) {
        dib[40 + 4 * i] = static_cast<uint8_t>(i);          // blue
        dib[40 + 4 * i + 1] = static_cast<uint8_t>(i * 2);  // green
        dib[40 + 4 * i + 2] = static_cast<uint8_t>(i * 3);  // red
    }
    dib.insert(dib.end(), rows.begin(), rows.end());
    return dib;
}

TEST(DibImage, FourBitUnpacksHighHalfFirstAndTurnsUpright)
{
    // 3 x 2: stored row 0 is the bottom row.
    const auto dib = MakeDib(3, 2, 4, {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0});
    const QImage img = DibToImage(dib.data(), dib.size());
    ASSERT_EQ(img.format(), QImage::Format_Indexed8);
    ASSERT_EQ(img.size(), QSize(3, 2));
    EXPECT_EQ(img.colorCount(), 16);
    EXPECT_EQ(img.pixelIndex(0, 0), 4);
    EXPECT_EQ(img.pixelIndex(1, 0), 5);
    EXPECT_EQ(img.pixelIndex(2, 0), 6);
    EXPECT_EQ(img.pixelIndex(0, 1), 1);
    EXPECT_EQ(img.pixelIndex(2, 1), 3);
    EXPECT_EQ(img.color(5), qRgb(15, 10, 5));
}

TEST(DibImage, EightAndTwentyFourBit)
{
    const auto dib8 = MakeDib(2, 1, 8, {7, 200, 0, 0});
    const QImage i8 = DibToImage(dib8.data(), dib8.size());
    ASSERT_EQ(i8.format(), QImage::Format_Indexed8);
    EXPECT_EQ(i8.colorCount(), 256);
    EXPECT_EQ(i8.pixelIndex(1, 0), 200);

    // Blue, green, red on disk; rows padded to 4 bytes.
    const auto dib24 = MakeDib(1, 2, 24, {0xFF, 0, 0, 0, 0, 0, 0xFF, 0});
    const QImage i24 = DibToImage(dib24.data(), dib24.size());
    ASSERT_EQ(i24.format(), QImage::Format_RGB888);
    EXPECT_EQ(i24.pixel(0, 0), qRgb(255, 0, 0));  // the top row was stored second
    EXPECT_EQ(i24.pixel(0, 1), qRgb(0, 0, 255));
}

TEST(DibImage, RefusedBitmapsGiveNullImages)
{
    auto good = MakeDib(2, 1, 24, {1, 2, 3, 4, 5, 6, 0, 0});
    EXPECT_FALSE(DibToImage(good.data(), good.size()).isNull());
    EXPECT_TRUE(DibToImage(good.data(), good.size() - 1).isNull());  // short
    EXPECT_TRUE(DibToImage(nullptr, 0).isNull());
    auto bad = good;
    bad[14] = 16;  // a depth this program never makes
    EXPECT_TRUE(DibToImage(bad.data(), bad.size()).isNull());
    bad = good;
    bad[8] = 0;  // height 0
    EXPECT_TRUE(DibToImage(bad.data(), bad.size()).isNull());

    // Drawing one of them paints nothing.
    QImage canvas(4, 4, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    DrawDib(p, QRect(0, 0, 4, 4), good.data(), good.size() - 1, QRect(0, 0, 2, 1));
    p.end();
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(DibImage, DrawsNearestNeighbourAndClipsTheSource)
{
    // Two pixels, red and blue, drawn four times as large.
    const auto dib = MakeDib(2, 1, 24, {0, 0, 0xFF, 0xFF, 0, 0, 0, 0});
    QImage canvas(8, 4, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);  // must not matter
    DrawDib(p, QRect(0, 0, 8, 4), dib.data(), dib.size(), QRect(0, 0, 2, 1));
    p.end();
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 4; ++y)
            ASSERT_EQ(canvas.pixel(x, y), x < 4 ? qRgb(255, 0, 0) : qRgb(0, 0, 255)) << x << "," << y;

    // A source wider than the bitmap draws only the part it covers, at the asked scale.
    canvas.fill(Qt::white);
    QPainter q(&canvas);
    DrawDib(q, QRect(0, 0, 8, 2), dib.data(), dib.size(), QRect(0, 0, 4, 1));
    q.end();
    EXPECT_EQ(canvas.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(3, 1), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(4, 0), qRgb(255, 255, 255));
}

TEST(DepthBars, TicksColoursAndLamp)
{
    struct { int index, lit; QRgb colour; bool lamp; } bars[] = {
        {0, 4, qRgb(255, 0, 0), false},   {1, 4, qRgb(255, 0, 0), true},   {2, 8, qRgb(0, 255, 255), false},
        {3, 8, qRgb(0, 255, 255), true},  {4, 16, qRgb(255, 255, 0), false}, {5, 24, qRgb(0, 255, 0), false},
    };
    for (const auto& b : bars) {
        SCOPED_TRACE(b.index);
        const QImage bar = DepthBarImage(b.index);
        ASSERT_EQ(bar.size(), QSize(64, 5));
        for (int t = 0; t < 24; ++t) {
            const int x = 1 + 2 * t;
            for (int y = 1; y <= 3; ++y)
                ASSERT_EQ(bar.pixel(x, y), t < b.lit ? b.colour : qRgb(128, 128, 128)) << t;
            EXPECT_EQ(bar.pixel(x, 0), qRgb(0, 0, 0));       // the ground is opaque black
            EXPECT_EQ(bar.pixel(x + 1, 2), qRgb(0, 0, 0));   // between the ticks
        }
        EXPECT_EQ(bar.pixel(60, 2) == qRgb(0, 255, 0), b.lamp);
        EXPECT_EQ(bar.pixel(58, 2) == qRgb(0, 128, 0), b.lamp);
        EXPECT_EQ(bar.pixel(60, 0) == qRgb(0, 128, 0), b.lamp);
        EXPECT_EQ(bar.pixel(58, 0), qRgb(0, 0, 0));  // the lamp's corners stay open
        EXPECT_EQ(bar.pixel(49, 2), qRgb(0, 0, 0));  // right of the last tick
    }
}

TEST(DepthBars, IndexByDepthAndPalettes)
{
    struct { int depth, rows, index; } cases[] = {
        {4, 0, 0}, {4, 1, 0}, {4, 2, 1}, {8, 1, 2}, {8, 16, 3}, {16, 0, 4}, {16, 3, 4}, {24, 0, 5}, {12, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCellPainter::DepthBarIndex(c.depth, c.rows), c.index) << c.depth << "/" << c.rows;
}

TEST(Logo, YellowLettersFullyOutlinedOnClearGround)
{
    const QImage logo = GridLogoImage();
    ASSERT_EQ(logo.size(), QSize(135, 12));
    const QRgb yellow = qRgb(255, 255, 0);
    int letters = 0, clear = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 135; ++x) {
            const QRgb c = logo.pixel(x, y);
            if (qAlpha(c) == 0) {
                ++clear;
                continue;
            }
            EXPECT_TRUE(c == yellow || c == qRgb(0, 0, 0)) << x << "," << y;
            if (c != yellow)
                continue;
            ++letters;
            // No letter pixel touches the ground or the image's edge.
            ASSERT_TRUE(x > 0 && y > 0 && x < 134 && y < 11) << x << "," << y;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    ASSERT_NE(qAlpha(logo.pixel(x + dx, y + dy)), 0) << x << "," << y;
        }
    EXPECT_GT(letters, 100);
    EXPECT_GT(clear, 135 * 12 / 2);  // the blue ground is masked away
    // The name ends near the right edge, where the grid puts its corner.
    bool inkAtRight = false;
    for (int y = 0; y < 12; ++y)
        inkAtRight |= qAlpha(logo.pixel(134, y)) != 0 || qAlpha(logo.pixel(133, y)) != 0;
    EXPECT_TRUE(inkAtRight);
}

}  // namespace
