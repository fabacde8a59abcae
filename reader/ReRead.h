// Reads again, from its source file, an image the scan found.
#pragma once

#include <cstdint>
#include <string>

namespace quarn {

class CTimImage;
struct CTimLayout;

// What the scan recorded of an image, to tell it from another image that a
// file rewritten since the scan may now hold at the same place.
struct CImageShape {
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 0;
    uint16_t clutRows = 0;
};
// The shape of the image a record's layout describes.
CImageShape ShapeOf(const CTimLayout& layout);

// Reads the image whose header lies at `offset` in `path` into `out` (which is
// cleared first), through the file's sectors when it is a raw CD image, as
// the scan read it. True only when an image of exactly `shape` was read there;
// any open, seek or read error gives false and an empty `out`. Never throws a
// file exception.
bool ReReadImage(const std::string& path, int64_t offset, const CImageShape& shape, CTimImage& out);

}  // namespace quarn
