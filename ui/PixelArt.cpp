/*
 * Paints the character-grid pictures of the resource tables into QImages and icons. PixelArtImage
 * does the decoding; the other functions pick a picture, choose its scale and, for the folder and
 * the logo, place it in a larger clear box.
 */
#include "ui/PixelArt.h"

#include <QPainter>
#include <QPixmap>

#include "res/GridArt.h"

namespace quarn {

QImage PixelArtImage(const res::CPixelArt& art, int scale)
{
    QImage image(art.width * scale, art.height * scale, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so pixels skipped below would otherwise show
    // garbage.
    image.fill(Qt::transparent);
    for (int y = 0; y < art.height; ++y) {
        const char* row = art.rows[y];
        // A row may be shorter than the art's width; its terminating zero ends it and the rest
        // stays clear.
        for (int x = 0; x < art.width && row[x]; ++x) {
            unsigned rgb = 0;
            if (!res::PixelArtColour(row[x], rgb))
                continue;
            const QRgb pixel = qRgb(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF);
            // At scale 2 the art pixel at x 3, y 1 fills columns 6 and 7 of rows 2 and 3.
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    image.setPixel(x * scale + dx, y * scale + dy, pixel);
        }
    }
    return image;
}

QIcon ToolButtonIcon(unsigned id)
{
    const res::CPixelArt* art = res::ToolButtonArt(id);
    if (!art)
        return {};
    return QIcon(QPixmap::fromImage(PixelArtImage(*art)));
}

QImage AppIconImage16() { return PixelArtImage(res::AppIconArt()); }

QIcon AppIcon()
{
    QIcon icon;
    // Drawing each size from the art keeps the pixels sharp, where Qt would otherwise scale a
    // single pixmap.
    for (int scale : {1, 2, 3})
        icon.addPixmap(QPixmap::fromImage(PixelArtImage(res::AppIconArt(), scale)));
    return icon;
}

QImage FolderIconImage()
{
    const res::CPixelArt& art = res::FolderIconArt();
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    const QImage scaled = PixelArtImage(art, 2);
    // Centres the doubled art: 14 pixels wide becomes 28 and starts at column 2.
    p.drawImage((32 - scaled.width()) / 2, (32 - scaled.height()) / 2, scaled);
    return icon;
}

QImage GridLogoImage()
{
    const res::CPixelArt& art = res::GridLogoArt();
    QImage logo(res::kLogoBoxWidth, art.height, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    // The name lines up with the right of the box, and so with the grid's corner.
    QPainter p(&logo);
    p.drawImage(res::kLogoBoxWidth - art.width, 0, PixelArtImage(art));
    return logo;
}

QImage DepthBarImage(int index)
{
    const std::span<const res::CPixelArt> bars = res::DepthBarArts();
    if (index < 0 || static_cast<size_t>(index) >= bars.size()) {
        QImage ground(res::kDepthBarWidth, res::kDepthBarHeight, QImage::Format_ARGB32);
        ground.fill(Qt::black);
        return ground;
    }
    return PixelArtImage(bars[static_cast<size_t>(index)]);
}

}  // namespace quarn
