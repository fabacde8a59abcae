// Saving and restoring a window's normal rectangle under a settings key.
#pragma once

#include <string>

class QRect;
class QWidget;

namespace quarn {

// Writes Left, Top, Right and Bottom of the normal (not maximised) rectangle;
// true when all four were written.
bool SaveWindowPlacement(const QWidget& window, const std::string& keyPath);

// Without the key, the window stays where it is but grows one pixel taller;
// with a value missing it keeps its rectangle; otherwise it takes the stored one.
// The rectangle taken is then kept inside the available area of the screen it
// lies on (FitInside), so that a store written at another scale or on another
// monitor never leaves the window larger than the screen or off it.
void RestoreWindowPlacement(QWidget& window, const std::string& keyPath);

// r made no larger than area and moved the least distance that puts it inside.
QRect FitInside(const QRect& r, const QRect& area);

}  // namespace quarn
