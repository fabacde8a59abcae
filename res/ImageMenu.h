// Menu 102: the image context menu of the information view.
#pragma once

#include <span>

#include "res/Menus.h"

namespace quarn::res {

inline constexpr unsigned kImageMenuId = 102;

// Its first popup's items, in the walk form of the main menu (no outer popup).
std::span<const CMenuEntry> ImageContextMenu();

}  // namespace quarn::res
