#include "views/MaskedImage.h"

#include <cstdint>
#include <vector>

#include "image/Png.h"
#include "image/TimImage.h"

namespace quarn {

QImage BuildMaskedImage(const CTimImage& image, bool transparency)
{
    // A mask left over from another form of bitmap (or none at all) is not
    // used: drawing the image opaque is better than clearing the wrong pixels.
    const bool masked =
        transparency && image.m_nDepth != 24 && image.m_pMask && image.m_nMaskSize == image.m_nBitmapSize;
    // The same unpacking as the PNG writer's, so that the pane shows what Save writes.
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!DisplayBitmapPixels(image, masked, width, height, pixels))
        return {};
    const int channels = masked ? 4 : 3;
    const QImage unpacked(pixels.data(), static_cast<int>(width), static_cast<int>(height),
                          static_cast<qsizetype>(width) * channels,
                          masked ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // The conversion copies the pixels out of the vector that goes with this function.
    return unpacked.convertToFormat(masked ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

}  // namespace quarn
