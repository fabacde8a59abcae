// The four pictures of the slide show settings dialog's groups.
#pragma once

#include <QImage>

namespace quarn {

// 32 by 32 with a transparent ground: 0 a monitor with colour bars
// (background colour), 1 two pages with a turning arrow (switching images),
// 2 a window showing a yellow disc (transparency), 3 a magnifier over a page
// (zoom). A null image for any other index.
QImage SlideGroupIcon(int index);

}  // namespace quarn
