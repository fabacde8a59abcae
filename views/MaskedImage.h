// The drawable copy of an image record that the image pane paints.
#pragma once

#include <QImage>

namespace quarn {

class CTimImage;

// The record's display bitmap as a QImage ready to be scaled at paint time:
// RGB32 when no pixel is transparent, ARGB32_Premultiplied with alpha 0 where
// the mask bitmap is white when `transparency` applies (never for 24-bit
// images, and only when a mask of the display bitmap's form is there).
// A null QImage when the record holds no usable display bitmap.
QImage BuildMaskedImage(const CTimImage& image, bool transparency);

}  // namespace quarn
