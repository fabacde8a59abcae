/*
 * Builds the image context menu at compile time from two local runs of items with the shared zoom
 * entries between them.
 */
#include "res/ImageMenu.h"

#include "res/CommandIds.h"
#include "res/ZoomMenu.h"

namespace quarn::res {
namespace {

using K = MenuKind;

// Labels carry no key text, and the previous palette's mnemonic is P here but B in the main menu.
constexpr CMenuEntry kImageMenuHead[] = {
    {K::Item, cmd::EditCopy, "コピー(&C)"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::PrevPalette, "前のパレット(&P)"},
    {K::Item, cmd::NextPalette, "次のパレット(&N)"},
    {K::Item, cmd::Mask, "透過処理を行う(&M)"},
    {K::Item, cmd::ChoosePalette, "パレットを選ぶ..."},
};
constexpr CMenuEntry kImageMenuTail[] = {
    {K::Item, cmd::BackColour, "背景色を変更する(&B)"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::FileSave, "保存(&S)"},
};
constexpr auto kImageMenu = JoinMenus(kImageMenuHead, kZoomMenu, kImageMenuTail);

}  // namespace

std::span<const CMenuEntry> ImageContextMenu()
{
    return kImageMenu;
}

}  // namespace quarn::res
