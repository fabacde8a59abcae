// The slide show settings dialog: its opening state, the enabling rules, the
// colour and zoom controls, and what OK and Cancel hand back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <functional>

#include "dialogs/ColorButton.h"
#include "dialogs/ColorChooser.h"
#include "res/Dialogs.h"
#include "slideshow/SlideOptionDlg.h"
#include "ui/MessageBox.h"
#include "ui/UpDown.h"

using namespace quarn;
using namespace quarn::res;

namespace {

// Each test builds a CSlideOptionDlg from a CSlideValues, drives it with mouse and key events or
// direct calls, and compares the widgets and Values() with what is expected. Widgets are found by
// resource id through Item(), and the helpers here cast the result without checking it, so Checked
// needs the id of a button and Text that of a label. Tests that send input show the dialog and
// wait for its exposure first. Prompts are caught by a message hook that holds a local vector by
// reference, so the hook is taken off again before the vector goes.
bool Checked(const CSlideOptionDlg& d, int id) { return qobject_cast<QAbstractButton*>(d.Item(id))->isChecked(); }
bool Enabled(const CSlideOptionDlg& d, int id) { return d.Item(id)->isEnabled(); }
QString Text(const CSlideOptionDlg& d, int id) { return qobject_cast<QLabel*>(d.Item(id))->text(); }

// The dialog is never shown here, so all of this state has to be in place when the constructor
// returns.
TEST(SlideOption, OpensWithTheDefaults)
{
    CSlideOptionDlg d{CSlideValues{}};
    EXPECT_EQ(d.windowTitle(), QStringLiteral("スライドショーの設定"));
    const struct {
        int id;
        bool checked;
    } checks[] = {
        {IDC_SS_USE_SPACE, true},         {IDC_SS_USE_LBUTTON, true},      {IDC_SS_USE_TIME, false},
        {IDC_SS_KIND_COLOR_INFO, true},   {IDC_SS_KIND_COLOR_SET, false},  {IDC_SS_KIND_MASK_INFO, true},
        {IDC_SS_KIND_MASK_ALWAYS, false}, {IDC_SS_KIND_MASK_NEVER, false}, {IDC_SS_KIND_RATIO_INFO, true},
        {IDC_SS_KIND_RATIO_SET, false},
    };
    for (const auto& c : checks)
        EXPECT_EQ(Checked(d, c.id), c.checked) << c.id;
    // Each of these hangs on a choice that is off by default: the time controls on USE_TIME, the
    // colour pair on COLOR_SET, the ratio pair on RATIO_SET.
    for (int id : {IDC_SS_TIME_LABEL, IDC_SS_TIME, IDC_SS_TIME_SPIN, IDC_SS_COLOR, IDC_SS_COLOR_TEXT, IDC_SS_RATIO,
                   IDC_SS_RATIO_TEXT})
        EXPECT_FALSE(Enabled(d, id)) << id;
    EXPECT_EQ(d.SecondsBox()->text(), QStringLiteral("3"));
    EXPECT_EQ(Text(d, IDC_SS_COLOR_TEXT), QStringLiteral("現在の色： システムウィンドウ色"));
    // The slider holds a zoom step and not a percentage: step 3 reads 100%, and the tests below
    // meet 0 as 25%, 1 as 50% and 6 as 400%.
    EXPECT_EQ(d.Slider()->value(), 3);
    EXPECT_EQ(Text(d, IDC_SS_RATIO_TEXT), QStringLiteral("100%"));
    EXPECT_EQ(d.ColorButton()->Color(), kSystemWindowColour);
    for (int id : {IDC_SS_COLOR_ICON, IDC_SS_SWITCH_ICON, IDC_SS_MASK_ICON, IDC_SS_RATIO_ICON})
        EXPECT_FALSE(qobject_cast<QLabel*>(d.Item(id))->pixmap().isNull()) << id;

    // Tab order is the template's, the swatch button in its place, each radio
    // group reached once at its checked button, the slider after OK and Cancel.
    std::vector<int> order;
    // Qt's focus chain is a ring, so the walk ends when it comes back to the widget it started
    // from.
    QWidget* w = d.Item(IDC_SS_USE_SPACE);
    do {
        // Keeps direct children that accept Tab, which leaves out the inner parts of compound
        // widgets. The test looks at the focus policy and not at the enabled state, so the
        // disabled time, colour and ratio controls still count. The object name has to be the
        // resource id in decimal, or toInt gives 0.
        if (w->parentWidget() == &d && (w->focusPolicy() & Qt::TabFocus))
            order.push_back(w->objectName().toInt());
        w = w->nextInFocusChain();
    } while (w != d.Item(IDC_SS_USE_SPACE));
    const std::vector<int> want = {IDC_SS_USE_SPACE,       IDC_SS_USE_LBUTTON,     IDC_SS_USE_TIME,
                                   IDC_SS_TIME,            IDC_SS_KIND_COLOR_INFO, IDC_SS_COLOR,
                                   IDC_SS_KIND_MASK_INFO,  IDC_SS_KIND_RATIO_INFO, 1,
                                   2,                      IDC_SS_RATIO};
    EXPECT_EQ(order, want);
}

TEST(SlideOption, ClicksEnableTheirControlsAndTheGroupsStayApart)
{
    CSlideOptionDlg d{CSlideValues{}};
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // Clicks 4 pixels from the left edge at mid height, where the indicator is. Qt's check boxes
    // and radio buttons ignore clicks beyond their indicator and label, so the centre of a wide
    // one could miss.
    auto click = [&](int id) { QTest::mouseClick(d.Item(id), Qt::LeftButton, {}, QPoint(4, d.Item(id)->height() / 2)); };

    // One button is chosen in each group before any check is read back. Qt makes sibling radio
    // buttons exclusive by default, so without separate groups the later clicks would clear the
    // earlier ones.
    click(IDC_SS_KIND_COLOR_SET);
    EXPECT_TRUE(Enabled(d, IDC_SS_COLOR));
    EXPECT_TRUE(Enabled(d, IDC_SS_COLOR_TEXT));
    click(IDC_SS_KIND_MASK_NEVER);
    click(IDC_SS_KIND_RATIO_SET);
    EXPECT_TRUE(Enabled(d, IDC_SS_RATIO));
    EXPECT_TRUE(Enabled(d, IDC_SS_RATIO_TEXT));
    // Each group keeps its own check.
    EXPECT_TRUE(Checked(d, IDC_SS_KIND_COLOR_SET));
    EXPECT_TRUE(Checked(d, IDC_SS_KIND_MASK_NEVER));
    EXPECT_TRUE(Checked(d, IDC_SS_KIND_RATIO_SET));
    click(IDC_SS_KIND_COLOR_INFO);
    EXPECT_FALSE(Enabled(d, IDC_SS_COLOR));
    EXPECT_FALSE(Enabled(d, IDC_SS_COLOR_TEXT));
    EXPECT_TRUE(Checked(d, IDC_SS_KIND_MASK_NEVER));
    click(IDC_SS_KIND_RATIO_INFO);
    EXPECT_FALSE(Enabled(d, IDC_SS_RATIO));

    // The box starts off, so the first click enables the time controls and the second disables
    // them again.
    click(IDC_SS_USE_TIME);
    EXPECT_TRUE(Enabled(d, IDC_SS_TIME_LABEL));
    EXPECT_TRUE(Enabled(d, IDC_SS_TIME));
    click(IDC_SS_USE_TIME);
    EXPECT_FALSE(Enabled(d, IDC_SS_TIME_LABEL));
    EXPECT_FALSE(Enabled(d, IDC_SS_TIME));

    // The slider's ends, and the spin's.
    QSlider* slider = d.Slider();
    click(IDC_SS_KIND_RATIO_SET);
    slider->setFocus();
    // End goes to step 6, and Right from there must stay at 6. Home goes to step 0, and one Right
    // leaves step 1, the ratio checked after OK.
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(Text(d, IDC_SS_RATIO_TEXT), QStringLiteral("400%"));
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(slider->value(), 6);
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(Text(d, IDC_SS_RATIO_TEXT), QStringLiteral("25%"));
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(Text(d, IDC_SS_RATIO_TEXT), QStringLiteral("50%"));
    QLineEdit* seconds = d.SecondsBox();
    CUpDown* spin = d.SecondsSpin();
    // Third click on this box, so timed advance is on from here to the OK below.
    click(IDC_SS_USE_TIME);
    EXPECT_TRUE(Enabled(d, IDC_SS_TIME_SPIN));
    // From 2, two steps down give 1 and then stay at 1; from 59, two steps up give 60 and stay at
    // 60.
    seconds->setText(QStringLiteral("2"));
    spin->Step(-1);
    spin->Step(-1);
    EXPECT_EQ(seconds->text(), QStringLiteral("1"));
    seconds->setText(QStringLiteral("59"));
    spin->Step(+1);
    spin->Step(+1);
    EXPECT_EQ(seconds->text(), QStringLiteral("60"));

    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The values follow the last state of each control: colour back on INFO (0), mask on NEVER
    // (2), ratio on SET (1) with slider step 1, and 60 seconds.
    const CSlideValues& v = d.Values();
    EXPECT_EQ(v.kindColor, 0u);
    EXPECT_EQ(v.kindMask, 2u);
    EXPECT_EQ(v.kindRatio, 1u);
    EXPECT_EQ(v.ratio, 1u);
    EXPECT_EQ(v.useTime, 1u);
    EXPECT_EQ(v.time, 60u);
}

TEST(SlideOption, DisabledControlsKeepTheirValuesAndAllAdvancesMayBeOff)
{
    CSlideValues in;
    // Colours are stored with red in the lowest byte: 0x000080FF is red 0xFF = 255, green 0x80 =
    // 128, blue 0.
    in.color = 0x000080FF;
    in.ratio = 6;
    in.useSpace = in.useLButton = in.useTime = 0;
    CSlideOptionDlg d(in);
    EXPECT_FALSE(Enabled(d, IDC_SS_COLOR));
    EXPECT_EQ(Text(d, IDC_SS_COLOR_TEXT), QStringLiteral("現在の色： RGB( 255, 128, 0 )"));
    EXPECT_EQ(d.ColorButton()->Color(), 0x000080FFu);
    // A fixed size puts (30, 10) in the middle of the swatch, away from the button's frame; grab()
    // paints it without showing the dialog.
    d.ColorButton()->resize(60, 20);
    EXPECT_EQ(d.ColorButton()->grab().toImage().pixelColor(30, 10), QColor(255, 128, 0));
    EXPECT_EQ(d.Slider()->value(), 6);
    EXPECT_EQ(Text(d, IDC_SS_RATIO_TEXT), QStringLiteral("400%"));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Values().color, 0x000080FFu);
    EXPECT_EQ(d.Values().ratio, 6u);
    EXPECT_EQ(d.Values().useSpace + d.Values().useLButton + d.Values().useTime, 0u);
}

// A stored interval outside 1 to 60 reaches the edit as stored; the range
// prompt shows as soon as the dialog is up, and OK is refused until the user
// corrects it.
TEST(SlideOption, OutOfRangeValues)
{
    std::vector<std::string> messages;
    SetMessageBoxHook([&](const std::string& text) { messages.push_back(text); });
    // One value below the range, one above it, and the largest uint32_t, which would read -1 if it
    // passed through a signed 32-bit integer.
    for (uint32_t time : {0u, 99u, 4294967295u}) {
        messages.clear();
        CSlideValues in;
        in.time = time;
        in.useTime = 1;
        // 5 matches none of the three mask buttons, so the group opens with no check.
        in.kindMask = 5;
        CSlideOptionDlg d(in);
        EXPECT_EQ(d.SecondsBox()->text(), QString::number(time));
        for (int id : {IDC_SS_KIND_MASK_INFO, IDC_SS_KIND_MASK_ALWAYS, IDC_SS_KIND_MASK_NEVER})
            EXPECT_FALSE(Checked(d, id)) << id;
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        // The prompt may come from the event loop after show() returns, so this keeps processing
        // events until it has arrived.
        QTRY_COMPARE(messages.size(), size_t(1));
        EXPECT_EQ(messages[0], "1 から 60 までの整数を入力してください。") << time;
        EXPECT_EQ(d.SecondsBox()->text(), QString::number(time)) << "nothing is clamped behind the user's back";

        // The refused OK adds a second prompt, leaves the dialog up and puts the focus on the
        // edit.
        d.accept();
        EXPECT_TRUE(d.isVisible()) << time;
        EXPECT_EQ(messages.size(), 2u);
        EXPECT_EQ(QApplication::focusWidget(), d.SecondsBox());
        // The arrows start from the nearer end of the range.
        d.SecondsSpin()->Step(time == 0 ? +1 : -1);
        // 0 counts as 1, so a step up gives 2; 99 and 4294967295 count as 60, so a step down gives
        // 59.
        EXPECT_EQ(d.SecondsBox()->text(), QStringLiteral("%1").arg(time == 0 ? 2 : 59));
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.Values().time, time == 0 ? 2u : 59u);
        EXPECT_EQ(d.Values().kindMask, 5u) << "a group with no check hands back what came in";
    }
    // A stored value inside the range opens without a prompt.
    messages.clear();
    CSlideOptionDlg d{CSlideValues{}};
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // Gives a delayed prompt time to appear; without the wait the check could pass before one had
    // its chance.
    QTest::qWait(20);
    EXPECT_TRUE(messages.empty());
    SetMessageBoxHook({});
}

TEST(SlideOption, UnacceptableSecondsKeepTheDialogOpen)
{
    std::vector<std::string> messages;
    SetMessageBoxHook([&](const std::string& text) { messages.push_back(text); });
    CSlideValues in;
    in.useTime = 1;
    CSlideOptionDlg d(in);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QLineEdit* edit = d.SecondsBox();
    // Whatever is typed is held at OK until it is an integer from 1 to 60.
    for (const char* text : {"", "0", "61", "1x"}) {
        // Emptied for each text, so that one prompt per refused OK can be counted.
        messages.clear();
        d.SecondsBox()->setFocus();
        // With everything selected, the typed keys replace the old text. The empty string types
        // nothing, so Backspace deletes the selection instead. For "1x" the edit has to take the
        // x, since a bare 1 would be accepted.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(text));
        if (!*text)
            QTest::keyClick(edit, Qt::Key_Backspace);
        d.accept();
        EXPECT_TRUE(d.isVisible()) << text;
        ASSERT_EQ(messages.size(), 1u) << text;
        EXPECT_EQ(messages[0], "1 から 60 までの整数を入力してください。");
        EXPECT_EQ(QApplication::focusWidget(), d.SecondsBox()) << text;
    }
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("12"));
    d.accept();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.Values().time, 12u);
    SetMessageBoxHook({});
}

// Runs the colour button's chooser; `act` gets it while it is up.
void ClickColourButton(CSlideOptionDlg& d, const std::function<void(CQuarnColorDialog*)>& act)
{
    // The click below does not return while the chooser is open, so the action is queued first and
    // runs inside the chooser's event loop. `act` has to close the chooser, or the click never
    // returns.
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<CQuarnColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        act(chooser);
    });
    QTest::mouseClick(d.ColorButton(), Qt::LeftButton);
}

TEST(SlideOption, ColourButtonRunsTheChooserOnTheDialogsCopies)
{
    CSlideValues in;
    in.kindColor = 1;
    // One value in every slot makes a change to a single custom colour show up.
    in.customColors.fill(0x00102030);
    CSlideOptionDlg d(in);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    ASSERT_TRUE(Enabled(d, IDC_SS_COLOR));

    ClickColourButton(d, [](CQuarnColorDialog* c) {
        QColorDialog::setCustomColor(2, QColor(9, 9, 9));
        c->setCurrentColor(QColor(1, 2, 3));
        c->reject();
    });
    // QColorDialog keeps its custom colours in static storage, so the change to slot 2 outlives
    // the cancelled chooser; the dialog's own copy must not pick it up.
    EXPECT_EQ(d.Values().color, kSystemWindowColour);
    EXPECT_EQ(d.Values().customColors, in.customColors);

    ClickColourButton(d, [](CQuarnColorDialog* c) {
        QColorDialog::setCustomColor(2, QColor(9, 9, 9));
        c->setCurrentColor(QColor(255, 128, 0));
        c->accept();
    });
    // Values() already holds the accepted colour while the settings dialog is still open, before
    // its own OK.
    EXPECT_EQ(d.Values().color, 0x000080FFu);
    EXPECT_EQ(d.Values().customColors[2], 0x00090909u);
    EXPECT_EQ(Text(d, IDC_SS_COLOR_TEXT), QStringLiteral("現在の色： RGB( 255, 128, 0 )"));
    EXPECT_EQ(d.ColorButton()->Color(), 0x000080FFu);

    // The button both picks the system colour and closes the chooser; the current colour 7, 7, 7
    // is dropped.
    ClickColourButton(d, [](CQuarnColorDialog* c) {
        c->setCurrentColor(QColor(7, 7, 7));
        QTest::mouseClick(c->SysColorButton(), Qt::LeftButton);
    });
    EXPECT_EQ(d.Values().color, kSystemWindowColour);
    EXPECT_EQ(Text(d, IDC_SS_COLOR_TEXT), QStringLiteral("現在の色： システムウィンドウ色"));
    d.reject();
}

}  // namespace
