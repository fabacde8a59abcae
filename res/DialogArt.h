// Pixel art of the dialogs' group icons (our own), 16 by 16 rows drawn at
// twice their size into the 32 by 32 icons, and the results list's 16 by 16
// state icons.
#pragma once

#include "res/Menus.h"

namespace quarn::res {

// Bitmap 137: the options dialog's groups (0 size, 1 buffer, 2 additive reading).
const CPixelArt& OptionGroupArt(int index);
// Bitmap 151: 0 read without error, 1 reading failed.
const CPixelArt& ReadStateArt(int index);
// Bitmap 152: the image count dialog's window of tiles.
const CPixelArt& ImageCountArt();
// Bitmap 156: the screen page's groups (0 window position, 1 background colour).
const CPixelArt& ScreenGroupArt(int index);
// Bitmap 160: the association page's window showing a document.
const CPixelArt& AssocGroupArt();

}  // namespace quarn::res
