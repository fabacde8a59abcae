// The tool tip that tells where in a disc image's own files an image lies.
#pragma once

#include <cstdint>
#include <string>

#include <QString>

class QHelpEvent;
class QWidget;

namespace quarn {

// "/DATA/TEXTURE/CHECK01.TIM + 1,234", or empty when the image at `offset`
// of `path` lies in no file of a disc.
QString DiscPlaceTipText(const std::string& path, int64_t offset);

// Shows that text for a tool tip request over `widget`, or hides the tip when
// there is none. Returns true when a tip is shown.
bool ShowDiscPlaceTip(const QHelpEvent& event, QWidget* widget, const std::string& path, int64_t offset);

// What a grid cell's tip says of its image: the whole file name (the cell
// cuts a long one short), the image's number and its offset, and its place
// in a disc's files when it lies in one.
QString CellTipText(const std::string& displayName, int32_t number, const std::string& path, int64_t offset);

// Shows text as plain text (never as markup) for a tool tip request, or hides
// the tip for an empty text; true when a tip is shown.
bool ShowPlainTip(const QHelpEvent& event, QWidget* widget, const QString& text);

}  // namespace quarn
