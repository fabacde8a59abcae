/*
 * Draws one of the association icons as a square image of the requested size, or returns a null
 * image when the index or size is out of range.
 */
#include "shell/AssocIcons.h"

#include "res/AssocIcons.h"
#include "shell/FileAssociation.h"
#include "ui/PixelArt.h"

namespace quarn {

QImage AssociationIconImage(int index, int size)
{
    const auto arts = res::AssociationIconArts();
    if (index < 0 || index >= static_cast<int>(arts.size()) || size <= 0 || size > 1024)
        return {};
    const res::CPixelArt& art = arts[static_cast<size_t>(index)];
    // Whole multiples keep the pixels sharp.
    if (size % art.width == 0 && art.width == art.height)
        return PixelArtImage(art, size / art.width);
    // For an art 32 pixels wide, size 40 draws at scale 1 and stretches to 40; size 16 would
    // divide to 0, hence the minimum of 1.
    const int scale = std::max(1, size / art.width);
    return PixelArtImage(art, scale).scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace quarn
