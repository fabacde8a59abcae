#include "ui/DibImage.h"

#include <cstring>

#include <QPainter>

#include "image/TimImage.h"

namespace quarn {

QImage DibToImage(const uint8_t* dib, size_t size)
{
    CDibInfo info;
    if (dib == nullptr || !ParseDib(dib, size, info))
        return {};
    const int w = info.width;
    const int h = info.height;
    const uint8_t* pixels = dib + info.pixelOffset;

    if (info.bits == 24) {
        QImage image(w, h, QImage::Format_RGB888);
        if (image.isNull())
            return {};
        for (int y = 0; y < h; ++y) {
            // Stored bottom-up, blue first.
            const uint8_t* src = pixels + static_cast<size_t>(h - 1 - y) * info.rowBytes;
            uint8_t* dst = image.scanLine(y);
            for (int x = 0; x < w; ++x, src += 3, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        }
        return image;
    }

    QImage image(w, h, QImage::Format_Indexed8);
    if (image.isNull())
        return {};
    QList<QRgb> table(static_cast<qsizetype>(info.colours));
    const uint8_t* quads = dib + kDibHeaderSize;
    for (uint32_t i = 0; i < info.colours; ++i)
        table[i] = qRgb(quads[4 * i + 2], quads[4 * i + 1], quads[4 * i]);
    image.setColorTable(table);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = pixels + static_cast<size_t>(h - 1 - y) * info.rowBytes;
        uint8_t* dst = image.scanLine(y);
        if (info.bits == 8) {
            std::memcpy(dst, src, static_cast<size_t>(w));
        } else {
            for (int x = 0; x < w; ++x)
                dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
        }
    }
    return image;
}

void DrawDib(QPainter& painter, const QRect& target, const uint8_t* dib, size_t size, const QRect& source)
{
    if (target.isEmpty() || source.isEmpty())
        return;
    const QImage image = DibToImage(dib, size);
    if (image.isNull())
        return;
    const QRect clipped = source & image.rect();
    if (clipped.isEmpty())
        return;
    // Keep the scale of the whole request for the part that lies inside the bitmap.
    const double sx = double(target.width()) / source.width();
    const double sy = double(target.height()) / source.height();
    const QRectF dest(target.x() + (clipped.x() - source.x()) * sx, target.y() + (clipped.y() - source.y()) * sy,
                      clipped.width() * sx, clipped.height() * sy);
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(dest, image, QRectF(clipped));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

}  // namespace quarn
