#include <cstring>
#include <vector>

#include "image/ByteOrder.h"
#include "image/TimImage.h"
#include "image/TimPixels.h"

namespace quarn {
namespace {

struct CFit {
    CThumbPlacement placement;
    bool reduce = false;  // both sides smaller than the image's
};

// Boxes and images are at most 1024 pixels a side: every value fits.
CThumbPlacement Placement(int left, int top, int width, int height)
{
    return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(width),
            static_cast<int16_t>(height)};
}

CFit FitIntoBox(int W, int H, int BW, int BH)
{
    CFit f;
    if (BW >= W && BH >= H) {
        f.placement = Placement((BW - W) / 2, (BH - H) / 2, W, H);
        return f;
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
        f.placement = Placement(0, 0, BW, BH);
        return f;
    }
    int tw = static_cast<int>(s * W);
    int th = static_cast<int>(s * H);
    if (tw == 0)
        tw = 1;
    if (th == 0)
        th = 1;
    f.placement = Placement((BW - tw) / 2, (BH - th) / 2, tw, th);
    f.reduce = tw < W && th < H;
    return f;
}

// Pixels kept across a row: the same for every row, so chosen once. The
// running sum is advanced by repeated addition; its rounding decides some of
// the choices, and thumbnails must come out the same every time.
std::vector<int> KeptColumns(int W, int tw)
{
    std::vector<int> keep(static_cast<size_t>(tw), W - 1);
    const double stepX = static_cast<double>(tw) / W;
    double sum = 0.0;
    int k = 0;
    for (int m = 0; m < W && k < tw; ++m) {
        if (sum >= k)
            keep[static_cast<size_t>(k++)] = m;
        sum += stepX;
    }
    return keep;
}

// Calls reduceRow(i, j) for each stored row j of H that becomes stored row i
// of th, in order.
template <typename F>
void ForEachKeptRow(int H, int th, F&& reduceRow)
{
    const double stepY = static_cast<double>(th) / H;
    double sum = 0.0;
    int i = 0;
    for (int j = 0; j < H && i < th; ++j) {
        if (i <= sum)
            reduceRow(i++, j);
        sum += stepY;
    }
}

inline void PutHalf(uint8_t* row, int k, uint8_t v)
{
    uint8_t& t = row[k / 2];
    t = (k & 1) ? static_cast<uint8_t>((t & 0xF0) | v) : static_cast<uint8_t>((t & 0x0F) | (v << 4));
}

// Pixel keep[k] of a 4- or 8-bit row into pixel k of a bitmap row. A bitmap
// byte holds its left pixel in the high half, a TIM byte in the low half.
void PickIndexed(int bits, bool leftLow, const uint8_t* src, const std::vector<int>& keep, uint8_t* dst)
{
    const int tw = static_cast<int>(keep.size());
    if (bits == 8) {
        for (int k = 0; k < tw; ++k)
            dst[k] = src[keep[static_cast<size_t>(k)]];
        return;
    }
    for (int k = 0; k < tw; ++k) {
        const int m = keep[static_cast<size_t>(k)];
        const bool high = (m & 1) == leftLow;
        PutHalf(dst, k, high ? (src[m / 2] >> 4) : (src[m / 2] & 0x0F));
    }
}

}  // namespace

void CTimImage::MakeThumbnail(int boxWidth, int boxHeight)
{
    CDibInfo src;
    if (!ParseDib(m_pBitmap.get(), m_nBitmapSize, src))
        return;
    const CFit fit = FitIntoBox(src.width, src.height, boxWidth, boxHeight);
    m_thumb = fit.placement;
    if (!fit.reduce)
        return;
    const int tw = fit.placement.width;
    const int th = fit.placement.height;

    const uint32_t headerBytes = src.pixelOffset;
    const uint32_t dstRowBytes = DibRowBytes(src.bits, static_cast<uint32_t>(tw));
    const uint32_t newSize = headerBytes + dstRowBytes * static_cast<uint32_t>(th);
    std::unique_ptr<uint8_t[]> out(new uint8_t[newSize]());
    std::memcpy(out.get(), m_pBitmap.get(), headerBytes);
    Put32(out.get() + 4, static_cast<uint32_t>(tw));
    Put32(out.get() + 8, static_cast<uint32_t>(th));

    const uint8_t* srcRows = m_pBitmap.get() + headerBytes;
    uint8_t* dstRows = out.get() + headerBytes;
    const std::vector<int> keep = KeptColumns(src.width, tw);
    ForEachKeptRow(src.height, th, [&](int i, int j) {
        const uint8_t* s8 = srcRows + static_cast<size_t>(j) * src.rowBytes;
        uint8_t* d8 = dstRows + static_cast<size_t>(i) * dstRowBytes;
        if (src.bits != 24) {
            PickIndexed(src.bits, false, s8, keep, d8);
            return;
        }
        for (int k = 0; k < tw; ++k)
            std::memcpy(d8 + 3 * k, s8 + 3 * keep[static_cast<size_t>(k)], 3);
    });

    m_pBitmap = std::move(out);
    m_nBitmapSize = newSize;
}

void CTimImage::DescribeFrom(const uint8_t* tim, const CTimLayout& layout, int boxWidth, int boxHeight)
{
    m_layout = layout;
    m_vram = VramPlaceOf(tim, layout);
    m_thumb = FitIntoBox(layout.width, layout.height, boxWidth, boxHeight).placement;
}

void CTimImage::MakeThumbnailFrom(const uint8_t* tim, const CTimLayout& layout, int boxWidth, int boxHeight)
{
    DescribeFrom(tim, layout, boxWidth, boxHeight);

    const int W = layout.width;
    const int H = layout.height;
    const uint8_t* pixels = tim + layout.pixelOffset;
    const uint8_t* clut = layout.clutSize > 0 ? tim + 20 : nullptr;
    const CFit fit = FitIntoBox(W, H, boxWidth, boxHeight);
    if (!fit.reduce) {
        // The thumbnail is the whole bitmap.
        std::unique_ptr<uint8_t[]> whole;
        m_nBitmapSize = BuildTimBitmap(layout, pixels, clut, whole);
        m_pBitmap = std::move(whole);
        return;
    }
    const int tw = fit.placement.width;
    const int th = fit.placement.height;
    const uint32_t headerBytes = kDibHeaderSize + 4 * TimColourCount(layout.depth);
    const uint32_t dstRowBytes = DibRowBytes(TimBitmapBits(layout.depth), static_cast<uint32_t>(tw));
    std::unique_ptr<uint8_t[]> reduced;
    m_nBitmapSize = NewTimBitmap(layout, clut, static_cast<uint32_t>(tw), static_cast<uint32_t>(th), reduced);
    m_pBitmap = std::move(reduced);

    // Stored row j of the bitmap is TIM row H - 1 - j; only the kept rows and
    // columns are converted.
    const uint32_t srcRow = TimRowBytes(layout.depth, layout.width);
    uint8_t* dstRows = m_pBitmap.get() + headerBytes;
    const std::vector<int> keep = KeptColumns(W, tw);
    ForEachKeptRow(H, th, [&](int i, int j) {
        const uint8_t* s8 = pixels + static_cast<size_t>(H - 1 - j) * srcRow;
        uint8_t* d8 = dstRows + static_cast<size_t>(i) * dstRowBytes;
        switch (layout.depth) {
        case 16:
            for (int k = 0; k < tw; ++k)
                Put16Pixel(s8 + 2 * keep[static_cast<size_t>(k)], d8 + 3 * k);
            break;
        case 24:
            for (int k = 0; k < tw; ++k)
                Put24Pixel(s8 + 3 * keep[static_cast<size_t>(k)], d8 + 3 * k);
            break;
        default:
            PickIndexed(layout.depth, true, s8, keep, d8);
            break;
        }
    });
}

}  // namespace quarn
