/*
 * Turns a record's bottom-up display bitmap into top-down RGB or RGBA rows, and those rows into a
 * PNG stream in memory. WritePngFile runs the two steps in that order and passes the finished
 * stream to the file writer. The same flag selects alpha in both, so the channel count of the
 * pixels matches what the encoder checks. Failures inside libpng come back to EncodePng by a long
 * jump, and it then frees the libpng structs and empties the output.
 */
#include "image/Png.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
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
        // The flag carries the failure past the end of the handler; png_error then jumps to the
        // setjmp in EncodePng and does not return.
        full = true;  // no jump out of a handler
    }
    if (full)
        png_error(png, "out of memory");
}

// Given explicitly because libpng, when handed a null flush function, uses its own, which takes
// the io pointer for a FILE; here that pointer is a vector.
void FlushNothing(png_structp) {}

}  // namespace

bool EncodePng(uint32_t width, uint32_t height, bool alpha, const std::vector<uint8_t>& pixels,
               std::vector<uint8_t>& out)
{
    out.clear();
    const size_t channels = alpha ? 4 : 3;
    // PNG limits each side to 2^31 - 1; libpng's own default limit is lower still.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return false;
    // The division comes first so that the product after it cannot wrap. A 3 x 2 RGB image must
    // bring exactly 18 bytes, as the row pointers below rely on that length.
    if (size_t(width) > SIZE_MAX / channels / height || pixels.size() != size_t(width) * height * channels)
        return false;
    // With no error handlers given, libpng's default one jumps to the buffer set below.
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
    // libpng takes an array of row pointers, so the pixels themselves are not copied. The cast
    // only meets its signature; the rows are read, not changed.
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(pixels.data() + y * rowBytes);
    // Zero on the first pass; an error in a later libpng call lands here again with a nonzero
    // value. Neither png nor info changes after this point, so both can still be used to free the
    // structs. Part of the stream may be in out already, hence the clear.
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
    // ParseDib fills info, which the sizes and row copies below depend on.
    if (!image.m_pBitmap || !ParseDib(image.m_pBitmap.get(), image.m_nBitmapSize, info))
        return false;
    // The mask has the display bitmap's layout; a missing one means opaque.
    const uint8_t* mask = withMask && image.m_pMask && image.m_nMaskSize == image.m_nBitmapSize ? image.m_pMask.get()
                                                                                               : nullptr;
    width = static_cast<uint32_t>(info.width);
    height = static_cast<uint32_t>(info.height);
    const size_t count = size_t(width) * height;
    const size_t sampleBytes = info.bits == 24 ? 3 : 1;
    // These samples are already the wanted output, so they go straight into pixels without a
    // second buffer.
    if (!withMask && info.bits == 24) {
        pixels.resize(count * 3);
        DibRowsUpright(image.m_pBitmap.get(), info, pixels.data(), size_t(width) * 3);
        return true;
    }
    std::vector<uint8_t> samples(count * sampleBytes);
    DibRowsUpright(image.m_pBitmap.get(), info, samples.data(), size_t(width) * sampleBytes);
    std::vector<uint8_t> maskSamples;
    if (mask) {
        maskSamples.resize(count * sampleBytes);
        DibRowsUpright(mask, info, maskSamples.data(), size_t(width) * sampleBytes);
    }
    // Indexed pixels go through their colour table once made red, green,
    // blue; a mask entry (or 24-bit mask pixel) that is white is transparent.
    uint8_t colours[256][3] = {};
    uint8_t alphaOf[256];
    std::fill(std::begin(alphaOf), std::end(alphaOf), uint8_t{255});
    for (uint32_t i = 0; i < info.colours; ++i) {
        // Table entries follow the header as four bytes each: blue, green, red and an unused one.
        const uint8_t* quad = image.m_pBitmap.get() + kDibHeaderSize + 4 * i;
        colours[i][0] = quad[2];
        colours[i][1] = quad[1];
        colours[i][2] = quad[0];
        if (mask) {
            const uint8_t* m = mask + kDibHeaderSize + 4 * i;
            // The mask has a colour table of its own, so alphaOf is indexed by the mask's sample,
            // not the image's. If the mask's entry 1 is white, each pixel whose mask sample is 1
            // gets alpha 0, whatever its colour.
            alphaOf[i] = m[0] == 255 && m[1] == 255 && m[2] == 255 ? 0 : 255;
        }
    }
    const size_t channels = withMask ? 4 : 3;
    pixels.resize(count * channels);
    uint8_t* out = pixels.data();
    if (!withMask) {
        // Only indexed pixels come here.
        for (size_t p = 0; p < count; ++p, out += 3) {
            const uint8_t* rgb = colours[samples[p]];
            out[0] = rgb[0];
            out[1] = rgb[1];
            out[2] = rgb[2];
        }
        return true;
    }
    for (size_t p = 0; p < count; ++p, out += 4) {
        // A 24-bit pixel is its own colour, three bytes at 3 * p; an indexed one is a single byte
        // looked up in the table.
        const uint8_t* rgb = info.bits == 24 ? &samples[3 * p] : colours[samples[p]];
        out[0] = rgb[0];
        out[1] = rgb[1];
        out[2] = rgb[2];
        // Transparency was asked for but no usable mask exists: the output keeps four channels,
        // all opaque.
        if (!mask) {
            out[3] = 255;
        } else if (info.bits == 24) {
            const uint8_t* m = &maskSamples[3 * p];
            out[3] = m[0] == 255 && m[1] == 255 && m[2] == 255 ? 0 : 255;
        } else {
            out[3] = alphaOf[maskSamples[p]];
        }
    }
    return true;
}

bool WritePngFile(const std::string& path, const CTimImage& image, bool transparent, WriteMode mode,
                  CWriteStatus* status)
{
    CWriteStatus local;
    // Callers may pass no status; the local one lets the code below report without testing for
    // null.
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
