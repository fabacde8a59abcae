// Images made from the pixel art tables in res/.
#pragma once

#include <QIcon>
#include <QImage>

#include "res/Menus.h"

namespace quarn {

// ARGB32, '.' fully transparent, each art pixel a scale × scale block.
QImage PixelArtImage(const res::CPixelArt& art, int scale = 1);

// A tool bar button's picture (16 by 15); a null icon for an id without one.
QIcon ToolButtonIcon(unsigned id);
// The application icon (resource 128) at 16, 32 and 48 pixels.
QIcon AppIcon();
QImage AppIconImage16();
// The browse options panel's folder, 32 by 32.
QImage FolderIconImage();
// The grid's logo, its letters at the right of a clear 135 by 12 box.
QImage GridLogoImage();
// Depth bar 0 to 5 (see res/GridArt.h), 64 by 5; an index outside them gives
// a bar's black ground alone.
QImage DepthBarImage(int index);

}  // namespace quarn
