// Drawing the packed bitmaps that image records hold.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QImage>
#include <QRect>

class QPainter;

namespace quarn {

// The bitmap as an upright QImage: 4-bit pixels unpacked to Indexed8 with the
// 16-entry colour table, 8-bit as Indexed8 with 256 entries, 24-bit as
// RGB888. A null QImage for anything ParseDib refuses.
QImage DibToImage(const uint8_t* dib, size_t size);

// Draws the part `source` of the bitmap (in the upright image's pixels, top
// row 0) into `target`, scaled nearest-neighbour. The source is clipped to the
// bitmap; a bitmap ParseDib refuses draws nothing.
void DrawDib(QPainter& painter, const QRect& target, const uint8_t* dib, size_t size, const QRect& source);

}  // namespace quarn
