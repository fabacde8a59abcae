// Routing of commands and their update handlers through the actions.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <map>
#include <vector>

#include "res/CommandIds.h"
#include "res/ImageMenu.h"
#include "res/Menus.h"
#include "ui/CommandManager.h"

using namespace quarn;

namespace {

// An owner whose rules the test sets: per id an enabled and a checked
// state (unset: the handler leaves it alone), and the ids it ran.
class FakeOwner {
public:
    std::map<unsigned, bool> enabled;
    std::map<unsigned, bool> checked;
    std::vector<unsigned> ran;
    CCommandTable table;

    void Owns(std::initializer_list<unsigned> ids)
    {
        for (unsigned id : ids) {
            table.Add(id, {[this, id](CCmdUI& ui) {
                               if (auto it = enabled.find(id); it != enabled.end())
                                   ui.Enable(it->second);
                               if (auto it = checked.find(id); it != checked.end())
                                   ui.SetCheck(it->second);
                           },
                           [this, id] { ran.push_back(id); }});
        }
    }
};

class CommandManagerTest : public ::testing::Test {
protected:
    CommandManagerTest() : commands(new CCommandManager(&window))
    {
        commands->BuildMenuBar(window.menuBar(), res::MainMenu());
        commands->BindAccelerators(res::MainAccelerators());
        commands->Register(&view.table, [this] { return viewActive; });
        commands->Register(&doc.table);
        commands->Register(&frame.table);
    }
    void ShowWindow()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QMenu* MenuBarMenu(const QString& text)
    {
        for (QAction* a : window.menuBar()->actions())
            if (a->menu() && a->text() == text)
                return a->menu();
        return nullptr;
    }

    QMainWindow window;
    CCommandManager* commands;
    FakeOwner view, doc, frame;
    bool viewActive = true;
};

// The first registered owner that is active and has the id decides its state
// and runs it; the others are never asked.
TEST_F(CommandManagerTest, FirstActiveOwnerAnswersForACommand)
{
    view.Owns({cmd::GridRight});
    doc.Owns({cmd::GridRight, cmd::FileOpen});
    frame.Owns({cmd::FileOpen, cmd::AppExit});
    view.enabled[cmd::GridRight] = false;
    doc.enabled[cmd::FileOpen] = true;
    frame.enabled[cmd::FileOpen] = false;
    commands->UpdateActions();
    EXPECT_FALSE(commands->Action(cmd::GridRight)->isEnabled());
    EXPECT_TRUE(commands->Action(cmd::FileOpen)->isEnabled());
    // No owner anywhere: the command stays available, and nothing runs it.
    EXPECT_TRUE(commands->Action(cmd::HelpTopics)->isEnabled());
    EXPECT_FALSE(commands->Execute(cmd::HelpTopics));

    EXPECT_TRUE(commands->Execute(cmd::FileOpen));
    EXPECT_TRUE(commands->Execute(cmd::AppExit));
    EXPECT_EQ(doc.ran, std::vector<unsigned>{cmd::FileOpen});
    EXPECT_EQ(frame.ran, std::vector<unsigned>{cmd::AppExit});

    // An owner that is not active is passed over.
    viewActive = false;
    commands->UpdateActions();
    EXPECT_TRUE(commands->Action(cmd::GridRight)->isEnabled());
    EXPECT_TRUE(commands->Execute(cmd::GridRight));
    EXPECT_TRUE(view.ran.empty());
    EXPECT_EQ(doc.ran, (std::vector<unsigned>{cmd::FileOpen, cmd::GridRight}));

    // A table that has gone takes its commands with it.
    commands->Unregister(&doc.table);
    EXPECT_FALSE(commands->Execute(cmd::GridRight));
}

TEST_F(CommandManagerTest, DisabledCommandNeverReachesAHandler)
{
    doc.Owns({cmd::AbortReading, cmd::FileOpen});
    doc.enabled[cmd::AbortReading] = false;
    EXPECT_FALSE(commands->Execute(cmd::AbortReading));
    EXPECT_TRUE(doc.ran.empty());
    // A key press is discarded the same way, even while the action still looks enabled.
    commands->Action(cmd::AbortReading)->setEnabled(true);
    ShowWindow();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(doc.ran.empty());

    doc.enabled[cmd::AbortReading] = true;
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(doc.ran, std::vector<unsigned>{cmd::AbortReading});
    // The refresh after the command ran shows the new state.
    EXPECT_TRUE(commands->Action(cmd::AbortReading)->isEnabled());
}

// One registration reaches the command from every place the window offers
// it, and its update handler decides what each of them shows.
TEST_F(CommandManagerTest, OneRegisteredCommandIsTheSameInMenuToolBarKeysAndContextMenu)
{
    doc.Owns({cmd::EditCopy, cmd::Mask});
    QToolBar* bar = window.addToolBar(QStringLiteral("tools"));
    commands->BuildToolBar(bar, res::MainToolBar());
    QMenu context;
    commands->BuildPopupMenu(&context, res::ImageContextMenu());
    ShowWindow();

    const auto itemOf = [](QMenu* menu, unsigned id) -> QAction* {
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && !a->menu() && a->data().toUInt() == id)
                return a;
        return nullptr;
    };
    QMenu* image = MenuBarMenu(QStringLiteral("画像(&V)"));
    ASSERT_NE(image, nullptr);
    QAction* menuCopy = itemOf(image, cmd::EditCopy);
    QAction* contextCopy = itemOf(&context, cmd::EditCopy);
    ASSERT_NE(menuCopy, nullptr);
    ASSERT_NE(contextCopy, nullptr);
    QWidget* button = bar->widgetForAction(commands->Action(cmd::EditCopy));
    ASSERT_NE(button, nullptr);

    // Disabled: no place runs it, and every place shows it disabled.
    doc.enabled[cmd::EditCopy] = false;
    commands->UpdateActions();
    emit context.aboutToShow();
    EXPECT_FALSE(menuCopy->isEnabled());
    EXPECT_FALSE(contextCopy->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    contextCopy->trigger();
    EXPECT_TRUE(doc.ran.empty());

    // Enabled: each place runs it once.
    doc.enabled[cmd::EditCopy] = true;
    commands->UpdateActions();
    emit context.aboutToShow();
    EXPECT_TRUE(contextCopy->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    menuCopy->trigger();
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    contextCopy->trigger();
    EXPECT_EQ(doc.ran, std::vector<unsigned>(4, cmd::EditCopy));

    // A check mark follows the handler in the menu, on the button and in the context menu.
    QAction* menuMask = itemOf(image, cmd::Mask);
    QAction* contextMask = itemOf(&context, cmd::Mask);
    ASSERT_NE(menuMask, nullptr);
    ASSERT_NE(contextMask, nullptr);
    for (bool on : {true, false}) {
        doc.checked[cmd::Mask] = on;
        commands->UpdateActions();
        emit context.aboutToShow();
        EXPECT_EQ(menuMask->isChecked(), on);
        EXPECT_EQ(contextMask->isChecked(), on);
        EXPECT_EQ(qobject_cast<QToolButton*>(bar->widgetForAction(menuMask))->isChecked(), on);
    }
}

TEST_F(CommandManagerTest, CheckMarksFollowTheHandlerWhenAMenuOpens)
{
    doc.Owns({cmd::ScrollDraw});
    doc.checked[cmd::ScrollDraw] = true;
    QMenu* settings = MenuBarMenu(QStringLiteral("設定(&S)"));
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
        doc.checked[id] = id == cmd::Zoom50;
        doc.Owns({id});
    }
    for (unsigned id : {unsigned(cmd::ScrollDraw), unsigned(cmd::Mask), unsigned(cmd::FileOpen)})
        EXPECT_EQ(commands->Action(id)->actionGroup(), nullptr) << id;

    commands->UpdateActions();
    EXPECT_EQ(group->checkedAction(), commands->Action(cmd::Zoom50));
    // A zoom between the steps leaves none marked.
    doc.checked[cmd::Zoom50] = false;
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
    EXPECT_TRUE(commands->Action(cmd::Zoom25)->shortcuts().isEmpty());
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
