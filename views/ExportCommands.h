// Save, Copy and Set as Wallpaper: taking the current image out of the program.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "image/Writers.h"
#include "shell/DesktopWallpaper.h"

class QFileDialog;
class QObject;
class QWidget;

namespace quarn {

class CCommandTable;
class CQuarnDoc;

// Save, Copy and Set as Wallpaper on the document's current image, enabled
// while it has a display bitmap; parent is the window their dialogs and
// messages belong to. The document and parent must outlive the table's use.
void AddExportCommands(CCommandTable& table, CQuarnDoc& doc, QWidget* parent);

// The save dialog as Save shows it: the filter texts of the string table and
// PNG as name filters, the filter last used, the default name, in the folder
// of the last save (or the folder a file dialog last used).
std::unique_ptr<QFileDialog> CreateSaveDialog(CQuarnDoc& doc, QWidget* parent);

// Writes the current image to path, the writer chosen by the extension of the
// name (.bmp, .tim or .png, any case). On failure, false with the message to show:
// the writer's own, or which extensions can be written (then no file is made).
// A new file, unless the user chose to replace the one at path. asFound (the
// "TIM (そのまま)" filter) makes a .tim name get the image's own bytes.
bool SaveCurrentImage(CQuarnDoc& doc, const std::string& path, std::string& message,
                      WriteMode mode = WriteMode::CreateNew, bool asFound = false);

// Where Set as Wallpaper writes its bitmap, in the user's data folder for Quarn.
std::string WallpaperPath();

// Tests replace the desktop's part to leave the desktop alone; an empty
// setter restores it.
using WallpaperSetter = std::function<void(const std::string& path, WallpaperDone done)>;
void SetWallpaperSetter(WallpaperSetter setter);

}  // namespace quarn
