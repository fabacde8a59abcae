// Reads PNG files in tests with libpng's own decoder.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace quarn::test {

struct DecodedPng {
    uint32_t width = 0, height = 0;
    bool alpha = false;           // the file has an alpha channel
    std::vector<uint8_t> rgba;    // always RGBA, rows top-down
};

inline bool DecodePngBytes(const std::vector<uint8_t>& bytes, DecodedPng& out)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return false;
    out.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    out.width = image.width;
    out.height = image.height;
    out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    const bool ok = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

}  // namespace quarn::test
