#include "image/TimImage.h"

#include <cstring>

#include "image/ByteOrder.h"
#include "image/TimPixels.h"
#include "platform/File.h"

namespace quarn {

int TestTimHeader(const uint8_t* bytes, ClutRule rule)
{
    if (Get32(bytes) != 0x10)
        return 0;
    const uint32_t flags = Get32(bytes + 4);
    if (flags >= 16)
        return 0;
    const uint32_t mode = flags & 7;
    const bool clut = (flags & 8) != 0;
    if (mode > 3)
        return 0;
    if (clut && mode >= 2)
        return 0;
    if (!clut && mode < 2 && rule == ClutRule::required)
        return 0;
    static constexpr int kDepth[4] = {4, 8, 16, 24};
    return kDepth[mode];
}

uint32_t DibRowBytes(int bits, uint32_t width)
{
    switch (bits) {
    case 1: return (width + 31) / 32 * 4;
    case 4: return (width + 7) / 8 * 4;
    case 8: return (width + 3) / 4 * 4;
    case 24: return (3 * width + 3) / 4 * 4;
    default: return 0;
    }
}

bool ParseDib(const uint8_t* dib, size_t size, CDibInfo& info)
{
    if (!dib || size < kDibHeaderSize || Get32(dib) != kDibHeaderSize)
        return false;
    const auto width = static_cast<int32_t>(Get32(dib + 4));
    const auto height = static_cast<int32_t>(Get32(dib + 8));
    const int bits = Get16(dib + 14);
    if (Get16(dib + 12) != 1 || Get32(dib + 16) != 0)
        return false;
    // No bitmap this program makes is larger than the largest TIM image.
    if (width <= 0 || height <= 0 || static_cast<uint32_t>(width) > kMaxTimWidth ||
        static_cast<uint32_t>(height) > kMaxTimHeight)
        return false;
    uint32_t colours = 0;
    if (bits == 4)
        colours = 16;
    else if (bits == 8)
        colours = 256;
    else if (bits != 24)
        return false;
    const uint32_t rowBytes = DibRowBytes(bits, static_cast<uint32_t>(width));
    const uint64_t total = kDibHeaderSize + 4ull * colours + static_cast<uint64_t>(rowBytes) * height;
    if (total != size)
        return false;
    info.width = width;
    info.height = height;
    info.bits = bits;
    info.colours = colours;
    info.rowBytes = rowBytes;
    info.pixelOffset = kDibHeaderSize + 4 * colours;
    return true;
}

CTimImage::~CTimImage()
{
    Clear();
}

void CTimImage::Clear()
{
    m_pPixel.reset();
    m_nPixelSize = 0;
    m_pClut.reset();
    m_nClutSize = 0;
    m_pMask.reset();
    m_nMaskSize = 0;
    m_pBitmap.reset();
    m_nBitmapSize = 0;
    m_nOffset = -1;
    m_nNumber = -1;
    m_pResult = nullptr;
    m_nThumbLeft = m_nThumbTop = m_nThumbWidth = m_nThumbHeight = 0;
    m_nClutColors = m_nClutRows = 0;
    m_nX = m_nY = m_nWidth = m_nHeight = 0;
    m_nDepth = 0;
    m_nVramX = m_nClutX = m_nClutY = 0;
    m_bVramKnown = false;
}

void CTimImage::KeepClut(const uint8_t* clut, uint32_t size)
{
    m_pClut.reset();
    m_nClutSize = 0;
    if (!clut || size == 0)
        return;
    m_pClut.reset(new uint8_t[size]);
    std::memcpy(m_pClut.get(), clut, size);
    m_nClutSize = size;
}

bool CMemoryInput::ReadExact(void* buffer, size_t count)
{
    if (count > m_size - m_pos)
        return false;
    std::memcpy(buffer, m_data + m_pos, count);
    m_pos += count;
    return true;
}

namespace {

// Reads on from the file's current position, as the file's own reads do.
class CFileInput : public IByteInput {
public:
    explicit CFileInput(CFile& file) : m_file(file) {}
    bool ReadExact(void* buffer, size_t count) override { return m_file.ReadExact(buffer, count); }

private:
    CFile& m_file;
};

// The pixel block header's values turned into the kept ones; false when the
// size is refused.
bool TakePixelBlock(const uint8_t* block, int depth, CTimLayout& l)
{
    const uint32_t x = Get16(block + 4);
    const uint32_t y = Get16(block + 6);
    const uint32_t w = Get16(block + 8);
    const uint32_t h = Get16(block + 10);
    uint32_t width = 0;
    uint32_t keptX = 0;
    switch (depth) {
    case 4: width = 4 * w; keptX = 4 * x; break;
    case 8: width = 2 * w; keptX = 2 * x; break;
    case 16: width = w; keptX = x; break;
    default: width = 2 * w / 3; keptX = 2 * x / 3; break;
    }
    l.vramX = static_cast<uint16_t>(x);
    l.x = static_cast<uint16_t>(keptX);
    l.y = static_cast<uint16_t>(y);
    l.width = static_cast<uint16_t>(width);
    l.height = static_cast<uint16_t>(h);
    if (width == 0 || width > kMaxTimWidth || h == 0 || h > kMaxTimHeight)
        return false;
    switch (depth) {
    case 4: l.pixelSize = width * h / 2; break;
    case 8: l.pixelSize = width * h; break;
    case 16: l.pixelSize = 2 * width * h; break;
    default: l.pixelSize = 3 * width * h; break;
    }
    return true;
}

// W and H of a CLUT block header; false when refused.
bool TakeClutBlock(const uint8_t* block, CTimLayout& l)
{
    const uint32_t w = Get16(block + 8);
    const uint32_t h = Get16(block + 10);
    if (w == 0 || h == 0 || w > kMaxClutColors || h > kMaxClutRows)
        return false;
    l.clutX = Get16(block + 4);
    l.clutY = Get16(block + 6);
    l.clutColors = static_cast<uint16_t>(w);
    l.clutRows = static_cast<uint16_t>(h);
    l.clutSize = w * h * 2;
    return true;
}

}  // namespace

TimLayoutResult ParseTimLayout(const uint8_t* data, size_t size, CTimLayout& layout, ClutRule rule)
{
    layout = CTimLayout{};
    if (size < 8)
        return TimLayoutResult::needMore;
    layout.depth = TestTimHeader(data, rule);
    if (layout.depth == 0)
        return TimLayoutResult::notImage;
    size_t at = 8;
    if (layout.depth <= 8 && (Get32(data + 4) & 8) != 0) {
        if (size < at + 12)
            return TimLayoutResult::needMore;
        if (!TakeClutBlock(data + at, layout))
            return TimLayoutResult::notImage;
        at += 12 + layout.clutSize;
    }
    if (size < at + 12)
        return TimLayoutResult::needMore;
    if (!TakePixelBlock(data + at, layout.depth, layout))
        return TimLayoutResult::notImage;
    layout.pixelOffset = static_cast<uint32_t>(at + 12);
    layout.size = layout.pixelOffset + layout.pixelSize;
    return size < layout.size ? TimLayoutResult::needMore : TimLayoutResult::image;
}

bool ReadTimHeaders(IByteInput& input, ClutRule rule, CTimLayout& layout, std::vector<uint8_t>& clut)
{
    layout = CTimLayout{};
    clut.clear();
    uint8_t head[8];
    if (!input.ReadExact(head, sizeof head))
        return false;
    layout.depth = TestTimHeader(head, rule);
    if (layout.depth == 0)
        return false;
    uint8_t block[12];
    if (layout.depth <= 8 && (Get32(head + 4) & 8) != 0) {
        if (!input.ReadExact(block, sizeof block) || !TakeClutBlock(block, layout))
            return false;
        clut.resize(layout.clutSize);
        if (!input.ReadExact(clut.data(), clut.size()))
            return false;
    }
    if (!input.ReadExact(block, sizeof block) || !TakePixelBlock(block, layout.depth, layout))
        return false;
    layout.pixelOffset = 8 + (layout.clutRows ? 12 + layout.clutSize : 0) + 12;
    layout.size = layout.pixelOffset + layout.pixelSize;
    return true;
}

bool CTimImage::ReadFrom(CFile& file, ClutRule rule)
{
    CFileInput input(file);
    return ReadFrom(input, rule);
}

bool CTimImage::ReadFrom(IByteInput& input, ClutRule rule)
{
    uint8_t head[8];
    if (!input.ReadExact(head, sizeof head))
        return false;
    const int depth = TestTimHeader(head, rule);
    m_nDepth = static_cast<uint8_t>(depth);
    if (depth == 0)
        return false;

    auto refuse = [this] {
        Clear();
        return false;
    };

    CTimLayout layout;
    uint8_t block[12];
    if ((depth == 4 || depth == 8) && (Get32(head + 4) & 8) != 0) {
        if (!input.ReadExact(block, sizeof block))
            return refuse();
        if (!TakeClutBlock(block, layout))
            return refuse();
        m_nClutColors = layout.clutColors;
        m_nClutRows = layout.clutRows;
        m_nClutSize = layout.clutSize;
        m_nClutX = layout.clutX;
        m_nClutY = layout.clutY;
        m_pClut.reset(new uint8_t[m_nClutSize]);
        if (!input.ReadExact(m_pClut.get(), m_nClutSize))
            return refuse();
    }

    if (!input.ReadExact(block, sizeof block))
        return refuse();
    const bool sized = TakePixelBlock(block, depth, layout);
    m_nX = layout.x;
    m_nY = layout.y;
    m_nWidth = layout.width;
    m_nHeight = layout.height;
    m_nVramX = layout.vramX;
    m_bVramKnown = true;
    if (!sized)
        return refuse();
    m_nPixelSize = layout.pixelSize;
    m_pPixel.reset(new uint8_t[m_nPixelSize]);
    if (!input.ReadExact(m_pPixel.get(), m_nPixelSize))
        return refuse();

    MakeBitmap();
    return true;
}

void CTimImage::CopyFrom(const CTimImage& other)
{
    m_nClutColors = other.m_nClutColors;
    m_nClutRows = other.m_nClutRows;
    m_nX = other.m_nX;
    m_nY = other.m_nY;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_nDepth = other.m_nDepth;
    m_nOffset = other.m_nOffset;
    m_nBitmapSize = other.m_nBitmapSize;
    m_pBitmap.reset();
    if (other.m_nBitmapSize > 0 && other.m_pBitmap) {
        m_pBitmap.reset(new uint8_t[other.m_nBitmapSize]);
        std::memcpy(m_pBitmap.get(), other.m_pBitmap.get(), other.m_nBitmapSize);
    } else {
        m_nBitmapSize = 0;
    }
    m_pResult = other.m_pResult;
    m_nNumber = other.m_nNumber;
    m_nThumbLeft = other.m_nThumbLeft;
    m_nThumbTop = other.m_nThumbTop;
    m_nThumbWidth = other.m_nThumbWidth;
    m_nThumbHeight = other.m_nThumbHeight;
    m_nVramX = other.m_nVramX;
    m_nClutX = other.m_nClutX;
    m_nClutY = other.m_nClutY;
    m_bVramKnown = other.m_bVramKnown;
}

namespace {

// Calls f(i, value) for the first min(n, W) colours of CLUT row `row`. A row
// past the CLUT data stops early rather than read outside it.
template <typename F>
void ForEachClutColour(const uint8_t* clut, uint32_t clutSize, uint32_t clutColors, int row, uint32_t n, F&& f)
{
    if (row < 0 || !clut)
        return;
    const uint64_t start = static_cast<uint64_t>(row) * clutColors * 2;
    for (uint32_t i = 0; i < n && i < clutColors; ++i) {
        if (start + 2 * i + 2 > clutSize)
            break;
        f(i, Get16(clut + start + 2 * i));
    }
}

}  // namespace

int TimBitmapBits(int depth)
{
    return depth <= 8 ? depth : 24;
}

uint32_t TimColourCount(int depth)
{
    return depth == 4 ? 16u : depth == 8 ? 256u : 0u;
}

uint32_t TimRowBytes(int depth, uint32_t width)
{
    switch (depth) {
    case 4: return width / 2;
    case 8: return width;
    case 16: return 2 * width;
    default: return 3 * width;
    }
}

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
    std::memset(table, 0, 4 * n);
    if (clutColors == 0) {
        // No CLUT at all: a grey ramp from black to white until a palette is
        // chosen, so that the picture can at least be made out.
        for (uint32_t i = 0; i < n; ++i) {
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
    if (!pixels || static_cast<uint64_t>(srcRow) * height > l.pixelSize)
        return 0;

    const uint32_t size = NewTimBitmap(l, clut, width, height, out);
    uint8_t* rows = out.get() + kDibHeaderSize + 4 * TimColourCount(l.depth);
    for (uint32_t k = 0; k < height; ++k)
        ConvertTimRow(l.depth, pixels + static_cast<size_t>(height - 1 - k) * srcRow, width,
                      rows + static_cast<size_t>(k) * rowBytes);
    return size;
}

CTimLayout CTimImage::Layout() const
{
    CTimLayout l;
    l.depth = m_nDepth;
    l.clutColors = m_nClutColors;
    l.clutRows = m_nClutRows;
    l.x = m_nX;
    l.y = m_nY;
    l.width = m_nWidth;
    l.height = m_nHeight;
    l.clutSize = m_pClut ? m_nClutSize : 0;
    l.pixelSize = m_pPixel ? m_nPixelSize : 0;
    return l;
}

void CTimImage::MakeBitmap()
{
    std::unique_ptr<uint8_t[]> dib;
    if (const uint32_t size = BuildTimBitmap(Layout(), m_pPixel.get(), m_pClut.get(), dib)) {
        m_pBitmap = std::move(dib);
        m_nBitmapSize = size;
    }
}

void CTimImage::SetPalette(int row)
{
    const uint32_t n = TimColourCount(m_nDepth);
    if (n == 0 || !m_pBitmap || m_nBitmapSize < kDibHeaderSize + 4 * n)
        return;
    FillColourTable(m_pBitmap.get() + kDibHeaderSize, m_nDepth, m_pClut.get(), m_nClutSize, m_nClutColors, row);
}

void CTimImage::MakeMask(int row)
{
    if (m_nDepth == 24 || !m_pBitmap)
        return;
    m_pMask.reset(new uint8_t[m_nBitmapSize]);
    m_nMaskSize = m_nBitmapSize;
    std::memcpy(m_pMask.get(), m_pBitmap.get(), m_nBitmapSize);
    uint8_t* mask = m_pMask.get();

    const uint32_t n = TimColourCount(m_nDepth);
    if (n > 0) {
        uint8_t* table = mask + kDibHeaderSize;
        std::memset(table, 0, 4 * n);
        ForEachClutColour(m_pClut.get(), m_nClutSize, m_nClutColors, row, n, [&](uint32_t i, uint16_t v) {
            table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = v == 0 ? 255 : 0;
        });
        return;
    }
    // 16-bit: one white or black pixel per source value, rows bottom-up.
    const uint32_t width = m_nWidth;
    const uint32_t height = m_nHeight;
    const uint32_t rowBytes = DibRowBytes(24, width);
    if (!m_pPixel || static_cast<uint64_t>(2) * width * height > m_nPixelSize ||
        kDibHeaderSize + static_cast<uint64_t>(rowBytes) * height > m_nMaskSize)
        return;
    uint8_t* rows = mask + kDibHeaderSize;
    for (uint32_t k = 0; k < height; ++k) {
        const uint8_t* src = m_pPixel.get() + static_cast<size_t>(height - 1 - k) * 2 * width;
        uint8_t* dst = rows + static_cast<size_t>(k) * rowBytes;
        for (uint32_t i = 0; i < width; ++i) {
            const uint8_t v = Get16(src + 2 * i) == 0 ? 255 : 0;
            dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = v;
        }
    }
}

}  // namespace quarn
