/*
 * Holds the main menu, its keys, the tool bar and the button pictures as constant tables, with
 * lookups over the pictures and their colours. Command ids tie the tables together: a menu item, a
 * key and a button with the same id stand for one command. For a button, an id from MainToolBar
 * goes to ToolButtonArt, which finds its picture, and each letter of the picture's rows goes to
 * PixelArtColour. The tables are constants, so no call has to come before another.
 */
#include "res/Menus.h"
#include "res/AssocIcons.h"

#include <algorithm>
#include <iterator>

#include "res/CommandIds.h"
#include "res/ZoomMenu.h"

namespace quarn::res {
namespace {

using K = MenuKind;

// This part stops inside the second popup, which has no End here: the zoom entries follow as part
// of it, and kMainMenuTail closes it. Text after a tab is only the label of a key; the key itself
// is in kAccelerators, so a changed shortcut has to be edited in both places.
constexpr CMenuEntry kMainMenuHead[] = {
    {K::Popup, 0, "ファイル(&F)"},
    {K::Item, cmd::FileOpen, "開く(&O)...\tCtrl+O"},
    {K::Item, cmd::OpenFolder, "フォルダで開く(&F)\tCtrl+F"},
    {K::Item, cmd::FileSave, "保存(&S)\tCtrl+S"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::ExportAll, "すべての画像を書き出す..."},
    {K::Item, cmd::ExportFile, "このファイルの画像を書き出す..."},
    {K::Item, cmd::ExportMarked, "選んだ画像を書き出す..."},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::OpenCollection, "コレクションを開く(&R)...\tCtrl+R"},
    {K::Item, cmd::SaveCollection, "コレクションの保存(&W)...\tCtrl+W"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::AbortReading, "読み込みの中断(&T)\tESC"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::ClearImages, "画像のクリア(&C)"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::AppExit, "アプリケーションの終了(&X)"},
    {K::End, 0, nullptr},

    {K::Popup, 0, "画像(&V)"},
    {K::Item, cmd::SlideShow, "スライドショー(&S)\tCtrl+Q"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::PrevPalette, "前のパレット(&B)\tCtrl+B"},
    {K::Item, cmd::NextPalette, "次のパレット(&N)\tCtrl+N"},
    {K::Item, cmd::Mask, "透過処理を行う(&M)"},
    {K::Item, cmd::ChoosePalette, "パレットを選ぶ..."},
    {K::Item, cmd::VramMap, "VRAMマップ"},
};
// The first entries still belong to the popup left open by kMainMenuHead, and the first End closes
// it. Moving that End, or putting a Popup before it, would change the nesting of the menus that
// follow.
constexpr CMenuEntry kMainMenuTail[] = {
    {K::Separator, 0, nullptr},
    {K::Item, cmd::EditCopy, "コピー(&C)\tCtrl+C"},
    {K::Item, cmd::Wallpaper, "壁紙に設定(&W)"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::ReadResults, "読み込み結果(&L)..."},
    {K::Item, cmd::CountImages, "画像数のカウント(&A)..."},
    {K::End, 0, nullptr},

    {K::Popup, 0, "設定(&S)"},
    {K::Item, cmd::ScrollDraw, "描画スクロール(&S)"},
    {K::Item, cmd::NoClut, "パレットなしの画像も探す"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::SlideSettings, "スライドショーの設定(&L)..."},
    {K::Item, cmd::Environment, "環境設定(&E)..."},
    {K::Item, cmd::Options, "オプション(&O)..."},
    {K::End, 0, nullptr},

    {K::Popup, 0, "ヘルプ(&H)"},
    {K::Item, cmd::HelpTopics, "トピックの検索(&H)"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::AppAbout, "バージョン情報(&A)..."},
    {K::End, 0, nullptr},
};
// The order of the parts sets the nesting. The head has 26 entries, so the zoom entries start at
// index 26, one level deep, and the 20 of the tail come after them. The array's length is the sum
// of the three, so a part can grow without a count to update.
constexpr auto kMainMenu = JoinMenus(kMainMenuHead, kZoomMenu, kMainMenuTail);

// Two keys may share a command, as Ctrl+C and Ctrl+Ins do for EditCopy, but a key should be listed
// once. The grid and pane commands are in neither the head nor the tail of the main menu, so no
// label there shows their keys.
constexpr CAccelEntry kAccelerators[] = {
    {"Ctrl+O", cmd::FileOpen},
    {"Ctrl+F", cmd::OpenFolder},
    {"Ctrl+S", cmd::FileSave},
    {"Ctrl+R", cmd::OpenCollection},
    {"Ctrl+W", cmd::SaveCollection},
    {"Ctrl+Q", cmd::SlideShow},
    {"Ctrl+B", cmd::PrevPalette},
    {"Ctrl+N", cmd::NextPalette},
    {"Ctrl+C", cmd::EditCopy},
    {"Ctrl+Ins", cmd::EditCopy},
    {"Esc", cmd::AbortReading},
    {"Left", cmd::GridLeft},
    {"Right", cmd::GridRight},
    {"Up", cmd::GridUp},
    {"Down", cmd::GridDown},
    {"PgUp", cmd::GridPageUp},
    {"PgDown", cmd::GridPageDown},
    {"Ctrl+Home", cmd::GridHome},
    {"Ctrl+End", cmd::GridEnd},
    {"F6", cmd::NextPane},
    {"Shift+F6", cmd::PrevPane},
};

// Since 0 marks a separator, no command with the id 0 could be a button. Each other id needs an
// entry in kArts, or ToolButtonArt returns null for it; the 16 commands here match the 16 pictures
// there.
constexpr unsigned kToolBar[] = {
    cmd::FileOpen, cmd::OpenFolder, cmd::FileSave, 0,
    cmd::OpenCollection, cmd::SaveCollection, 0,
    cmd::AbortReading, 0,
    cmd::ScrollDraw, cmd::EditCopy, 0,
    cmd::PrevPalette, cmd::NextPalette, 0,
    cmd::Mask, 0,
    cmd::ZoomIn, cmd::ZoomOut, 0,
    cmd::SlideShow, 0,
    cmd::HelpTopics, cmd::AppAbout,
};

// k black, w white, g light grey, d dark grey, y yellow, Y olive, r red,
// R maroon, G lime, n green, b blue, B navy, c cyan, C teal.
constexpr const char* kOpen[] = {
    "................",
    "................",
    "................",
    ".kkkk...........",
    "kyyyyk..........",
    "kyyyyykkkkkkk...",
    "kyyyyyyyyyyyk...",
    "kyyykkkkkkkkkkkk",
    "kyykYYYYYYYYYYk.",
    "kyykYYYYYYYYYk..",
    "kykYYYYYYYYYYk..",
    "kykYYYYYYYYYk...",
    "kkYYYYYYYYYYk...",
    "kkkkkkkkkkkkk...",
    "................",
};

// Used for the tool button alone; FolderIconArt draws kOpen instead.
constexpr const char* kOpenFolder[] = {
    "................",
    "................",
    "..kkkk..........",
    ".kyyyyk.........",
    "kyyyyyykkkkkkkk.",
    "kwwwwwwwwwwwwwk.",
    "kwyyyyyyyyyyyYk.",
    "kwyyyyyyyyyyyYk.",
    "kwyyyyyyyyyyyYk.",
    "kwyyyyyyyyyyyYk.",
    "kwyyyyyyyyyyyYk.",
    "kwyyyyyyyyyyyYk.",
    "kYYYYYYYYYYYYYk.",
    ".kkkkkkkkkkkkkk.",
    "................",
};

constexpr const char* kSave[] = {
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kBkwwwwwwwwkBk.",
    ".kBkwwwwwwwwkkk.",
    ".kBkwwwwwwwwkBk.",
    ".kBkwwwwwwwwkBk.",
    ".kBBkkkkkkkkBBk.",
    ".kBBBBBBBBBBBBk.",
    ".kBBkkkkkkkkBBk.",
    ".kBBkggkkkgkBBk.",
    ".kBBkggkkkgkBBk.",
    ".kBBkggkkkgkBBk.",
    ".kBBkggggggkBBk.",
    "..kkkkkkkkkkkkk.",
    "................",
};

// The first nine rows are the same as in kSaveCollection, so a change to the picture belongs in
// both. The arrow tells them apart: blue and pointing up here, red and pointing down there.
constexpr const char* kOpenCollection[] = {
    "kkkkkkkkkkkkk...",
    "kcccccccccyyk...",
    "kcccccccccyyk...",
    "kccccccccccck...",
    "kccckccccccck...",
    "kcckGkcccccck...",
    "kckGGGkcccnck...",
    "kkGGGGGkcnnnk...",
    "kGGGGGGGnnnnk...",
    "kkkkkkkkkkkkkb..",
    "............bbb.",
    "...........bbbbb",
    ".............b..",
    ".............b..",
    ".............b..",
};

constexpr const char* kSaveCollection[] = {
    "kkkkkkkkkkkkk...",
    "kcccccccccyyk...",
    "kcccccccccyyk...",
    "kccccccccccck...",
    "kccckccccccck...",
    "kcckGkcccccck...",
    "kckGGGkcccnck...",
    "kkGGGGGkcnnnk...",
    "kGGGGGGGnnnnk...",
    "kkkkkkkkkkkkkr..",
    ".............r..",
    "...........rrrrr",
    "............rrr.",
    ".............r..",
    "................",
};

constexpr const char* kAbort[] = {
    "................",
    ".....kkkkkk.....",
    "....krrrrrrk....",
    "...krrrrrrrrk...",
    "..krrrrrrrrrrk..",
    "..krrrrrrrrrrk..",
    "..krwwwwwwwwrk..",
    "..krwwwwwwwwrk..",
    "..krrrrrrrrrrk..",
    "..krrrrrrrrrrk..",
    "...krrrrrrrrk...",
    "....krrrrrrk....",
    ".....kkkkkk.....",
    "................",
    "................",
};

constexpr const char* kScrollDraw[] = {
    "..kkkkkkkkk.....",
    "..kwwwwwwwkk....",
    "..kwdddddwkwk...",
    "..kwwwwwwwkkkk..",
    "..kwdddddddwwk..",
    "..kwwwwwwwwwwk..",
    "..kwddddddddwk..",
    "..kwwwwwwwwwwk..",
    "..kwdddddddwwk..",
    "..kkkkkkkkkkkk..",
    "......bbb.......",
    "......bbb.......",
    "....bbbbbbb.....",
    ".....bbbbb......",
    "......bbb.......",
};

constexpr const char* kCopy[] = {
    "kkkkkkk.........",
    "kwwwwwkk........",
    "kwdddwkwk.......",
    "kwwwwwkkkk......",
    "kwddkkkkkkk.....",
    "kwwwkwwwwwkk....",
    "kwddkwdddwkwk...",
    "kwwwkwwwwwkkkk..",
    "kkkkkwddddddwk..",
    "....kwwwwwwwwk..",
    "....kwddddddwk..",
    "....kwwwwwwwwk..",
    "....kwddddddwk..",
    "....kwwwwwwwwk..",
    "....kkkkkkkkkk..",
};

constexpr const char* kPrevPalette[] = {
    "................",
    "................",
    "......kkkkkkkkk.",
    "......krrrkbbbk.",
    "......krrrkbbbk.",
    "...k..krrrkbbbk.",
    "..kk..kkkkkkkkk.",
    ".kkkk.kGGGkyyyk.",
    "..kk..kGGGkyyyk.",
    "...k..kGGGkyyyk.",
    "......kkkkkkkkk.",
    "................",
    "................",
    "................",
    "................",
};

// Not a mirror image of kPrevPalette: the swatches keep their order, red to the left of blue, and
// move from column 6 to column 1, while the arrow goes to the other side.
constexpr const char* kNextPalette[] = {
    "................",
    "................",
    ".kkkkkkkkk......",
    ".krrrkbbbk......",
    ".krrrkbbbk......",
    ".krrrkbbbk..k...",
    ".kkkkkkkkk..kk..",
    ".kGGGkyyyk.kkkk.",
    ".kGGGkyyyk..kk..",
    ".kGGGkyyyk..k...",
    ".kkkkkkkkk......",
    "................",
    "................",
    "................",
    "................",
};

// The white and grey checks are painted pixels. Only the outer margin is '.', so the button's face
// does not show through the checks.
constexpr const char* kMask[] = {
    "................",
    ".kkkkkkkkkkkkkk.",
    ".krrrrrrrwwgggk.",
    ".krrrrrrrwwgggk.",
    ".krrrrrrrwwgggk.",
    ".krrrrrrrggwwwk.",
    ".krrrrrrrggwwwk.",
    ".krrrrrrrggwwwk.",
    ".krrrrrrrwwgggk.",
    ".kwwwgggwwwgggk.",
    ".kwwwgggwwwgggk.",
    ".kgggwwwgggwwwk.",
    ".kgggwwwgggwwwk.",
    ".kgggwwwgggwwwk.",
    ".kkkkkkkkkkkkkk.",
};

constexpr const char* kZoomIn[] = {
    "....kkkk........",
    "..kkwwwwkk......",
    ".kwwwwwwwwk.....",
    ".kwwwkkwwwk.....",
    "kwwwwkkwwwwk....",
    "kwwkkkkkkwwk....",
    "kwwkkkkkkwwk....",
    "kwwwwkkwwwwk....",
    ".kwwwkkwwwk.....",
    ".kwwwwwwwwkk....",
    "..kkwwwwkkkkk...",
    "....kkkk..kkkk..",
    "...........kkkk.",
    "............kkk.",
    "................",
};

// The same lens as kZoomIn without the upright stroke of the plus: only the fourth, fifth, eighth
// and ninth rows differ.
constexpr const char* kZoomOut[] = {
    "....kkkk........",
    "..kkwwwwkk......",
    ".kwwwwwwwwk.....",
    ".kwwwwwwwwk.....",
    "kwwwwwwwwwwk....",
    "kwwkkkkkkwwk....",
    "kwwkkkkkkwwk....",
    "kwwwwwwwwwwk....",
    ".kwwwwwwwwk.....",
    ".kwwwwwwwwkk....",
    "..kkwwwwkkkkk...",
    "....kkkk..kkkk..",
    "...........kkkk.",
    "............kkk.",
    "................",
};

constexpr const char* kSlideShow[] = {
    "................",
    "kkkkkkkkkkkkkkkk",
    "kBBBBBBBBBBBBBBk",
    "kBBBBwBBBBBBBBBk",
    "kBBBBwwBBBBBBBBk",
    "kBBBBwwwBBBBBBBk",
    "kBBBBwwwwBBBBBBk",
    "kBBBBwwwwwBBBBBk",
    "kBBBBwwwwBBBBBBk",
    "kBBBBwwwBBBBBBBk",
    "kBBBBwwBBBBBBBBk",
    "kBBBBwBBBBBBBBBk",
    "kkkkkkkkkkkkkkkk",
    "......kkkk......",
    "....kkkkkkkk....",
};

// Just 'b' and '.' are used, so the button's face is the ground of the question mark.
constexpr const char* kHelp[] = {
    "................",
    ".....bbbbbb.....",
    "....bbbbbbbb....",
    "...bbb....bbb...",
    "...bbb....bbb...",
    "..........bbb...",
    ".........bbb....",
    "........bbb.....",
    ".......bbb......",
    ".......bbb......",
    "................",
    ".......bbb......",
    ".......bbb......",
    "................",
    "................",
};

constexpr const char* kAbout[] = {
    "................",
    ".....kkkkkk.....",
    "...kkbbbbbbkk...",
    "..kbbbbwwbbbbk..",
    "..kbbbbwwbbbbk..",
    ".kbbbbbbbbbbbbk.",
    ".kbbbbwwwbbbbbk.",
    ".kbbbbbwwbbbbbk.",
    ".kbbbbbwwbbbbbk.",
    ".kbbbbbwwbbbbbk.",
    "..kbbbwwwwbbbk..",
    "..kbbbbbbbbbbk..",
    "...kkbbbbbbkk...",
    ".....kkkkkk.....",
    "................",
};

// Shared by the pictures below, each of which must be 15 strings of 16 characters. Neither
// CPixelArt nor the compiler checks this, and a reader that trusts the size would run past a
// shorter table.
constexpr int W = kToolButtonWidth;
constexpr int H = kToolButtonHeight;

// ToolButtonArt searches by id, so the order does not matter to it, but an id must not occur
// twice: the first match would hide the second.
constexpr CPixelArt kArts[] = {
    {cmd::FileOpen, W, H, kOpen},
    {cmd::OpenFolder, W, H, kOpenFolder},
    {cmd::FileSave, W, H, kSave},
    {cmd::OpenCollection, W, H, kOpenCollection},
    {cmd::SaveCollection, W, H, kSaveCollection},
    {cmd::AbortReading, W, H, kAbort},
    {cmd::ScrollDraw, W, H, kScrollDraw},
    {cmd::EditCopy, W, H, kCopy},
    {cmd::PrevPalette, W, H, kPrevPalette},
    {cmd::NextPalette, W, H, kNextPalette},
    {cmd::Mask, W, H, kMask},
    {cmd::ZoomIn, W, H, kZoomIn},
    {cmd::ZoomOut, W, H, kZoomOut},
    {cmd::SlideShow, W, H, kSlideShow},
    {cmd::HelpTopics, W, H, kHelp},
    {cmd::AppAbout, W, H, kAbout},
};

// Shares its rows with the FileOpen button, so an edit to kOpen changes both. It stays out of
// kArts because it is not a tool button.
constexpr CPixelArt kFolderArt{138, W, H, kOpen};

struct Colour {
    char c;
    unsigned rgb;
};

// Case counts: 'y' is yellow and 'Y' olive. A capital is not always the darker shade, though: 'G'
// is bright lime and 'n' the dark green. '.' must have no entry, as its absence is what makes it
// transparent.
constexpr Colour kColours[] = {
    {'k', 0x000000}, {'w', 0xFFFFFF}, {'g', 0xC0C0C0}, {'d', 0x808080}, {'y', 0xFFFF00},
    {'Y', 0x808000}, {'r', 0xFF0000}, {'R', 0x800000}, {'G', 0x00FF00}, {'n', 0x008000},
    {'b', 0x0000FF}, {'B', 0x000080}, {'c', 0x00FFFF}, {'C', 0x008080},
};

}  // namespace

// The entries come in walk order, so a reader has to track Popup and End to know the level of an
// item.
std::span<const CMenuEntry> MainMenu() { return kMainMenu; }
std::span<const CAccelEntry> MainAccelerators() { return kAccelerators; }
std::span<const unsigned> MainToolBar() { return kToolBar; }
std::span<const CPixelArt> ToolButtonArts() { return kArts; }
// The program's one icon is the disc with the letters TIM that the launcher
// and the association page show; the window, the status bar and the about
// box draw it too.
const CPixelArt& AppIconArt() { return AssociationIconArts()[0]; }
// Returned by its own accessor, as a search of kArts would not reach it.
const CPixelArt& FolderIconArt() { return kFolderArt; }

// The pointer leads into the constant table, so the caller must not free it and may keep it.
const CPixelArt* ToolButtonArt(unsigned id)
{
    auto it = std::find_if(std::begin(kArts), std::end(kArts), [id](const CPixelArt& a) { return a.id == id; });
    // The end test comes first because the end iterator must not be dereferenced.
    return it == std::end(kArts) ? nullptr : &*it;
}

// On failure rgb keeps its old value, so the result must be tested before rgb is used. For 'y' it
// becomes 0xFFFF00; for '.' the call returns false and the pixel is to be skipped.
bool PixelArtColour(char c, unsigned& rgb)
{
    // A linear search is enough for 14 colours, and letters need no particular order.
    for (const Colour& colour : kColours) {
        if (colour.c == c) {
            rgb = colour.rgb;
            return true;
        }
    }
    return false;
}

}  // namespace quarn::res
