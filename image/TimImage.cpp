/*
 * Recognises a TIM image from its eight-byte header and works out where its CLUT and pixel blocks
 * lie. TestTimHeader settles the depth, then TakeClutBlock and TakePixelBlock check the 12-byte
 * block headers and fill a CTimLayout; the test in memory, the header-only read and the full read
 * share them and so apply the same limits. Blocks are taken in order, since the CLUT's size
 * decides where the pixel block starts. The full read ends by building the display bitmap from the
 * buffers it stored. CompleteTimLayout repeats the size arithmetic for known header values and
 * must stay in step with it.
 */
#include "image/TimImage.h"

#include <cstring>

#include "image/ByteOrder.h"
#include "image/TimPixels.h"
#include "platform/File.h"

namespace quarn {

// The low three bits of the flags pick the depth and bit 3 announces a CLUT. Flags 8 give depth 4,
// 9 give 8, 2 give 16 and 3 give 24; 10 is refused because a 16-bit image may not carry a CLUT,
// and 0 passes as depth 4 only under the optional rule.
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

// The width is rounded up to whole 4-byte groups before multiplying: 9 pixels at 4 bits give (9 +
// 7) / 8 * 4 = 8 bytes, though 5 would hold them. An unlisted bit count gives 0.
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
    // One plane and no compression are required; WriteDibHeader gets the second from a zeroed
    // buffer, as it does not write offset 16.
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
    // The size must match exactly, so a reader that stays within the rows of an accepted bitmap
    // also stays within the buffer.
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

// Each size is zeroed together with its buffer, since other methods use the size as the bound of
// what they read. Resetting a lent bitmap just drops the reference; its bytes belong to the arena.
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
    m_layout = {};
    m_thumb = {};
    m_source = {};
    m_vram = {};
}

// The old copy is freed before the new one is made, so `clut` must not point into this record's
// own m_pClut.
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
    // m_pos does not pass m_size, so the subtraction cannot wrap, whereas m_pos + count could.
    // With 20 bytes and 8 read, 12 more succeed; 13 fail and leave the position where it was.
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
    // Position and width are stored in 16-bit units, so the pixels per unit depend on the depth: a
    // stored width of 64 means 256 pixels at 4 bits, 128 at 8, 64 at 16 and 42 at 24, rounded
    // down.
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
    l.x = static_cast<uint16_t>(keptX);
    l.y = static_cast<uint16_t>(y);
    l.width = static_cast<uint16_t>(width);
    l.height = static_cast<uint16_t>(h);
    // The test uses the 32-bit width, not the stored 16-bit one: 16385 units at 4 bits are 65540
    // pixels, which would be cut to 4 and pass. The limits also keep the products below within 32
    // bits.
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
    l.clutColors = static_cast<uint16_t>(w);
    l.clutRows = static_cast<uint16_t>(h);
    // Two bytes per colour: 16 colours in 2 rows take 64 bytes, and the limits cap the result at
    // 131072.
    l.clutSize = w * h * 2;
    return true;
}

}  // namespace

// A 4- or 8-bit header without the flag has no CLUT block.
bool HasClutBlock(const uint8_t* head)
{
    return (Get32(head + 4) & 8) != 0;
}

// Each block header is judged as soon as its 12 bytes are present, so a bad candidate is refused
// without waiting for its data. A caller that gets needMore can try again from the header with
// more bytes, as the layout is rebuilt from nothing on each call.
TimLayoutResult ParseTimLayout(const uint8_t* data, size_t size, CTimLayout& layout, ClutRule rule)
{
    layout = CTimLayout{};
    if (size < 8)
        return TimLayoutResult::needMore;
    layout.depth = static_cast<uint8_t>(TestTimHeader(data, rule));
    if (layout.depth == 0)
        return TimLayoutResult::notImage;
    size_t at = 8;
    if (HasClutBlock(data)) {
        if (size < at + 12)
            return TimLayoutResult::needMore;
        if (!TakeClutBlock(data + at, layout))
            return TimLayoutResult::notImage;
        // With 16 colours in one row the pixel block starts at 8 + 12 + 32 = 52 and its data at
        // 64; without a CLUT they are at 8 and 20.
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

bool CompleteTimLayout(CTimLayout& l)
{
    // Cleared first so that each refusal below leaves the sizes at 0. The products may wrap for
    // huge sides, but they are stored only after the range test has passed.
    l.clutSize = l.pixelOffset = l.pixelSize = l.size = 0;
    const uint32_t width = l.width;
    const uint32_t height = l.height;
    uint32_t clutSize = 0;
    uint32_t pixelSize = 0;
    switch (l.depth) {
    case 4: pixelSize = width * height / 2; break;
    case 8: pixelSize = width * height; break;
    case 16: pixelSize = 2 * width * height; break;
    case 24: pixelSize = 3 * width * height; break;
    default: return false;
    }
    // A 4- or 8-bit image found without a CLUT has neither colours nor rows.
    const bool noClut = l.depth <= 8 && l.clutColors == 0 && l.clutRows == 0;
    if (l.depth <= 8 && !noClut) {
        if (l.clutColors == 0 || l.clutColors > kMaxClutColors || l.clutRows == 0 || l.clutRows > kMaxClutRows)
            return false;
        clutSize = 2u * l.clutColors * l.clutRows;
    }
    if (width == 0 || width > kMaxTimWidth || height == 0 || height > kMaxTimHeight)
        return false;
    l.clutSize = clutSize;
    l.pixelOffset = (l.depth <= 8 && !noClut ? 20 + clutSize : 8) + 12;
    l.pixelSize = pixelSize;
    l.size = l.pixelOffset + pixelSize;
    return true;
}

CVramPlace VramPlaceOf(const uint8_t* tim, const CTimLayout& layout)
{
    CVramPlace place;
    // Pixel data starts 12 bytes after its block header and x is at offset 4 of that header, hence
    // 8 bytes back. The CLUT header is at offset 8, which puts its x and y at 12 and 14.
    place.x = Get16(tim + layout.pixelOffset - 8);
    if (layout.clutRows > 0) {
        place.clutX = Get16(tim + 12);
        place.clutY = Get16(tim + 14);
    }
    place.known = true;
    return place;
}

// On success the input stands at the first pixel byte. On failure the outputs may be partly filled
// and should not be used.
bool ReadTimHeaders(IByteInput& input, ClutRule rule, CTimLayout& layout, std::vector<uint8_t>& clut,
                    CVramPlace& place)
{
    layout = CTimLayout{};
    place = CVramPlace{};
    clut.clear();
    uint8_t head[8];
    if (!input.ReadExact(head, sizeof head))
        return false;
    layout.depth = static_cast<uint8_t>(TestTimHeader(head, rule));
    if (layout.depth == 0)
        return false;
    uint8_t block[12];
    uint32_t at = 8;
    if (HasClutBlock(head)) {
        if (!input.ReadExact(block, sizeof block) || !TakeClutBlock(block, layout))
            return false;
        place.clutX = Get16(block + 4);
        place.clutY = Get16(block + 6);
        clut.resize(layout.clutSize);
        if (!input.ReadExact(clut.data(), clut.size()))
            return false;
        at += 12 + layout.clutSize;
    }
    if (!input.ReadExact(block, sizeof block) || !TakePixelBlock(block, layout.depth, layout))
        return false;
    place.x = Get16(block + 4);
    place.known = true;
    layout.pixelOffset = at + 12;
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
    CTimLayout layout;
    layout.depth = static_cast<uint8_t>(TestTimHeader(head, rule));
    // A refused header leaves depth 0 in the record and its other members as they were. From here
    // on, a refusal or short read empties the whole record through `refuse`.
    m_layout.depth = layout.depth;
    if (layout.depth == 0)
        return false;

    auto refuse = [this] {
        Clear();
        return false;
    };

    uint8_t block[12];
    uint32_t at = 8;
    CVramPlace place;
    if (HasClutBlock(head)) {
        if (!input.ReadExact(block, sizeof block))
            return refuse();
        if (!TakeClutBlock(block, layout))
            return refuse();
        // Taken now because the pixel block header is read into the same buffer.
        place.clutX = Get16(block + 4);
        place.clutY = Get16(block + 6);
        m_nClutSize = layout.clutSize;
        m_pClut.reset(new uint8_t[m_nClutSize]);
        if (!input.ReadExact(m_pClut.get(), m_nClutSize))
            return refuse();
        at += 12 + layout.clutSize;
    }

    if (!input.ReadExact(block, sizeof block))
        return refuse();
    if (!TakePixelBlock(block, layout.depth, layout))
        return refuse();
    place.x = Get16(block + 4);
    place.known = true;
    layout.pixelOffset = at + 12;
    layout.size = layout.pixelOffset + layout.pixelSize;
    m_nPixelSize = layout.pixelSize;
    m_pPixel.reset(new uint8_t[m_nPixelSize]);
    if (!input.ReadExact(m_pPixel.get(), m_nPixelSize))
        return refuse();

    // The layout must be in the record before MakeBitmap, which reads it together with the pixel
    // and CLUT buffers filled above.
    m_layout = layout;
    m_vram = place;
    MakeBitmap();
    return true;
}

// The bitmap is copied into memory this record owns, even if the other one was lent its bytes, so
// the copy does not depend on the arena. Pixel, CLUT and mask data are not copied.
void CTimImage::CopyFrom(const CTimImage& other)
{
    m_layout = other.m_layout;
    m_thumb = other.m_thumb;
    m_source = other.m_source;
    m_vram = other.m_vram;
    m_pBitmap.reset();
    m_nBitmapSize = 0;
    if (other.m_nBitmapSize > 0 && other.m_pBitmap) {
        m_pBitmap.reset(new uint8_t[other.m_nBitmapSize]);
        std::memcpy(m_pBitmap.get(), other.m_pBitmap.get(), other.m_nBitmapSize);
        m_nBitmapSize = other.m_nBitmapSize;
    }
}

}  // namespace quarn
