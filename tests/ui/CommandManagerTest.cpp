// Routing of commands and their update handlers through the actions.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <map>
#include <vector>

#include "res/CommandIds.h"
#include "res/Menus.h"
#include "ui/CommandManager.h"

using namespace quarn;

namespace {

// A target that handles the commands it is given, with an optional enable rule.
class FakeTarget : public CCmdTarget {
public:
    std::map<unsigned, bool> enabled;  // update handler: enabled or not
    std::map<unsigned, bool> checked;
    std::vector<unsigned> handles;
    std::vector<unsigned> ran;

    bool OnCommand(unsigned id) override
    {
        if (std::find(handles.begin(), handles.end(), id) == handles.end())
            return false;
        ran.push_back(id);
        return true;
    }
    bool OnUpdateCommand(CCmdUI& cmd) override
    {
        bool any = false;
        if (auto it = enabled.find(cmd.Id()); it != enabled.end()) {
            cmd.Enable(it->second);
            any = true;
        }
        if (auto it = checked.find(cmd.Id()); it != checked.end()) {
            cmd.SetCheck(it->second);
            any = true;
        }
        return any;
    }
};

class CommandManagerTest : public ::testing::Test {
protected:
    CommandManagerTest() : commands(new CCommandManager(&window))
    {
        commands->BuildMenuBar(window.menuBar(), res::MainMenu());
        commands->BindAccelerators(res::MainAccelerators());
        commands->SetRoute([this] { return std::vector<CCmdTarget*>{&view, nullptr, &doc, &frame}; });
    }

    QMainWindow window;
    CCommandManager* commands;
    FakeTarget view, doc, frame;
};

TEST_F(CommandManagerTest, FirstUpdateHandlerAlongTheRouteDecides)
{
    view.enabled[cmd::GridRight] = false;
    doc.enabled[cmd::GridRight] = true;  // never asked: the view answered
    doc.enabled[cmd::FileOpen] = true;
    frame.enabled[cmd::FileOpen] = false;
    commands->UpdateActions();
    EXPECT_FALSE(commands->Action(cmd::GridRight)->isEnabled());
    EXPECT_TRUE(commands->Action(cmd::FileOpen)->isEnabled());
    // No handler anywhere: the command stays available.
    EXPECT_TRUE(commands->Action(cmd::HelpTopics)->isEnabled());
}

TEST_F(CommandManagerTest, DisabledCommandNeverReachesAHandler)
{
    doc.handles = {cmd::AbortReading, cmd::FileOpen};
    doc.enabled[cmd::AbortReading] = false;
    EXPECT_FALSE(commands->Execute(cmd::AbortReading));
    EXPECT_TRUE(doc.ran.empty());
    // A key press is discarded the same way, even while the action still looks enabled.
    commands->Action(cmd::AbortReading)->setEnabled(true);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(doc.ran.empty());

    doc.enabled[cmd::AbortReading] = true;
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(doc.ran, std::vector<unsigned>{cmd::AbortReading});
    // The refresh after the command ran shows the new state.
    EXPECT_TRUE(commands->Action(cmd::AbortReading)->isEnabled());
}

TEST_F(CommandManagerTest, CommandGoesToTheFirstTargetThatHandlesIt)
{
    view.handles = {cmd::GridLeft};
    doc.handles = {cmd::GridLeft, cmd::FileOpen};
    frame.handles = {cmd::FileOpen, cmd::AppExit};
    EXPECT_TRUE(commands->Execute(cmd::GridLeft));
    EXPECT_TRUE(commands->Execute(cmd::FileOpen));
    EXPECT_TRUE(commands->Execute(cmd::AppExit));
    EXPECT_FALSE(commands->Execute(cmd::SlideShow));
    EXPECT_EQ(view.ran, std::vector<unsigned>{cmd::GridLeft});
    EXPECT_EQ(doc.ran, std::vector<unsigned>{cmd::FileOpen});
    EXPECT_EQ(frame.ran, std::vector<unsigned>{cmd::AppExit});
}

TEST_F(CommandManagerTest, CheckMarksFollowTheHandlerWhenAMenuOpens)
{
    doc.checked[cmd::ScrollDraw] = true;
    QMenu* settings = nullptr;
    for (QAction* a : window.menuBar()->actions())
        if (a->menu() && a->text() == QStringLiteral("設定(&S)"))
            settings = a->menu();
    ASSERT_NE(settings, nullptr);
    emit settings->aboutToShow();
    QAction* scroll = commands->Action(cmd::ScrollDraw);
    EXPECT_TRUE(scroll->isCheckable());
    EXPECT_TRUE(scroll->isChecked());
    doc.checked[cmd::ScrollDraw] = false;
    emit settings->aboutToShow();
    EXPECT_FALSE(scroll->isChecked());
}

// The zoom submenu is one choice: one exclusive group (the menu then draws
// radio marks), and no other item of the menu bar belongs to a group.
TEST_F(CommandManagerTest, ZoomStepsAreOneExclusiveGroup)
{
    QActionGroup* group = commands->Action(cmd::Zoom25)->actionGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isExclusive());
    EXPECT_EQ(group->actions().size(), int(cmd::Zoom400 - cmd::Zoom25 + 1));
    for (unsigned id = cmd::Zoom25; id <= cmd::Zoom400; ++id) {
        EXPECT_EQ(commands->Action(id)->actionGroup(), group) << id;
        doc.checked[id] = id == cmd::Zoom25 + 1;
        doc.handles.push_back(id);
    }
    for (unsigned id : {unsigned(cmd::ScrollDraw), unsigned(cmd::Mask), unsigned(cmd::FileOpen)})
        EXPECT_EQ(commands->Action(id)->actionGroup(), nullptr) << id;

    commands->UpdateActions();
    EXPECT_EQ(group->checkedAction(), commands->Action(cmd::Zoom25 + 1));
    // A zoom between the steps leaves none marked.
    doc.checked[cmd::Zoom25 + 1] = false;
    commands->UpdateActions();
    EXPECT_EQ(group->checkedAction(), nullptr);
    // Choosing a step, even the one marked, reaches the handler.
    doc.checked[cmd::Zoom400] = true;
    commands->UpdateActions();
    commands->Action(cmd::Zoom400)->trigger();
    EXPECT_EQ(doc.ran, std::vector<unsigned>{cmd::Zoom400});
    EXPECT_TRUE(commands->Action(cmd::Zoom400)->isChecked());
}

TEST_F(CommandManagerTest, ActionsCarryPromptToolTipAndKeys)
{
    QAction* copy = commands->Action(cmd::EditCopy);
    EXPECT_EQ(copy->statusTip(), QStringLiteral("表示されている画像をクリップボードに保存"));
    EXPECT_EQ(copy->toolTip(), QStringLiteral("コピー"));
    EXPECT_EQ(copy->text(), QStringLiteral("コピー(&C)\tCtrl+C"));
    EXPECT_TRUE(copy->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_C)));
    EXPECT_TRUE(copy->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Insert)));
    struct Key {
        QKeySequence key;
        unsigned id;
    };
    const Key keys[] = {
        {QKeySequence(Qt::Key_Escape), cmd::AbortReading}, {QKeySequence(Qt::Key_Left), cmd::GridLeft},
        {QKeySequence(Qt::Key_PageDown), cmd::GridPageDown}, {QKeySequence(Qt::CTRL | Qt::Key_End), cmd::GridEnd},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), cmd::PrevPane}, {QKeySequence(Qt::CTRL | Qt::Key_F), cmd::OpenFolder},
    };
    for (const Key& k : keys)
        EXPECT_TRUE(commands->Action(k.id)->shortcuts().contains(k.key)) << k.id;
    // The zoom steps are in the menu only, with no key.
    EXPECT_TRUE(commands->Action(32793)->shortcuts().isEmpty());
}

TEST_F(CommandManagerTest, ToolBarButtonsGetTheirPicturesButMenusDoNot)
{
    QToolBar bar;
    commands->BuildToolBar(&bar, res::MainToolBar());
    int buttons = 0, separators = 0;
    for (QAction* a : bar.actions()) {
        if (a->isSeparator()) {
            ++separators;
            continue;
        }
        ++buttons;
        EXPECT_FALSE(a->icon().isNull()) << a->data().toUInt();
        EXPECT_FALSE(a->isIconVisibleInMenu()) << a->data().toUInt();  // menus show text and check marks
        EXPECT_EQ(commands->FindAction(a->data().toUInt()), a);
    }
    EXPECT_EQ(buttons, 16);
    EXPECT_EQ(separators, 8);
}

}  // namespace
