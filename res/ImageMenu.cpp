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
    {K::Item, cmd::Zoom25, "　２５％(&A)"},
    {K::Item, cmd::Zoom50, "　５０％(&B)"},
    {K::Item, cmd::Zoom75, "　７５％(&C)"},
    {K::Item, cmd::Zoom100, "１００％(&D)"},
    {K::Item, cmd::Zoom150, "１５０％(&E)"},
    {K::Item, cmd::Zoom200, "２００％(&F)"},
    {K::Item, cmd::Zoom400, "４００％(&G)"},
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
