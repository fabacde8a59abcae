// Filters, dialog templates, system colours and window placement.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <QCheckBox>
#include <QGroupBox>
#include <QSettings>
#include <QWidget>

#include "common/TimBuilder.h"
#include "document/RegistryKey.h"
#include "document/Settings.h"
#include "res/Dialogs.h"
#include "res/Strings.h"
#include "ui/DialogBuilder.h"
#include "ui/FileFilter.h"
#include "ui/SysColors.h"
#include "ui/WindowPlacement.h"

using namespace quarn;

// Table strings hold texts and patterns in turn, each closed by a bar. "Pictures|*.bmp;*.tim|"
// gives one filter: the semicolon becomes a space and the patterns go in brackets after the text,
// which keeps any brackets of its own.
TEST(FileFilter, TableStringsBecomeNameFilters)
{
    struct Case {
        const char* table;
        QStringList want;
    };
    const Case cases[] = {
        // "*.*" means every file, with or without a dot in its name.
        {LoadStringText(str::OpenFilter), {"全てのﾌｧｲﾙ (*.*) (*)", "Tim形式画像ファイル (*.tim) (*.tim)"}},
        {LoadStringText(str::CollectionFilter), {"Quarn コレクションファイル(*.col) (*.col)"}},
        {"Pictures|*.bmp;*.tim|", {"Pictures (*.bmp *.tim)"}},
        {"", {}},
        {"Odd|", {}},  // a text without its patterns is dropped
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameFiltersFromTable(c.table), c.want) << c.table;
}

TEST(DialogBuilder, BrowsePanelControlsByIdAtTheirPlaces)
{
    QWidget host;
    const res::CDlgTemplate* tmpl = res::FindDialogTemplate(res::IDD_BROWSE_OPTION);
    ASSERT_NE(tmpl, nullptr);
    const QSize size = BuildDialog(*tmpl, &host);
    // The expected pixels come from the host's own font, so the test holds whatever font the
    // machine has. 193 by 78 are dialog units, not pixels.
    const CDialogUnits du(host.font());
    EXPECT_EQ(size, QSize(du.X(193), du.Y(78)));
    EXPECT_EQ(host.size(), size);

    // The cast gives null both for an unknown id and for a control of another class, so the
    // assertion below covers both.
    auto* sub = qobject_cast<QCheckBox*>(DialogItem(&host, res::IDC_SUBFOLDER));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->text(), QStringLiteral("サブフォルダも検索する(&F):"));
    EXPECT_EQ(sub->geometry(), du.Rect(37, 16, 98, 12));
    EXPECT_TRUE(sub->isEnabled());
    for (int id : {res::IDC_STR, res::IDC_MOV}) {
        ASSERT_NE(DialogItem(&host, id), nullptr) << id;
        EXPECT_FALSE(DialogItem(&host, id)->isEnabled()) << id;
    }
    // The group box lies behind the boxes it frames, or it would take their clicks.
    auto* group = host.findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    // Qt stacks siblings in the order of children(), later ones on top, so index 0 is the bottom
    // of the pile.
    EXPECT_EQ(host.children().indexOf(group), 0);
    EXPECT_EQ(group->title(), QStringLiteral("ブラウズオプション"));
}

TEST(DialogBuilder, UnitsFollowTheFont)
{
    QFont small;
    small.setPixelSize(10);
    QFont large;
    large.setPixelSize(20);
    const CDialogUnits a(small), b(large);
    EXPECT_GT(b.X(100), a.X(100));
    EXPECT_GT(b.Y(100), a.Y(100));
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height, so 4 and 8 units give the bases back without rounding.
    EXPECT_EQ(a.X(4), a.BaseX());
    EXPECT_EQ(a.Y(8), a.BaseY());
}

TEST(SysColors, SettingsColoursAndTheSystemWindowColour)
{
    QPalette pal;
    pal.setColor(QPalette::Base, QColor(1, 2, 3));
    // This setting value stands for the palette's Base colour and is not read as red, green and
    // blue, so it follows the palette passed in.
    EXPECT_EQ(ColorFromSetting(kSystemWindowColour, pal), QColor(1, 2, 3));
    // The low byte is red: 0x40 red, 0x80 green, 0xFF blue. The next check packs the same colour
    // back.
    EXPECT_EQ(ColorFromSetting(0x00FF8040, pal), QColor(0x40, 0x80, 0xFF));  // 0x00BBGGRR
    EXPECT_EQ(ColorToSetting(QColor(0x40, 0x80, 0xFF)), 0x00FF8040u);
    pal.setColor(QPalette::Active, QPalette::Highlight, Qt::red);
    EXPECT_EQ(GetSysColor(SysColor::Highlight, pal), QColor(Qt::red));
}

// Gives each test a settings directory of its own and a window at a known place, so that nothing
// saved by another test or by the user is read back.
class PlacementTest : public ::testing::Test {
protected:
    PlacementTest()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(store.File("")));
        window.setGeometry(100, 120, 400, 300);
    }
    // The assertion leaves just this helper when the key can't be opened; the calling test goes
    // on.
    void Store(std::initializer_list<std::pair<const char*, uint32_t>> values)
    {
        CRegistryKey key;
        ASSERT_TRUE(key.Open(kWindowKey, CRegistryKey::modeCreate));
        for (auto& [name, v] : values)
            key.SetDWORD(name, v);
    }

    quarn::test::TempDir store;
    QWidget window;
};

TEST_F(PlacementTest, SavedRectangleComesBack)
{
    window.setGeometry(30, 40, 500, 350);
    ASSERT_TRUE(SaveWindowPlacement(window, kWindowKey));
    CRegistryKey key;
    ASSERT_TRUE(key.Open(kWindowKey, CRegistryKey::modeOpen));
    // Right and Bottom are stored as left plus width and top plus height: 30 + 500 = 530 and 40 +
    // 350 = 390. QRect::right() would give 529.
    EXPECT_EQ(key.QueryDWORD("Right", 0), 530u);
    EXPECT_EQ(key.QueryDWORD("Bottom", 0), 390u);
    key.Close();
    // A second window with another geometry shows that the rectangle comes from the key and not
    // from the window that saved it.
    QWidget other;
    other.setGeometry(0, 0, 200, 100);
    RestoreWindowPlacement(other, kWindowKey);
    EXPECT_EQ(other.geometry(), QRect(30, 40, 500, 350));
}

// A rectangle stored at another scale or on a monitor that is gone comes back
// inside the screen: never larger than its available area, never off it.
TEST_F(PlacementTest, RestoredRectangleStaysOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The cases expect a 300 by 200 window to keep its size, which needs a screen larger than
    // that.
    ASSERT_TRUE(area.width() > 300 && area.height() > 200);
    const struct {
        QRect stored;
        QRect want;
    } cases[] = {
        {QRect(area.left() + 10, area.top() + 20, 300, 200), QRect(area.left() + 10, area.top() + 20, 300, 200)},
        {QRect(area.left() + 50, area.top() + 40, area.width() * 3 / 2, area.height() * 3 / 2), area},
        {QRect(area.right() - 100, area.bottom() - 50, 300, 200),
         QRect(area.right() + 1 - 300, area.bottom() + 1 - 200, 300, 200)},
        {QRect(area.left() + 5000, area.top() + 3000, 300, 200),
         QRect(area.right() + 1 - 300, area.bottom() + 1 - 200, 300, 200)},
    };
    // In order: a rectangle that fits stays, one half as large again shrinks to the area, and two
    // past the lower right corner move back with their size kept. On an area of 800 by 600 at the
    // origin, right() is 799, so the left edge becomes 799 + 1 - 300 = 500.
    for (const auto& c : cases) {
        Store({{"Left", uint32_t(c.stored.left())},
               {"Top", uint32_t(c.stored.top())},
               {"Right", uint32_t(c.stored.left() + c.stored.width())},
               {"Bottom", uint32_t(c.stored.top() + c.stored.height())}});
        RestoreWindowPlacement(window, kWindowKey);
        EXPECT_EQ(window.geometry(), c.want) << c.stored.x() << "," << c.stored.y();
    }
    // Two screens side by side: the one that holds the centre decides.
    EXPECT_EQ(FitInside(QRect(1700, 100, 2400, 1502), QRect(1600, 0, 1600, 1000)), QRect(1600, 0, 1600, 1000));
    // The screen's left edge is at -1600, so x = -500 is already inside and stays. Just the top
    // moves, from -40 to 0.
    EXPECT_EQ(FitInside(QRect(-500, -40, 300, 200), QRect(-1600, 0, 1600, 1000)), QRect(-500, 0, 300, 200));
}

// With nothing stored, position and width stay and the height goes from 300 to 301. A key that
// exists but lacks values, as in the next test, leaves the height alone.
TEST_F(PlacementTest, NoKeyMakesTheWindowOnePixelTaller)
{
    RestoreWindowPlacement(window, kWindowKey);
    EXPECT_EQ(window.geometry(), QRect(100, 120, 400, 301));
}

TEST_F(PlacementTest, IncompleteOrEmptyRectangles)
{
    Store({{"Left", 10}, {"Top", 20}});
    RestoreWindowPlacement(window, kWindowKey);
    EXPECT_EQ(window.geometry(), QRect(100, 120, 400, 300));
    // Negative positions are stored as their 32-bit patterns and read back as
    // such (a rectangle 400 wide), then brought onto the screen.
    Store({{"Left", uint32_t(-50)}, {"Top", 20}, {"Right", 350}, {"Bottom", 220}});
    // The width is 350 - (-50) = 400, which holds only if Left is read as signed. The move to the
    // screen's left edge comes after that and keeps the size.
    RestoreWindowPlacement(window, kWindowKey);
    EXPECT_EQ(window.geometry(), QRect(QGuiApplication::primaryScreen()->availableGeometry().left(), 20, 400, 200));
    // An inverted rectangle would make the window vanish: it keeps its size.
    Store({{"Left", 300}, {"Top", 20}, {"Right", 100}, {"Bottom", 220}});
    // Right - Left is 100 - 300 = -200, so the width stays at the 400 of the step before, while
    // the stored position 300, 20 is still used.
    RestoreWindowPlacement(window, kWindowKey);
    EXPECT_EQ(window.geometry(), QRect(300, 20, 400, 200));
}
