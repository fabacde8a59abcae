// The File menu's commands that write many images into a folder at once.
#pragma once

#include <cstddef>
#include <functional>

class QWidget;

namespace quarn {

class CCommandTable;
class CQuarnDoc;

// Which images of the sequence a command takes, by their place in it.
struct CExportChoice {
    size_t count = 0;  // how many
    std::function<bool(size_t index)> chosen;
};

// All images; those of the current image's file; the marked ones. Each is
// empty (count 0) when it has nothing to take. Call with no read running.
CExportChoice AllImages(const CQuarnDoc& doc);
CExportChoice ImagesOfCurrentFile(const CQuarnDoc& doc);
CExportChoice MarkedImages(const CQuarnDoc& doc);

// Adds the three commands, each enabled while it has something to export
// and no read runs; each opens the export dialog.
void AddBatchExportCommands(CCommandTable& table, CQuarnDoc& doc, QWidget* parent);

}  // namespace quarn
