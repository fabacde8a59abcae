#include "image/Png.h"

#include <png.h>

#include <cstdint>
#include <new>

#include "image/ByteOrder.h"
#include "image/TimImage.h"
#include "image/Writers.h"
#include "platform/File.h"

namespace quarn {
namespace {

// libpng reports errors through a long jump; the stream goes to a vector.
void WriteToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool full = false;
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        full = true;  // no jump out of a handler
    }
    if (full)
        png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

// Colour of pixel x in a stored row of a packed bitmap, as blue, green, red.
const uint8_t* PixelColour(const uint8_t* dib, const CDibInfo& info, const uint8_t* row, uint32_t x)
{
    if (info.bits == 24)
        return row + 3 * x;
    const uint32_t index = info.bits == 8 ? row[x] : (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
    return dib + kDibHeaderSize + 4 * index;
}

}  // namespace

bool EncodePng(uint32_t width, uint32_t height, bool alpha, const std::vector<uint8_t>& pixels,
               std::vector<uint8_t>& out)
{
    out.clear();
    const size_t channels = alpha ? 4 : 3;
    // PNG limits each side to 2^31 - 1; libpng's own default limit is lower still.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return false;
    if (size_t(width) > SIZE_MAX / channels / height || pixels.size() != size_t(width) * height * channels)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Nothing with a destructor may live between here and the calls that can jump.
    const size_t rowBytes = size_t(width) * channels;
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(pixels.data() + y * rowBytes);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, WriteToVector, FlushNothing);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool DisplayBitmapPixels(const CTimImage& image, bool withMask, uint32_t& width, uint32_t& height,
                         std::vector<uint8_t>& pixels)
{
    CDibInfo info;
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
    for (uint32_t y = 0; y < height; ++y) {
        // Stored rows run bottom-up.
        const size_t rowOffset = info.pixelOffset + size_t(height - 1 - y) * info.rowBytes;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* c = PixelColour(dib, info, dib + rowOffset, x);
            *out++ = c[2];
            *out++ = c[1];
            *out++ = c[0];
            if (withMask) {
                const uint8_t* m = mask ? PixelColour(mask, info, mask + rowOffset, x) : nullptr;
                *out++ = m && m[0] == 255 && m[1] == 255 && m[2] == 255 ? 0 : 255;
            }
        }
    }
    return true;
}

bool WritePngFile(const std::string& path, const CTimImage& image, bool transparent, WriteMode mode,
                  CWriteStatus* status)
{
    CWriteStatus local;
    CWriteStatus& s = status ? *status : local;
    s = CWriteStatus{};
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> png;
    if (!DisplayBitmapPixels(image, transparent, width, height, pixels) ||
        !EncodePng(width, height, transparent, pixels, png)) {
        // Nothing fit to write; no file is made.
        s.cause = CFileException::generic;
        return false;
    }
    return WriteFileParts(path, mode, png.data(), png.size(), nullptr, 0, &s);
}

}  // namespace quarn
