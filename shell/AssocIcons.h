// The pictures of the icons a user can choose for TIM files.
#pragma once

#include <QImage>

namespace quarn {

// Icon index (0 .. AssociationIconCount() - 1) at size × size pixels (16, 32
// or 48 are drawn pixel for pixel; other sizes are scaled), ARGB32 with
// transparent background. A null image for an index out of range.
QImage AssociationIconImage(int index, int size);

}  // namespace quarn
