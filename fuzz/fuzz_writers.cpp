// The three export writers on every image that reads at offset 0: the TIM
// file must read back to the same image, the bitmap file must be its header
// and the display bitmap byte for byte, and the PNG must inflate to the
// display bitmap's pixels. Each is written as a new file and then replaced.
#include <unistd.h>
#include <zlib.h>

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
#include "tools/Png.h"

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

uint32_t Be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The PNG's pixel rows, each after its filter byte, from its one IDAT chunk.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& png, size_t expected)
{
    if (png.size() < 8 + 25 + 12 + 12)
        abort();
    const size_t idat = 8 + 25;
    const uint32_t length = Be32(png.data() + idat);
    if (std::memcmp(png.data() + idat + 4, "IDAT", 4) != 0 || idat + 12 + length > png.size())
        abort();
    std::vector<uint8_t> raw(expected);
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, png.data() + idat + 8, length) != Z_OK || size != expected)
        abort();
    return raw;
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
    const int rows = image.m_nDepth <= 8 ? image.m_nClutRows : 0;
    const int palette = rows > 0 && size > 0 ? data[size - 1] % rows : 0;
    if (rows > 0)
        image.SetPalette(palette);
    const bool transparent = size > 1 && (data[size - 2] & 1) && image.m_nDepth != 24;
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
            const bool oddWide24 = image.m_nDepth == 24 && (image.m_nWidth * 3 / 2) * 2 / 3 != image.m_nWidth;
            if (!back.ReadFrom(file)) {
                if (!oddWide24)
                    abort();
            } else if (!oddWide24 &&
                       (back.m_nDepth != image.m_nDepth || back.m_nWidth != image.m_nWidth ||
                        back.m_nHeight != image.m_nHeight || back.m_nClutRows != image.m_nClutRows ||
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

    // PNG: always a new file; its rows are the display bitmap's pixels.
    unlink(out.c_str());
    if (!WritePngFile(out, image, transparent))
        abort();
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!DisplayBitmapPixels(image, transparent, width, height, pixels))
        abort();
    const size_t rowBytes = size_t(width) * (transparent ? 4 : 3);
    const std::vector<uint8_t> raw = Inflate(Slurp(out), (rowBytes + 1) * height);
    for (uint32_t y = 0; y < height; ++y)
        if (raw[y * (rowBytes + 1)] != 0 ||
            std::memcmp(raw.data() + y * (rowBytes + 1) + 1, pixels.data() + y * rowBytes, rowBytes) != 0)
            abort();
    // A second PNG over the first is refused: the writer never replaces.
    if (WritePngFile(out, image, transparent))
        abort();
    unlink(out.c_str());
    return 0;
}
