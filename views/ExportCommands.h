// Save, Copy and Set as Wallpaper: taking the current image out of the program.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QFileDialog;
class QWidget;

namespace quarn {

class CQuarnDoc;

// Runs Save (57603), Copy (57634) or Set as Wallpaper (32788) on the
// document's current image; false for any other id.
bool RunExportCommand(unsigned id, CQuarnDoc& doc, QWidget* parent);

// The save dialog as Save shows it: the filter texts of the string table and
// PNG as name filters, the filter last used, the default name.
std::unique_ptr<QFileDialog> CreateSaveDialog(CQuarnDoc& doc, QWidget* parent);

// Writes the current image to path, the writer chosen by the extension of the
// name (.bmp, .tim or .png, any case). On failure, false with the message to show:
// the writer's own, or which extensions can be written (then no file is made).
bool SaveCurrentImage(CQuarnDoc& doc, const std::string& path, std::string& message);

// Where Set as Wallpaper writes its bitmap, in the user's data folder for Quarn.
std::string WallpaperPath();

// Makes the file the desktop's wallpaper; false with a cause text when no
// desktop setting could be changed. Tests replace it to leave the desktop alone.
using WallpaperSetter = std::function<bool(const std::string& path, std::string& cause)>;
void SetWallpaperSetter(WallpaperSetter setter);  // empty: the desktop's own
bool ApplyDesktopWallpaper(const std::string& path, std::string& cause);

}  // namespace quarn
