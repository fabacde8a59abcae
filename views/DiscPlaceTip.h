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

}  // namespace quarn
