#include "res/ImageMenu.h"

#include "res/CommandIds.h"

namespace quarn::res {
namespace {

using K = MenuKind;

constexpr CMenuEntry kImageMenu[] = {
    {K::Item, cmd::EditCopy, "コピー(&C)"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::PrevPalette, "前のパレット(&P)"},
    {K::Item, cmd::NextPalette, "次のパレット(&N)"},
    {K::Item, cmd::Mask, "透過処理を行う(&M)"},
    {K::Item, cmd::ChoosePalette, "パレットを選ぶ..."},
    {K::Popup, 0, "拡大・縮小(&R)"},
    {K::Item, 32793, "　２５％(&A)"},
    {K::Item, 32794, "　５０％(&B)"},
    {K::Item, 32795, "　７５％(&C)"},
    {K::Item, 32796, "１００％(&D)"},
    {K::Item, 32797, "１５０％(&E)"},
    {K::Item, 32798, "２００％(&F)"},
    {K::Item, 32799, "４００％(&G)"},
    {K::End, 0, nullptr},
    {K::Item, cmd::BackColour, "背景色を変更する(&B)"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::FileSave, "保存(&S)"},
};

}  // namespace

std::span<const CMenuEntry> ImageContextMenu()
{
    return kImageMenu;
}

}  // namespace quarn::res
