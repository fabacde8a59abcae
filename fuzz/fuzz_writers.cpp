// The three export writers on every image that reads at offset 0: the TIM
// file must read back to the same image, the bitmap file must be its header
// and the display bitmap byte for byte, and the PNG must decode to the
// display bitmap's pixels. Each is written as a new file and then replaced.
#include <unistd.h>
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/FuzzFile.h"
#include "image/ByteOrder.h"
#include "image/TimImage.h"
#include "image/Writers.h"
#include "platform/File.h"
#include "image/Png.h"

namespace {

std::vector<uint8_t> Slurp(const std::string& path)
{
    quarn::CFile file;
    if (!file.Open(path, quarn::CFile::Mode::Read))
        abort();
    std::vector<uint8_t> bytes(file.GetLength());
    if (!file.ReadExact(bytes.data(), bytes.size()))
        abort();
    return bytes;
}

// The PNG's pixels as RGB or RGBA rows, decoded by libpng.
std::vector<uint8_t> DecodePng(const std::vector<uint8_t>& png, bool alpha, uint32_t width, uint32_t height)
{
    png_image decoded;
    std::memset(&decoded, 0, sizeof decoded);
    decoded.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&decoded, png.data(), png.size()))
        abort();
    if (decoded.width != width || decoded.height != height || ((decoded.format & PNG_FORMAT_FLAG_ALPHA) != 0) != alpha)
        abort();
    decoded.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(decoded));
    if (!png_image_finish_read(&decoded, nullptr, pixels.data(), 0, nullptr))
        abort();
    return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quarn;
    const std::string& path = fuzz::WriteInput("writers", data, size);
    CTimImage image;
    {
        CFile file;
        if (!file.Open(path, CFile::Mode::Read) || !image.ReadFrom(file))
            return 0;
    }
    const int rows = image.m_layout.depth <= 8 ? image.m_layout.clutRows : 0;
    const int palette = rows > 0 && size > 0 ? data[size - 1] % rows : 0;
    if (rows > 0)
        image.SetPalette(palette);
    const bool transparent = size > 1 && (data[size - 2] & 1) && image.m_layout.depth != 24;
    if (transparent)
        image.MakeMask(palette);

    const std::string out = path + ".out";
    for (WriteMode mode : {WriteMode::CreateNew, WriteMode::Replace}) {
        // TIM: reads back to the same image.
        if (mode == WriteMode::CreateNew)
            unlink(out.c_str());
        if (!WriteTimFile(out, image, mode))
            abort();
        const std::vector<uint8_t> tim = Slurp(out);
        if (tim != BuildTimFile(image))
            abort();
        CTimImage back;
        {
            CFile file;
            if (!file.Open(out, CFile::Mode::Read))
                abort();
            const bool oddWide24 = image.m_layout.depth == 24 && (image.m_layout.width * 3 / 2) * 2 / 3 != image.m_layout.width;
            if (!back.ReadFrom(file)) {
                if (!oddWide24)
                    abort();
            } else if (!oddWide24 &&
                       (back.m_layout.depth != image.m_layout.depth || back.m_layout.width != image.m_layout.width ||
                        back.m_layout.height != image.m_layout.height || back.m_layout.clutRows != image.m_layout.clutRows ||
                        back.m_nPixelSize != image.m_nPixelSize ||
                        std::memcmp(back.m_pPixel.get(), image.m_pPixel.get(), image.m_nPixelSize) != 0)) {
                abort();
            }
        }

        // Bitmap: the header, then the display bitmap unchanged.
        if (mode == WriteMode::CreateNew)
            unlink(out.c_str());
        if (!WriteBitmapFile(out, image.m_pBitmap.get(), image.m_nBitmapSize, mode))
            abort();
        const std::vector<uint8_t> bmp = Slurp(out);
        if (bmp.size() != 14 + size_t(image.m_nBitmapSize) || bmp[0] != 'B' || bmp[1] != 'M' ||
            Get32(bmp.data() + 2) != bmp.size() ||
            std::memcmp(bmp.data() + 14, image.m_pBitmap.get(), image.m_nBitmapSize) != 0)
            abort();
    }

    // PNG: a new file; libpng reads back the display bitmap's pixels.
    unlink(out.c_str());
    if (!WritePngFile(out, image, transparent, WriteMode::CreateNew))
        abort();
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!DisplayBitmapPixels(image, transparent, width, height, pixels))
        abort();
    if (DecodePng(Slurp(out), transparent, width, height) != pixels)
        abort();
    // A second PNG over the first is refused: the writer never replaces.
    if (WritePngFile(out, image, transparent, WriteMode::CreateNew))
        abort();
    unlink(out.c_str());
    return 0;
}
