// The version box: the reveal of its icon and the mail link.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "dialogs/AboutDlg.h"
#include "dialogs/ColorLabel.h"
#include "res/Texts.h"
#include "ui/PixelArt.h"
#include "ui/SysColors.h"

using namespace quarn;

namespace {

// Steps the reveal by hand from counter 4 down to 0 and checks the 32 by 32 picture pixel by pixel
// at each stage. RevealStep is called directly, so the result doesn't depend on when a real timer
// tick arrives.
TEST(AboutDlg, IconShowsThroughAThinningGridAndTheTimerStops)
{
    CAboutDlg dlg;
    dlg.show();
    EXPECT_TRUE(dlg.IsRevealRunning());
    const QImage icon = AppIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor face = GetSysColor(SysColor::BtnFace, dlg.palette());
    for (int counter = 4; counter >= 0; --counter) {
        ASSERT_EQ(dlg.RevealCounter(), counter);
        const QImage shown = dlg.RevealImage();
        int visible = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // A pixel shows when both its remainders modulo 4 reach the counter. At 4 none
                // can, at 3 one pixel of each 4 by 4 cell does, at 0 all do.
                const bool shows = x % 4 >= counter && y % 4 >= counter;
                const QColor c = shown.pixelColor(x, y);
                // Only fully opaque icon pixels are compared, since a translucent one would be
                // blended with the face colour behind it.
                if (shows && qAlpha(icon.pixel(x, y)) == 255) {
                    EXPECT_EQ(c, icon.pixelColor(x, y)) << counter << " " << x << "," << y;
                }
                if (!shows) {
                    EXPECT_EQ(c, face) << counter << " " << x << "," << y;
                }
                visible += shows;
            }
        // The picture holds 8 by 8 = 64 cells, each showing (4 - counter) squared pixels: counter
        // 1 gives 64 * 9 = 576.
        EXPECT_EQ(visible, 64 * (4 - counter) * (4 - counter)) << counter;
        if (counter > 0)
            dlg.RevealStep();
    }
    EXPECT_FALSE(dlg.IsRevealRunning()) << "stopped after the fourth tick";
    // What the dialog paints at the place of 1013.
    const QImage painted = dlg.grab(dlg.IconRect()).toImage();
    EXPECT_EQ(painted.pixelColor(16, 16), dlg.RevealImage().pixelColor(16, 16));
}

TEST(AboutDlg, LinkTurnsRedUnderThePointerAndOpensTheMailAddress)
{
    std::vector<QString> opened;
    SetMailOpenerHook([&](const QString& url) { opened.push_back(url); });
    CAboutDlg dlg;
    dlg.show();
    CColorLabel* link = dlg.Link();
    EXPECT_EQ(link->text().toStdString(), res::kContactAddress);
    auto colour = [&] { return link->m_crText; };
    // Colours are packed with red in the lowest byte, so 0x00FF0000 is blue and 0x000000FF is red.
    const uint32_t blue = 0x00FF0000, red = 0x000000FF;
    EXPECT_EQ(colour(), blue);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(link, &enter);
    EXPECT_EQ(colour(), red);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_EQ(colour(), blue);

    QTest::mouseClick(&dlg, Qt::LeftButton, {}, link->geometry().bottomRight() + QPoint(30, 0));
    EXPECT_TRUE(opened.empty()) << "beside the link nothing happens";
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toStdString(), std::string("mailto:") + res::kContactAddress);
    EXPECT_TRUE(dlg.isVisible());
    // The hook refers to the local vector, so it has to be removed before that vector is
    // destroyed.
    SetMailOpenerHook({});
}

TEST(AboutDlg, OkEnterAndEscCloseIt)
{
    // Key 0 stands for a mouse click on the button named "1" instead of a key press.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Escape), 0}) {
        CAboutDlg dlg;
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        if (key)
            QTest::keyClick(&dlg, Qt::Key(key));
        else
            QTest::mouseClick(dlg.findChild<QWidget*>("1"), Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible()) << key;
    }
}

}  // namespace
