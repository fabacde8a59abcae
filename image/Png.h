// PNG files of display bitmaps and of plain pixel rows, encoded by libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/Writers.h"

namespace quarn {

class CTimImage;

// 8-bit RGB (alpha false) or RGBA pixels, rows top-down without padding, into
// a complete PNG stream. False, with out empty, when libpng refuses (a size of
// zero, beyond PNG's limits, pixels of the wrong length, no memory).
bool EncodePng(uint32_t width, uint32_t height, bool alpha, const std::vector<uint8_t>& pixels,
               std::vector<uint8_t>& out);

// The record's display bitmap as top-down RGB (or RGBA) pixels; with a mask
// bitmap given (the record's, of the same layout), its white pixels become
// alpha 0. False when the bitmap is missing or malformed.
bool DisplayBitmapPixels(const CTimImage& image, bool withMask, uint32_t& width, uint32_t& height,
                         std::vector<uint8_t>& pixels);

// Writes the display bitmap (the palette it was made with) as a PNG file,
// RGBA with the mask's pixels transparent when transparent is set, made as
// the other writers make theirs. The stream is encoded before the file is
// made, so an encoder failure leaves no file.
bool WritePngFile(const std::string& path, const CTimImage& image, bool transparent, WriteMode mode,
                  CWriteStatus* status = nullptr);

}  // namespace quarn
