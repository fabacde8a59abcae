// Pixel decoding: the display bitmap, its colour table from a CLUT row and
// the transparency mask, as the full image and the thumbnail both make them.
#include "image/TimPixels.h"

#include <cstring>

#include "image/ByteOrder.h"
#include "image/TimImage.h"

namespace quarn {

namespace {

// Calls f(i, value) for the first min(n, W) colours of CLUT row `row`. A row
// past the CLUT data stops early rather than read outside it.
template <typename F>
void ForEachClutColour(const uint8_t* clut, uint32_t clutSize, uint32_t clutColors, int row, uint32_t n, F&& f)
{
    // A negative row or a null CLUT makes no call at all, so the caller's table keeps what it was
    // filled with beforehand.
    if (row < 0 || !clut)
        return;
    // Row 2 of a 16-colour CLUT starts at byte 64. With 64 bytes of data the test in the loop sees
    // 64 + 2 > 64 and stops at once, while row 1 ends exactly at 64 and is read in full.
    const uint64_t start = static_cast<uint64_t>(row) * clutColors * 2;
    for (uint32_t i = 0; i < n && i < clutColors; ++i) {
        if (start + 2 * i + 2 > clutSize)
            break;
        f(i, Get16(clut + start + 2 * i));
    }
}

}  // namespace

// 16-bit pixels are widened to 24 bits, so both of those depths produce a bitmap without a colour
// table.
int TimBitmapBits(int depth)
{
    return depth <= 8 ? depth : 24;
}

uint32_t TimColourCount(int depth)
{
    return depth == 4 ? 16u : depth == 8 ? 256u : 0u;
}

// TIM rows have no padding, unlike bitmap rows: 20 pixels at 4 bits take 10 bytes here and 12 from
// DibRowBytes. The two strides must not be swapped.
uint32_t TimRowBytes(int depth, uint32_t width)
{
    switch (depth) {
    case 4: return width / 2;
    case 8: return width;
    case 16: return 2 * width;
    default: return 3 * width;
    }
}

// Writes just the fields that are not zero, so the buffer must be zeroed beforehand. The height is
// stored positive, which means the rows run from the bottom up.
void WriteDibHeader(uint8_t* dib, uint32_t width, uint32_t height, int bits)
{
    Put32(dib + 0, kDibHeaderSize);
    Put32(dib + 4, width);
    Put32(dib + 8, height);
    Put16(dib + 12, 1);
    Put16(dib + 14, static_cast<uint32_t>(bits));
    Put32(dib + 24, 2834);
    Put32(dib + 28, 2834);
}

void FillColourTable(uint8_t* table, int depth, const uint8_t* clut, uint32_t clutSize, uint32_t clutColors, int row)
{
    const uint32_t n = TimColourCount(depth);
    // Colours the CLUT row does not supply stay black instead of keeping those of the palette
    // shown before.
    std::memset(table, 0, 4 * n);
    if (clutColors == 0) {
        // No CLUT at all: a grey ramp from black to white until a palette is
        // chosen, so that the picture can at least be made out.
        for (uint32_t i = 0; i < n; ++i) {
            // The ramp ends exactly at 255: with 16 colours the step is 17, with 256 the value
            // equals the index.
            const auto v = static_cast<uint8_t>(i * 255 / (n - 1));
            table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = v;
        }
        return;
    }
    ForEachClutColour(clut, clutSize, clutColors, row, n,
                      [&](uint32_t i, uint16_t v) { PutBgr(table + 4 * i, PsColour(v)); });
}

void ConvertTimRow(int depth, const uint8_t* src, uint32_t width, uint8_t* dst)
{
    switch (depth) {
    case 4:
        for (uint32_t i = 0; i < width / 2; ++i)
            dst[i] = static_cast<uint8_t>((src[i] << 4) | (src[i] >> 4));
        break;
    case 8:
        std::memcpy(dst, src, width);
        break;
    case 16:
        for (uint32_t i = 0; i < width; ++i)
            Put16Pixel(src + 2 * i, dst + 3 * i);
        break;
    default:
        for (uint32_t i = 0; i < width; ++i)
            Put24Pixel(src + 3 * i, dst + 3 * i);
        break;
    }
}

uint32_t NewTimBitmap(const CTimLayout& l, const uint8_t* clut, uint32_t width, uint32_t height,
                      std::unique_ptr<uint8_t[]>& out)
{
    const int bits = TimBitmapBits(l.depth);
    const uint32_t n = TimColourCount(l.depth);
    const uint32_t size = kDibHeaderSize + 4 * n + DibRowBytes(bits, width) * height;
    // The parentheses zero the buffer, which WriteDibHeader relies on and which also clears the
    // padding at row ends. The pixel rows are left for the caller to fill.
    out.reset(new uint8_t[size]());
    WriteDibHeader(out.get(), width, height, bits);
    if (n > 0)
        FillColourTable(out.get() + kDibHeaderSize, l.depth, clut, l.clutSize, l.clutColors, 0);
    return size;
}

uint32_t BuildTimBitmap(const CTimLayout& l, const uint8_t* pixels, const uint8_t* clut,
                        std::unique_ptr<uint8_t[]>& out)
{
    const uint32_t width = l.width;
    const uint32_t height = l.height;
    const uint32_t rowBytes = DibRowBytes(TimBitmapBits(l.depth), width);
    const uint32_t srcRow = TimRowBytes(l.depth, width);
    // Pixel data too short for all rows gives 0 and leaves `out` untouched, so nothing past
    // pixelSize is read.
    if (!pixels || static_cast<uint64_t>(srcRow) * height > l.pixelSize)
        return 0;

    const uint32_t size = NewTimBitmap(l, clut, width, height, out);
    uint8_t* rows = out.get() + kDibHeaderSize + 4 * TimColourCount(l.depth);
    // Bitmap row 0 is the bottom one: with a height of 3, k = 0 takes TIM row 2 and k = 2 takes
    // row 0.
    for (uint32_t k = 0; k < height; ++k)
        ConvertTimRow(l.depth, pixels + static_cast<size_t>(height - 1 - k) * srcRow, width,
                      rows + static_cast<size_t>(k) * rowBytes);
    return size;
}

void CTimImage::MakeBitmap()
{
    std::unique_ptr<uint8_t[]> dib;
    // The buffers' own sizes bound what is read of them.
    CTimLayout held = m_layout;
    held.clutSize = m_pClut ? m_nClutSize : 0;
    held.pixelSize = m_pPixel ? m_nPixelSize : 0;
    // The bitmap and its size are replaced together, and only when one was built; a result of 0
    // leaves both unchanged.
    if (const uint32_t size = BuildTimBitmap(held, m_pPixel.get(), m_pClut.get(), dib)) {
        m_pBitmap = std::move(dib);
        m_nBitmapSize = size;
    }
}

// Rewrites the colour table alone, since the rows hold indexes that are the same for each palette.
// 16- and 24-bit images have no table and are left as they are.
void CTimImage::SetPalette(int row)
{
    const uint32_t n = TimColourCount(m_layout.depth);
    if (n == 0 || !m_pBitmap || m_nBitmapSize < kDibHeaderSize + 4 * n)
        return;
    FillColourTable(m_pBitmap.get() + kDibHeaderSize, m_layout.depth, m_pClut.get(), m_nClutSize, m_layout.clutColors, row);
}

void CTimImage::MakeMask(int row)
{
    if (m_layout.depth == 24 || !m_pBitmap)
        return;
    m_pMask.reset(new uint8_t[m_nBitmapSize]);
    m_nMaskSize = m_nBitmapSize;
    // The copy brings the header and, at 4 and 8 bits, the pixel indexes, so for those depths only
    // the table has to change.
    std::memcpy(m_pMask.get(), m_pBitmap.get(), m_nBitmapSize);
    uint8_t* mask = m_pMask.get();

    const uint32_t n = TimColourCount(m_layout.depth);
    if (n > 0) {
        uint8_t* table = mask + kDibHeaderSize;
        std::memset(table, 0, 4 * n);
        // Only the value 0 turns white. Black with the top bit set, 0x8000, is a different value
        // and stays black in the mask, as do entries the CLUT does not reach.
        ForEachClutColour(m_pClut.get(), m_nClutSize, m_layout.clutColors, row, n, [&](uint32_t i, uint16_t v) {
            table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = v == 0 ? 255 : 0;
        });
        return;
    }
    // 16-bit: one white or black pixel per source value, rows bottom-up.
    const uint32_t width = m_layout.width;
    const uint32_t height = m_layout.height;
    const uint32_t rowBytes = DibRowBytes(24, width);
    // The loops cover the layout's full width and height, so both the pixel data and the mask must
    // reach that far; a bitmap reduced to a thumbnail is smaller. The products are taken in 64
    // bits.
    if (!m_pPixel || static_cast<uint64_t>(2) * width * height > m_nPixelSize ||
        kDibHeaderSize + static_cast<uint64_t>(rowBytes) * height > m_nMaskSize)
        return;
    uint8_t* rows = mask + kDibHeaderSize;
    for (uint32_t k = 0; k < height; ++k) {
        const uint8_t* src = m_pPixel.get() + static_cast<size_t>(height - 1 - k) * 2 * width;
        uint8_t* dst = rows + static_cast<size_t>(k) * rowBytes;
        for (uint32_t i = 0; i < width; ++i) {
            // Tested on the source value, not the converted colour: 0x8000 also converts to black
            // but must not count as 0.
            const uint8_t v = Get16(src + 2 * i) == 0 ? 255 : 0;
            dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = v;
        }
    }
}

}  // namespace quarn
