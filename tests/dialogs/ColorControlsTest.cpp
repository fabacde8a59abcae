// The colour button, the colour text, the chooser with its system-colour
// button, and the link label.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>

#include "dialogs/ColorButton.h"
#include "dialogs/ColorChooser.h"
#include "dialogs/ColorLabel.h"
#include "document/Settings.h"
#include "ui/SysColors.h"

using namespace quarn;

namespace {

// grab() renders the widget into a pixmap even when it was never shown, so most paint checks here
// need no window on screen.
QColor PixelAt(QWidget& w, QPoint p) { return w.grab().toImage().pixelColor(p); }

// A colour value holds red in the lowest byte, then green, then blue: 0x000080FF reads as 255,
// 128, 0. With 01 in the top byte it means the system colour, whatever the lower three bytes hold.
TEST(ColorText, SystemOrRedGreenBlueInThatOrder)
{
    const struct {
        uint32_t value;
        const char* text;
    } cases[] = {
        {0x01000000, "現在の色： システムウィンドウ色"},
        {0x01FFFFFF, "現在の色： システムウィンドウ色"},
        {0x000080FF, "現在の色： RGB( 255, 128, 0 )"},
        {0x00000000, "現在の色： RGB( 0, 0, 0 )"},
        {0x00FFFFFF, "現在の色： RGB( 255, 255, 255 )"},
        {0x00030201, "現在の色： RGB( 1, 2, 3 )"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorText(c.value), c.text) << std::hex << c.value;
}

// The button keeps the setting, not a resolved colour. A palette change must therefore show at the
// next paint without another SetColor.
TEST(ColorButton, PaintsTheSettingItHoldsAtPaintTime)
{
    CColorButton button;
    button.resize(80, 24);
    // The centre of the 80 by 24 button, well away from the frame.
    const QPoint centre(40, 12);
    // Never set: the system window colour, not whatever the memory held.
    EXPECT_EQ(button.Color(), kSystemWindowColour);
    EXPECT_EQ(PixelAt(button, centre), button.palette().color(QPalette::Base));

    // The two-argument setColor writes the colour for all palette groups, the disabled one
    // included.
    QPalette changed = button.palette();
    changed.setColor(QPalette::Base, QColor(10, 200, 30));
    button.setPalette(changed);
    EXPECT_EQ(PixelAt(button, centre), QColor(10, 200, 30));

    // Disabled, it still shows the colour it holds, and the system one is not the greyed one.
    changed.setColor(QPalette::Disabled, QPalette::Base, QColor(99, 99, 99));
    button.setPalette(changed);
    // Only the disabled group was given the grey above, so reading the base colour from the
    // current group would paint 99, 99, 99 here.
    button.setEnabled(false);
    EXPECT_EQ(PixelAt(button, centre), QColor(10, 200, 30));
    button.SetColor(0x000080FF);
    EXPECT_EQ(PixelAt(button, centre), QColor(255, 128, 0));
}

TEST(ColorButton, PressedSwatchMovesOneRightAndDown)
{
    CColorButton button;
    button.resize(80, 24);
    button.SetColor(0x000000FF);
    // Paints once before the swatch rectangle is read; the pressed state below is painted before
    // reading as well.
    button.grab();
    const QRect up = button.FocusRect();
    ASSERT_FALSE(up.isEmpty());
    // The swatch lies one pixel inside the frame's interior.
    EXPECT_EQ(PixelAt(button, up.topLeft()), QColor(255, 0, 0));
    button.setDown(true);
    const QImage down = button.grab().toImage();
    EXPECT_EQ(button.FocusRect(), up.translated(1, 1));
    // The lower right corner of the old rectangle moved by one pixel is the corner of the new one.
    // Finding the colour there shows that the swatch moved as a whole and was not clipped to its
    // old place.
    EXPECT_EQ(down.pixelColor(up.bottomRight() + QPoint(1, 1)), QColor(255, 0, 0));
}

// The fifth is taken in whole numbers before multiplying: a width of 224 gives 44 * 3 - 6 = 126.
// The old button starts 4 further right and takes the rest: 10 + 126 + 4 = 140, and 234 - 140 =
// 94.
TEST(ColorSplit, AddedButtonTakesThreeFifthsLessSixNeverNegative)
{
    // The narrow cases clamp late. For width 9 the sum is 1 * 3 - 6 = -3, so the added width
    // becomes 0, but the old button starts at -3 + 4 = 1 and gets 8. For width 3 the start would
    // be -2 and is held at 0.
    const struct {
        int left, right;
        CColorSplit want;
    } cases[] = {
        {0, 200, {0, 114, 118, 82}},
        {10, 234, {10, 126, 140, 94}},
        {0, 9, {0, 0, 1, 8}},
        {0, 3, {0, 0, 0, 3}},
        {0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const CColorSplit s = SplitColorButtons(c.left, c.right);
        EXPECT_EQ(s.addedLeft, c.want.addedLeft) << c.right - c.left;
        EXPECT_EQ(s.addedWidth, c.want.addedWidth) << c.right - c.left;
        EXPECT_EQ(s.oldLeft, c.want.oldLeft) << c.right - c.left;
        EXPECT_EQ(s.oldWidth, c.want.oldWidth) << c.right - c.left;
    }
}

TEST(ColorChooser, SystemButtonSharesThePlaceOfTheCustomColourButton)
{
    CQuarnColorDialog dialog(QColor(1, 2, 3));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The button is found by its number as object name and must be the same one the accessor
    // returns.
    QPushButton* sys = dialog.findChild<QPushButton*>(QStringLiteral("1000"));
    ASSERT_EQ(sys, dialog.SysColorButton());
    EXPECT_EQ(sys->text(), QStringLiteral("システムカラー使用(&Y)"));
    QPushButton* add = dialog.AddCustomButton();
    ASSERT_NE(add, nullptr);
    ASSERT_EQ(sys->parentWidget(), add->parentWidget());
    // The pair sits in the chooser's layout, as wide as its column.
    EXPECT_GE(add->parentWidget()->width(), add->sizeHint().width());
    EXPECT_GT(add->parentWidget()->y(), dialog.height() / 2);
    // Both buttons are children of one container and their geometry is relative to it, so the
    // split is computed from 0 over the container's width.
    const CColorSplit s = SplitColorButtons(0, add->parentWidget()->width());
    EXPECT_EQ(sys->geometry().left(), s.addedLeft);
    EXPECT_EQ(sys->width(), s.addedWidth);
    EXPECT_EQ(add->geometry().left(), s.oldLeft);
    EXPECT_EQ(add->width(), s.oldWidth);
    EXPECT_EQ(sys->y(), add->y());
    EXPECT_TRUE(sys->isVisible());

    // Tab goes from the added button to the old one, and reaches the added one from before.
    sys->setFocus();
    // Keys go to whichever widget has the focus, as real typing does; each step thus starts where
    // the previous one ended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), add);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), sys);
    // One more step back has to leave the pair. Landing on the old button again would mean that
    // the two only pass the focus between themselves.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_NE(QApplication::focusWidget(), add);
}

// Runs ChooseColorSetting; `act` gets the chooser while it is up.
bool Choose(uint32_t& value, std::array<uint32_t, 16>& custom, const std::function<void(CQuarnColorDialog*)>& act,
            CColorButton* button = nullptr, QLabel* text = nullptr)
{
    // Fires inside the chooser's modal loop. An ASSERT in the lambda leaves only the lambda, not
    // the test that called it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CQuarnColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
    return ChooseColorSetting(nullptr, value, custom, button, text);
}

// Sixteen distinct greys, so that a swapped or lost slot shows up. Slot i holds i * 10 in each
// channel: slot 3 is 30, 30, 30, and slot 15 reaches 150, which still fits a byte without carrying
// into the next.
std::array<uint32_t, 16> SomeCustomColours()
{
    std::array<uint32_t, 16> c{};
    for (uint32_t i = 0; i < 16; ++i)
        c[i] = 0x00010101 * (i * 10);
    return c;
}

TEST(ColorChooser, SystemButtonStoresExactlyTheSentinelWhateverIsSelected)
{
    uint32_t value = 0x00112233;
    auto custom = SomeCustomColours();
    CColorButton button;
    QLabel text;
    EXPECT_TRUE(Choose(
        value, custom,
        [](CQuarnColorDialog* d) {
            EXPECT_EQ(d->currentColor(), QColor(0x33, 0x22, 0x11));
            // A different colour is selected just before the click; the stored value must be the
            // sentinel alone, with nothing of 9, 9, 9 mixed into its low bytes.
            d->setCurrentColor(QColor(9, 9, 9));
            QTest::mouseClick(d->SysColorButton(), Qt::LeftButton);
        },
        &button, &text));
    EXPECT_EQ(value, kSystemWindowColour);
    EXPECT_EQ(button.Color(), kSystemWindowColour);
    EXPECT_EQ(text.text(), QStringLiteral("現在の色： システムウィンドウ色"));
}

// Starts from the sentinel and ends on an ordinary colour, so the top byte has to be cleared as
// well.
TEST(ColorChooser, OkStoresThePlainColourAndTakesCustomColoursBack)
{
    uint32_t value = kSystemWindowColour;
    auto custom = SomeCustomColours();
    CColorButton button;
    QLabel text;
    EXPECT_TRUE(Choose(
        value, custom,
        [](CQuarnColorDialog* d) {
            // The sentinel opens on the system window colour.
            EXPECT_EQ(d->currentColor(), GetSysColor(SysColor::Window));
            // Qt keeps its custom colours in one static table. The caller's sixteen must have been
            // copied into it by the time the chooser is up.
            EXPECT_EQ(QColorDialog::customColor(3), QColor(30, 30, 30));
            QColorDialog::setCustomColor(5, QColor(1, 2, 3));
            d->setCurrentColor(QColor(255, 128, 0));
            d->accept();
        },
        &button, &text));
    EXPECT_EQ(value, 0x000080FFu);
    EXPECT_EQ(button.Color(), 0x000080FFu);
    EXPECT_EQ(text.text(), QStringLiteral("現在の色： RGB( 255, 128, 0 )"));
    auto want = SomeCustomColours();
    // The colour 1, 2, 3 comes back packed as 0x00030201, and the other fifteen slots must be
    // unchanged.
    want[5] = 0x00030201;
    EXPECT_EQ(custom, want);
}

TEST(ColorChooser, CancelLeavesValueAndCustomColours)
{
    uint32_t value = 0x00445566;
    auto custom = SomeCustomColours();
    CColorButton button;
    button.SetColor(value);
    EXPECT_FALSE(Choose(
        value, custom,
        [](CQuarnColorDialog* d) {
            // Changes Qt's table, not the caller's array. After a cancel that edit must not be
            // copied back.
            QColorDialog::setCustomColor(0, QColor(7, 7, 7));
            d->setCurrentColor(QColor(9, 9, 9));
            d->reject();
        },
        &button));
    EXPECT_EQ(value, 0x00445566u);
    EXPECT_EQ(button.Color(), 0x00445566u);
    EXPECT_EQ(custom, SomeCustomColours());
}

TEST(ColorLabel, DrawsUnderlinedInItsOwnColour)
{
    QWidget parent;
    parent.resize(200, 40);
    auto* label = new CColorLabel(QStringLiteral("www"), &parent);
    label->setGeometry(0, 0, 200, 40);
    EXPECT_EQ(label->m_crText, 0x00FF0000u);
    // Counts exact matches only, so blended pixels at the edges of the glyphs are left out.
    auto countOf = [&](QColor c) {
        const QImage img = label->grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) == c;
        return n;
    };
    const int blue = countOf(QColor(0, 0, 255));
    EXPECT_GT(blue, 0);
    // The field is assigned directly, without any setter; the next grab paints with the new value.
    label->m_crText = 0x000000FF;
    EXPECT_EQ(countOf(QColor(0, 0, 255)), 0);
    EXPECT_GT(countOf(QColor(255, 0, 0)), 0);
    // The underline is a full run of the text's colour along one row.
    const QImage img = label->grab().toImage();
    // Looks for the longest unbroken horizontal run of red. The strokes of "www" give only short
    // runs, so one longer than half the text's width must be the underline.
    int longest = 0;
    for (int y = 0; y < img.height(); ++y) {
        int run = 0;
        for (int x = 0; x < img.width(); ++x) {
            run = img.pixelColor(x, y) == QColor(255, 0, 0) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_GT(longest, QFontMetrics(parent.font()).horizontalAdvance(QStringLiteral("www")) / 2);
}

}  // namespace
