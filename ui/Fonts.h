// The Japanese Gothic face of the interface, with metric-compatible stand-ins.
#pragma once

#include <QFont>

namespace quarn {

QFont GothicFont(int pointSize);
QFont GothicPixelFont(int pixelHeight);

}  // namespace quarn
