/*
 * Converts a packed bitmap to a QImage and paints parts of it. DrawDib decodes the bitmap through
 * DibToImage on each call and keeps nothing, so a caller that paints often may prefer to hold on
 * to the image.
 */
#include "ui/DibImage.h"

#include <QPainter>

#include "image/TimImage.h"

namespace quarn {

QImage DibToImage(const uint8_t* dib, size_t size)
{
    CDibInfo info;
    if (dib == nullptr || !ParseDib(dib, size, info))
        return {};
    QImage image(info.width, info.height, info.bits == 24 ? QImage::Format_RGB888 : QImage::Format_Indexed8);
    if (image.isNull())
        return {};
    if (info.bits != 24) {
        QList<QRgb> table(static_cast<qsizetype>(info.colours));
        const uint8_t* quads = dib + kDibHeaderSize;
        // Colour entries are stored blue, green, red and a spare byte: 10 20 30 00 becomes
        // qRgb(30, 20, 10).
        for (uint32_t i = 0; i < info.colours; ++i)
            table[i] = qRgb(quads[4 * i + 2], quads[4 * i + 1], quads[4 * i]);
        image.setColorTable(table);
    }
    // QImage pads its rows, so the real row stride is passed along, not the width.
    DibRowsUpright(dib, info, image.bits(), static_cast<size_t>(image.bytesPerLine()));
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
    // A source at x -10, 20 wide, drawn into 40 pixels has scale 2; the visible 10 columns land 20
    // pixels in and cover 20.
    const QRectF dest(target.x() + (clipped.x() - source.x()) * sx, target.y() + (clipped.y() - source.y()) * sy,
                      clipped.width() * sx, clipped.height() * sy);
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(dest, image, QRectF(clipped));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

}  // namespace quarn
