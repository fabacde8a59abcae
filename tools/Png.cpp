/*
 * Turns an image's display bitmap into a PNG file in three steps, each usable alone. The stored
 * bitmap is unpacked to top-down RGB or RGBA bytes, those bytes are compressed and framed as PNG
 * chunks in memory, and the finished buffer goes to the file writer in one call. Failure in either
 * of the first two steps leaves an empty buffer, so no file is created. The same flag picks three
 * or four channels in both steps, and the two must agree on it.
 */
#include "tools/Png.h"

#include <zlib.h>

#include "image/ByteOrder.h"
#include "image/TimImage.h"
#include "image/Writers.h"
#include "platform/File.h"

namespace quarn {
namespace {

// PNG integers are stored high byte first, whatever the machine's own order: 0x12345678 goes out
// as 12 34 56 78.
void PutBE32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size)
{
    PutBE32(out, static_cast<uint32_t>(size));
    // Taken after the length, because the CRC covers the type and the data but not the length
    // field. For the 13-byte IHDR the length says 13 and the CRC runs over 17 bytes.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, static_cast<uInt>(size + 4));
    PutBE32(out, static_cast<uint32_t>(crc));
}

// Colour of pixel x in a stored row of a packed bitmap, as blue, green, red.
const uint8_t* PixelColour(const uint8_t* dib, const CDibInfo& info, const uint8_t* row, uint32_t x)
{
    if (info.bits == 24)
        return row + 3 * x;
    // A 4-bit row holds two pixels per byte, the left one in the high half: x = 5 reads the low
    // half of row[2]. The index then selects a 4-byte entry of the colour table behind the header,
    // so index 3 lies 12 bytes into it.
    const uint32_t index = info.bits == 8 ? row[x] : (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
    return dib + kDibHeaderSize + 4 * index;
}

}  // namespace

std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height, bool alpha, const std::vector<uint8_t>& pixels)
{
    const size_t channels = alpha ? 4 : 3;
    const size_t rowBytes = width * channels;
    // Each row is preceded by its filter type, 0 (none).
    std::vector<uint8_t> raw;
    // The extra byte per row is the filter type: an RGBA row of 3 pixels takes 12 + 1 bytes.
    raw.reserve((rowBytes + 1) * height);
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint8_t* row = pixels.data() + y * rowBytes;
        raw.insert(raw.end(), row, row + rowBytes);
    }
    // Holds the buffer's capacity going into compress2 and the packed length coming out, hence the
    // resize afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The last three bytes stay 0: deflate compression, the standard filter set and no
    // interlacing.
    uint8_t header[13] = {};
    header[0] = static_cast<uint8_t>(width >> 24);
    header[1] = static_cast<uint8_t>(width >> 16);
    header[2] = static_cast<uint8_t>(width >> 8);
    header[3] = static_cast<uint8_t>(width);
    header[4] = static_cast<uint8_t>(height >> 24);
    header[5] = static_cast<uint8_t>(height >> 16);
    header[6] = static_cast<uint8_t>(height >> 8);
    header[7] = static_cast<uint8_t>(height);
    header[8] = 8;                 // bits per channel
    header[9] = alpha ? 6 : 2;     // RGBA or RGB
    Chunk(out, "IHDR", header, sizeof header);
    Chunk(out, "IDAT", packed.data(), packed.size());
    Chunk(out, "IEND", nullptr, 0);
    return out;
}

bool DisplayBitmapPixels(const CTimImage& image, bool withMask, uint32_t& width, uint32_t& height,
                         std::vector<uint8_t>& pixels)
{
    CDibInfo info;
    // On failure width, height and pixels are left as the caller passed them.
    if (!image.m_pBitmap || !ParseDib(image.m_pBitmap.get(), image.m_nBitmapSize, info))
        return false;
    const uint8_t* dib = image.m_pBitmap.get();
    // The mask has the display bitmap's layout; a missing one means opaque.
    const uint8_t* mask = withMask && image.m_pMask && image.m_nMaskSize == image.m_nBitmapSize ? image.m_pMask.get()
                                                                                               : nullptr;
    width = static_cast<uint32_t>(info.width);
    height = static_cast<uint32_t>(info.height);
    const size_t channels = withMask ? 4 : 3;
    pixels.assign(size_t(width) * height * channels, 0);
    uint8_t* out = pixels.data();
    // With a height of 3, output row 0 is read from stored row 2.
    for (uint32_t y = 0; y < height; ++y) {
        // Stored rows run bottom-up.
        const size_t rowOffset = info.pixelOffset + size_t(height - 1 - y) * info.rowBytes;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* c = PixelColour(dib, info, dib + rowOffset, x);
            *out++ = c[2];
            *out++ = c[1];
            *out++ = c[0];
            if (withMask) {
                // The mask is read through the bitmap's own info and row offset, which holds only
                // because the two sizes were found equal above. Its colours come from its own
                // colour table.
                const uint8_t* m = mask ? PixelColour(mask, info, mask + rowOffset, x) : nullptr;
                *out++ = m && m[0] == 255 && m[1] == 255 && m[2] == 255 ? 0 : 255;
            }
        }
    }
    return true;
}

bool WritePngFile(const std::string& path, const CTimImage& image, bool transparent, CWriteStatus* status)
{
    CWriteStatus local;
    // Callers may pass no status; the local one then takes the cause, so the code below needs no
    // null checks.
    CWriteStatus& s = status ? *status : local;
    s = CWriteStatus{};
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> png;
    if (DisplayBitmapPixels(image, transparent, width, height, pixels))
        png = EncodePng(width, height, transparent, pixels);
    // Covers both a bitmap that could not be unpacked and pixels that could not be compressed.
    if (png.empty()) {
        // Nothing fit to write; no file is made.
        s.cause = CFileException::generic;
        return false;
    }
    return WriteFileParts(path, WriteMode::CreateNew, png.data(), png.size(), nullptr, 0, &s);
}

}  // namespace quarn
