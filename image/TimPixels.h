// The pieces of TIM pixel decoding that the full bitmap and the thumbnail
// share, so that both give the same bytes.
#pragma once

#include <cstdint>
#include <memory>

#include "image/ByteOrder.h"
#include "image/TimImage.h"

namespace quarn {

// Bits per pixel of the display bitmap, and the entries of its colour table.
int TimBitmapBits(int depth);
uint32_t TimColourCount(int depth);
// Bytes of one TIM pixel row, unpadded.
uint32_t TimRowBytes(int depth, uint32_t width);

// A colour as the blue, green, red of a bitmap pixel or colour table entry.
inline void PutBgr(uint8_t* dst, CRgb c)
{
    dst[0] = c.b;
    dst[1] = c.g;
    dst[2] = c.r;
}
// One 16-bit TIM pixel, and one 24-bit one (red first), as a bitmap pixel.
inline void Put16Pixel(const uint8_t* src, uint8_t* dst) { PutBgr(dst, PsColour(Get16(src))); }
inline void Put24Pixel(const uint8_t* src, uint8_t* dst) { PutBgr(dst, CRgb{src[0], src[1], src[2]}); }

// The 40-byte bitmap header as every display bitmap has it.
void WriteDibHeader(uint8_t* dib, uint32_t width, uint32_t height, int bits);
// A zeroed display bitmap of width x height for the image's depth, with its
// header and the colour table of CLUT row 0 written; its size.
uint32_t NewTimBitmap(const CTimLayout& layout, const uint8_t* clut, uint32_t width, uint32_t height,
                      std::unique_ptr<uint8_t[]>& out);
// The colour table of a 4- or 8-bit image from one CLUT row; entries past
// the row, or past the CLUT data, are black.
void FillColourTable(uint8_t* table, int depth, const uint8_t* clut, uint32_t clutSize, uint32_t clutColors, int row);
// One TIM row of `width` pixels into one bitmap row.
void ConvertTimRow(int depth, const uint8_t* src, uint32_t width, uint8_t* dst);
// The full display bitmap of an image's pixels and CLUT row 0; its size, or
// 0 (and nothing allocated) when the pixels are missing or too few.
uint32_t BuildTimBitmap(const CTimLayout& layout, const uint8_t* pixels, const uint8_t* clut,
                        std::unique_ptr<uint8_t[]>& out);

}  // namespace quarn
