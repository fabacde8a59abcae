// Pixel art of the icons a user can choose for TIM files: the program (a
// compact disc with the letters TIM) and two documents bearing that disc.
#pragma once

#include <span>

#include "res/Menus.h"

namespace quarn::res {

// 16 by 16 each, in the order of the association page's list.
std::span<const CPixelArt> AssociationIconArts();

}  // namespace quarn::res
