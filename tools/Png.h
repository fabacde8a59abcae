// A small PNG encoder for the command-line tool (the window exports through Qt).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

class CTimImage;
struct CWriteStatus;

// 8-bit RGB or RGBA pixels, rows top-down without padding. Empty when the
// pixels could not be compressed.
std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height, bool alpha, const std::vector<uint8_t>& pixels);

// The record's display bitmap as top-down RGB (or RGBA) pixels; with a mask
// bitmap given (the record's, of the same layout), its white pixels become
// alpha 0. False when the bitmap is missing or malformed.
bool DisplayBitmapPixels(const CTimImage& image, bool withMask, uint32_t& width, uint32_t& height,
                         std::vector<uint8_t>& pixels);

// Writes the display bitmap as a new PNG file (never over an existing one);
// status as the file writers give it.
bool WritePngFile(const std::string& path, const CTimImage& image, bool transparent, CWriteStatus* status = nullptr);

}  // namespace quarn
