// The menu, accelerator and tool bar tables against the string table and the pixel art.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "res/CommandIds.h"
#include "res/Menus.h"
#include "res/Strings.h"

using namespace quarn;

namespace {

std::set<unsigned> CommandsInTables()
{
    std::set<unsigned> ids;
    for (const res::CMenuEntry& e : res::MainMenu())
        if (e.kind == res::MenuKind::Item)
            ids.insert(e.id);
    for (unsigned id : res::MainToolBar())
        if (id)
            ids.insert(id);
    return ids;
}

}  // namespace

// A prompt that is missing means the string table lost its order or an entry:
// the lookup is a binary search.
TEST(ResourceTables, EveryMenuItemAndButtonHasItsPrompt)
{
    for (unsigned id : CommandsInTables())
        EXPECT_FALSE(CommandPrompt(id).empty()) << id;
    for (unsigned id : res::MainToolBar()) {
        if (id) {
            EXPECT_FALSE(CommandToolTip(id).empty()) << id;
        }
    }
}

TEST(ResourceTables, PromptAndToolTipSplitAtTheNewline)
{
    struct Case {
        unsigned id;
        const char* prompt;
        const char* tip;
    };
    const Case cases[] = {
        {cmd::AbortReading, "ファイルの読み込みを中断する。", "読み込みの中断"},
        {cmd::FileOpen, "ファイルを開く", "開く"},
        {cmd::ZoomIn, "表示している画像を拡大する", "拡大表示"},
        {32796, "100%", "100%"},
        {cmd::AppExit, "アプリケーションの終了", "終了"},
        {61222, "ヘルプファイルのオープンに失敗しました。", "%s"},  // a message, not a command
        {99999, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandPrompt(c.id), c.prompt) << c.id;
        EXPECT_EQ(CommandToolTip(c.id), c.tip) << c.id;
    }
    EXPECT_STREQ(LoadStringText(str::StatusIdle), " ");
    EXPECT_STREQ(LoadStringText(str::AppTitle), "Quarn");
}

TEST(ResourceTables, MenuLevelsBalanceAndHoldTheirItems)
{
    int depth = 0, popups = 0, items = 0;
    for (const res::CMenuEntry& e : res::MainMenu()) {
        if (e.kind == res::MenuKind::Popup) {
            ++depth;
            ++popups;
        } else if (e.kind == res::MenuKind::End) {
            --depth;
            ASSERT_GE(depth, 0);
        } else if (e.kind == res::MenuKind::Item) {
            ++items;
            EXPECT_GT(depth, 0);
        }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(popups, 5);  // four menus and the zoom submenu
    // and our three commands that export many images, and our search for
    // images without a CLUT, choosing a palette and the VRAM map
    EXPECT_EQ(items, 29 + 3 + 3);
}

TEST(ResourceTables, ToolBarOrderAndArt)
{
    using namespace cmd;
    const std::vector<unsigned> want = {FileOpen, OpenFolder, FileSave, 0, OpenCollection, SaveCollection, 0,
                                        AbortReading, 0, ScrollDraw, EditCopy, 0, PrevPalette, NextPalette, 0,
                                        Mask, 0, ZoomIn, ZoomOut, 0, SlideShow, 0, HelpTopics, AppAbout};
    const auto bar = res::MainToolBar();
    EXPECT_EQ(std::vector<unsigned>(bar.begin(), bar.end()), want);
    for (unsigned id : bar) {
        if (id) {
            EXPECT_NE(res::ToolButtonArt(id), nullptr) << id;
        }
    }
}

TEST(ResourceTables, PixelArtRowsFitAndNameKnownColours)
{
    std::vector<const res::CPixelArt*> arts;
    for (const res::CPixelArt& a : res::ToolButtonArts())
        arts.push_back(&a);
    arts.push_back(&res::AppIconArt());
    arts.push_back(&res::FolderIconArt());
    for (const res::CPixelArt* a : arts) {
        for (int y = 0; y < a->height; ++y) {
            const std::string row = a->rows[y];
            ASSERT_EQ(int(row.size()), a->width) << a->id << " row " << y;
            for (char c : row) {
                unsigned rgb;
                EXPECT_TRUE(c == '.' || res::PixelArtColour(c, rgb)) << a->id << " '" << c << "'";
            }
        }
    }
}
