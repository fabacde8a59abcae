// Making a picture file the desktop's wallpaper, through whatever tool the
// desktop in use provides (Plasma, Xfce, MATE, Cinnamon, LXQt, LXDE, GNOME).
#pragma once

#include <functional>
#include <string>

class QObject;

namespace quarn {

// What the desktop answered: ok, or false with the cause text to show.
using WallpaperDone = std::function<void(bool ok, const std::string& cause)>;

// Asks the desktop to show the file as its wallpaper and returns at once: the
// desktop's tools can take seconds, and the window goes on meanwhile. done
// runs in the GUI thread when they have ended, unless context goes first.
void ApplyDesktopWallpaper(const std::string& path, QObject* context, WallpaperDone done);

}  // namespace quarn
