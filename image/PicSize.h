// Pic Size, the thumbnail setting: 0, 1 or 2 for a square box of 64, 80 or 96 pixels.
#pragma once

namespace quarn {

inline constexpr int kMaxPicSize = 2;

// The side of a Pic Size's box; a value outside 0 to 2 is taken as 0.
constexpr int ThumbBoxOf(int picSize)
{
    return picSize >= 0 && picSize <= kMaxPicSize ? 64 + 16 * picSize : 64;
}

// The largest box of any Pic Size.
inline constexpr int kMaxThumbBox = ThumbBoxOf(kMaxPicSize);

}  // namespace quarn
