// Saving and restoring a window's normal rectangle under a settings key.
#pragma once

#include <string>

class QWidget;

namespace quarn {

// Writes Left, Top, Right and Bottom of the normal (not maximised) rectangle;
// true when all four were written.
bool SaveWindowPlacement(const QWidget& window, const std::string& keyPath);

// Without the key, the window stays where it is but grows one pixel taller;
// with a value missing it keeps its rectangle; otherwise it takes the stored one.
void RestoreWindowPlacement(QWidget& window, const std::string& keyPath);

}  // namespace quarn
