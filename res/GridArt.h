// The grid's own pixels: the product logo in the corner and the depth bars
// at the top of each cell, in the colours of PixelArtColour.
#pragma once

#include <span>

#include "res/Menus.h"

namespace quarn::res {

// The letters of the logo; the grid draws them right-aligned in a box of
// kLogoBoxWidth by the art's height.
const CPixelArt& GridLogoArt();
inline constexpr int kLogoBoxWidth = 135;

// Six bars, opaque on a black ground: 4-bit, 4-bit with several palettes,
// 8-bit, 8-bit with several palettes, 16-bit, 24-bit. A bar's ticks count
// the bits; its lamp at the right shows that there is more than one palette.
std::span<const CPixelArt> DepthBarArts();
inline constexpr int kDepthBarWidth = 64;
inline constexpr int kDepthBarHeight = 5;

}  // namespace quarn::res
