// The zoom submenu, the same in the menu bar and in the image's context menu.
#pragma once

#include "res/CommandIds.h"
#include "res/Menus.h"

namespace quarn::res {

inline constexpr CMenuEntry kZoomMenu[] = {
    {MenuKind::Popup, 0, "拡大・縮小(&R)"},
    {MenuKind::Item, cmd::Zoom25, "　２５％(&A)"},
    {MenuKind::Item, cmd::Zoom50, "　５０％(&B)"},
    {MenuKind::Item, cmd::Zoom75, "　７５％(&C)"},
    {MenuKind::Item, cmd::Zoom100, "１００％(&D)"},
    {MenuKind::Item, cmd::Zoom150, "１５０％(&E)"},
    {MenuKind::Item, cmd::Zoom200, "２００％(&F)"},
    {MenuKind::Item, cmd::Zoom400, "４００％(&G)"},
    {MenuKind::End, 0, nullptr},
};

}  // namespace quarn::res
