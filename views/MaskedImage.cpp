#include "views/MaskedImage.h"

#include <array>

#include "image/TimImage.h"
#include "ui/DibImage.h"

namespace quarn {
namespace {

bool IsWhite(QRgb c) { return (c & 0x00FFFFFF) == 0x00FFFFFF; }

// Clears the pixels of `out` that the mask marks white. Both images have the
// same size; the mask is Indexed8 (4- and 8-bit records) or RGB888 (16-bit).
void ApplyMask(QImage& out, const QImage& mask)
{
    const int w = out.width();
    const int h = out.height();
    if (mask.format() == QImage::Format_Indexed8) {
        std::array<bool, 256> clear{};
        const QList<QRgb> table = mask.colorTable();
        for (qsizetype i = 0; i < table.size() && i < 256; ++i)
            clear[static_cast<size_t>(i)] = IsWhite(table[i]);
        for (int y = 0; y < h; ++y) {
            const uchar* m = mask.constScanLine(y);
            auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x)
                if (clear[m[x]])
                    dst[x] = 0;
        }
        return;
    }
    for (int y = 0; y < h; ++y) {
        const uchar* m = mask.constScanLine(y);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x, m += 3)
            if (m[0] == 255 && m[1] == 255 && m[2] == 255)
                dst[x] = 0;
    }
}

}  // namespace

QImage BuildMaskedImage(const CTimImage& image, bool transparency)
{
    if (!image.m_pBitmap)
        return {};
    const QImage colour = DibToImage(image.m_pBitmap.get(), image.m_nBitmapSize);
    if (colour.isNull())
        return {};

    QImage mask;
    // A mask left over from another form of bitmap (or none at all) is not
    // used: drawing the image opaque is better than clearing the wrong pixels.
    if (transparency && image.m_layout.depth != 24 && image.m_pMask && image.m_nMaskSize == image.m_nBitmapSize)
        mask = DibToImage(image.m_pMask.get(), image.m_nMaskSize);
    if (mask.isNull() || mask.size() != colour.size())
        return colour.convertToFormat(QImage::Format_RGB32);

    QImage out = colour.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    ApplyMask(out, mask);
    return out;
}

}  // namespace quarn
