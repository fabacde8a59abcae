#include <cstring>

#include "image/ByteOrder.h"
#include "image/TimImage.h"

namespace quarn {

void CTimImage::MakeThumbnail(int boxWidth, int boxHeight)
{
    CDibInfo src;
    if (!ParseDib(m_pBitmap.get(), m_nBitmapSize, src))
        return;
    const int W = src.width;
    const int H = src.height;
    const int BW = boxWidth;
    const int BH = boxHeight;

    if (BW >= W && BH >= H) {
        m_nThumbLeft = (BW - W) / 2;
        m_nThumbTop = (BH - H) / 2;
        m_nThumbWidth = W;
        m_nThumbHeight = H;
        return;
    }
    const double gx = static_cast<double>(BW) / W;
    const double gy = static_cast<double>(BH) / H;
    double s;
    if (gx == 0)
        s = gy;
    else if (gy == 0)
        s = gx;
    else
        s = gx < gy ? gx : gy;
    if (s == 0) {
        m_nThumbLeft = m_nThumbTop = 0;
        m_nThumbWidth = BW;
        m_nThumbHeight = BH;
        return;
    }
    int tw = static_cast<int>(s * W);
    int th = static_cast<int>(s * H);
    if (tw == 0)
        tw = 1;
    if (th == 0)
        th = 1;
    m_nThumbLeft = (BW - tw) / 2;
    m_nThumbTop = (BH - th) / 2;
    m_nThumbWidth = tw;
    m_nThumbHeight = th;

    if (tw >= W || th >= H)
        return;

    const uint32_t headerBytes = src.pixelOffset;
    const uint32_t dstRowBytes = DibRowBytes(src.bits, static_cast<uint32_t>(tw));
    const uint32_t newSize = headerBytes + dstRowBytes * static_cast<uint32_t>(th);
    std::unique_ptr<uint8_t[]> out(new uint8_t[newSize]());
    std::memcpy(out.get(), m_pBitmap.get(), headerBytes);
    Put32(out.get() + 4, static_cast<uint32_t>(tw));
    Put32(out.get() + 8, static_cast<uint32_t>(th));

    const uint8_t* srcRows = m_pBitmap.get() + headerBytes;
    uint8_t* dstRows = out.get() + headerBytes;

    // Pixels kept across a row: the same for every row, so choose them once.
    // The running sum is advanced by repeated addition; its rounding decides
    // some of the choices, and thumbnails must come out the same every time.
    std::unique_ptr<int[]> keep(new int[static_cast<size_t>(tw)]);
    {
        const double stepX = static_cast<double>(tw) / W;
        double sum = 0.0;
        int k = 0;
        for (int m = 0; m < W && k < tw; ++m) {
            if (sum >= k)
                keep[static_cast<size_t>(k++)] = m;
            sum += stepX;
        }
        for (; k < tw; ++k)  // cannot happen for tw < W, kept for safety
            keep[static_cast<size_t>(k)] = W - 1;
    }

    const double stepY = static_cast<double>(th) / H;
    double sum = 0.0;
    int i = 0;
    for (int j = 0; j < H && i < th; ++j) {
        if (i <= sum) {
            const uint8_t* s8 = srcRows + static_cast<size_t>(j) * src.rowBytes;
            uint8_t* d8 = dstRows + static_cast<size_t>(i) * dstRowBytes;
            switch (src.bits) {
            case 24:
                for (int k = 0; k < tw; ++k)
                    std::memcpy(d8 + 3 * k, s8 + 3 * keep[static_cast<size_t>(k)], 3);
                break;
            case 8:
                for (int k = 0; k < tw; ++k)
                    d8[k] = s8[keep[static_cast<size_t>(k)]];
                break;
            default:
                for (int k = 0; k < tw; ++k) {
                    const int m = keep[static_cast<size_t>(k)];
                    const uint8_t v = (m & 1) ? (s8[m / 2] & 0x0F) : (s8[m / 2] >> 4);
                    uint8_t& t = d8[k / 2];
                    t = (k & 1) ? static_cast<uint8_t>((t & 0xF0) | v) : static_cast<uint8_t>((t & 0x0F) | (v << 4));
                }
                break;
            }
            ++i;
        }
        sum += stepY;
    }

    m_pBitmap = std::move(out);
    m_nBitmapSize = newSize;
}

}  // namespace quarn
