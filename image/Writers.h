// The two export layouts: a standalone TIM file and a Windows bitmap file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

class CTimImage;

// TIM file bytes for a record that holds its source data (x and y written as 0).
std::vector<uint8_t> BuildTimFile(const CTimImage& image);
// Writes the record as a TIM file; false when the file cannot be created or a
// write fails. cause receives the file exception's cause code (0 when it could not be created).
bool WriteTimFile(const std::string& path, const CTimImage& image, int32_t* cause = nullptr,
                  bool* created = nullptr);

// Bitmap file header (14 bytes) for a packed bitmap of the given size and bits.
std::vector<uint8_t> BuildBitmapFileHeader(uint32_t dibSize, int bits);
// Writes "BM" header + the packed bitmap byte for byte.
bool WriteBitmapFile(const std::string& path, const uint8_t* dib, uint32_t dibSize, int32_t* cause = nullptr,
                     bool* created = nullptr);

// Length of the longest prefix of text, at most max bytes, that ends on a
// UTF-8 character boundary.
size_t Utf8Prefix(const std::string& text, size_t max);

// The file name an export offers for an image: the display name cut at its
// last dot (a leading dot stays), "_" and the image's number, and for an image
// with more than one palette "_" and the palette shown counting from 1. The
// display name is shortened on a character boundary so that the whole name
// stays within maxBytes.
std::string DefaultImageName(const std::string& displayName, int32_t number, int clutRows, int paletteIndex,
                             size_t maxBytes);

}  // namespace quarn
