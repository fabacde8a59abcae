// The progress pane drawn off screen: fill, percentage and its two colours.
#include <gtest/gtest.h>

#include <QLabel>

#include <QFont>
#include <QImage>
#include <QPalette>

#include "app/PrgStatusBar.h"

using namespace quarn;

namespace {

QPalette TestPalette()
{
    QPalette pal;
    pal.setColor(QPalette::Button, QColor(200, 200, 200));
    pal.setColor(QPalette::ButtonText, QColor(255, 0, 0));
    pal.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 0, 255));
    pal.setColor(QPalette::Active, QPalette::HighlightedText, QColor(255, 255, 0));
    return pal;
}

bool Reddish(QRgb c) { return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100; }
bool Yellowish(QRgb c) { return qRed(c) > 150 && qGreen(c) > 150 && qBlue(c) < 100; }

struct Column {
    int background = 0;  // pixels of the fill colour
    int red = 0;
    int yellow = 0;
    int other = 0;
};

Column Count(const QImage& img, int x0, int x1, QRgb fill)
{
    Column c;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = x0; x < x1; ++x) {
            const QRgb p = img.pixel(x, y) | 0xFF000000u;
            if (p == fill)
                ++c.background;
            else if (Reddish(p))
                ++c.red;
            else if (Yellowish(p))
                ++c.yellow;
            else
                ++c.other;
        }
    }
    return c;
}

TEST(PrgStatusBar, DrawsTheBarInTwoColoursAt0And50And100Percent)
{
    QFont font;
    font.setPixelSize(14);
    const QRgb face = qRgb(200, 200, 200), high = qRgb(0, 0, 255);
    struct Case {
        int position;
        int split;  // first column of the unfilled part
    };
    for (const Case& c : {Case{0, 0}, Case{50, 80}, Case{100, 160}}) {
        const QImage img = CPrgStatusBar::DrawProgress(QSize(160, 18), c.position, 100, font, TestPalette());
        ASSERT_EQ(img.size(), QSize(160, 18));
        const Column filled = Count(img, 0, c.split, high);
        const Column rest = Count(img, c.split, 160, face);
        // The filled part carries only highlight-text pixels, the rest only button text.
        EXPECT_EQ(filled.red, 0) << c.position;
        EXPECT_EQ(rest.yellow, 0) << c.position;
        if (c.split > 0) {
            EXPECT_EQ(img.pixel(0, 0) | 0xFF000000u, high) << c.position;
            EXPECT_EQ(img.pixel(c.split - 1, 17) | 0xFF000000u, high) << c.position;
        }
        if (c.split < 160) {
            EXPECT_EQ(img.pixel(c.split, 0) | 0xFF000000u, face) << c.position;
        }
        // The text is there, and at 50 % it straddles the boundary in both colours.
        EXPECT_EQ(c.position == 100 || c.position == 50, filled.yellow > 0) << c.position;
        EXPECT_EQ(c.position == 0 || c.position == 50, rest.red > 0) << c.position;
    }
}

TEST(PrgStatusBar, PanesAndStates)
{
    CPrgStatusBar bar;
    EXPECT_EQ(bar.PaneText(0), QStringLiteral(" "));
    EXPECT_FALSE(bar.IsProgressShown());
    EXPECT_EQ(bar.Progress(), 0);
    EXPECT_EQ(bar.Maximum(), 100);
    EXPECT_EQ(bar.Pane(1)->contentsRect().width(), 120);
    EXPECT_EQ(bar.Pane(2)->contentsRect().width(), 80);
    EXPECT_EQ(bar.Pane(3)->contentsRect().width(), 160);
    EXPECT_EQ(bar.Pane(4)->width(), 16);
    bar.SetPaneText(2, QStringLiteral("a.bin"));
    EXPECT_EQ(bar.PaneText(2), QStringLiteral("a.bin"));
    // The count pane shows a count of any length whole, and narrows again.
    for (const char* count : {"ファイル数：1/2", "ファイル数：123456/1234567", "ファイル数：23680/150000"}) {
        const QString text = QString::fromUtf8(count);
        bar.SetPaneText(1, text);
        auto* label = static_cast<QLabel*>(bar.Pane(1));
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(text)) << count;
        EXPECT_GE(label->contentsRect().width(), 120);
    }
    bar.SetPaneText(1, QString());
    EXPECT_EQ(bar.Pane(1)->contentsRect().width(), 120);
    // A prompt is shown over pane 0 and the idle text returns after it.
    bar.showMessage(QStringLiteral("ファイルを開く"));
    EXPECT_EQ(bar.PaneText(0), QStringLiteral("ファイルを開く"));
    bar.clearMessage();
    EXPECT_EQ(bar.PaneText(0), QStringLiteral(" "));
    // An out-of-range position never draws outside the pane.
    const QImage img = CPrgStatusBar::DrawProgress(QSize(40, 10), 250, 100, QFont(), TestPalette());
    EXPECT_EQ(img.size(), QSize(40, 10));
}

}  // namespace
