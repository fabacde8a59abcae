// Palettes taken from CLUT rows other than an image's own: a 4- or 8-bit
// image whose CLUT lives elsewhere (another image, another file, a row of
// VRAM) is shown with colours the user chooses.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace quarn {

class CReadResult;
class CTimImage;

// Colours of one CLUT row for an image of `depth` bits: a 4-bit image takes
// 16 entries from column `start` (4-bit CLUTs often sit packed in a wider
// row), an 8-bit one the row from `start` on, at most 256. Entries the row
// does not have are 0. Empty for a row outside the data or a depth without
// a palette.
std::vector<uint16_t> TakeClutColours(const uint8_t* clut, uint32_t clutSize, uint32_t clutColors, int row,
                                      int start, int depth);

// The start columns a 4-bit image may take from a row of `colours` entries:
// 0, 16, 32, ... as long as 16 entries fit (0 always).
std::vector<int> StartColumns(uint32_t colours, int depth);

// A palette chosen for one image: where it came from and its colours.
struct CPaletteChoice {
    const CReadResult* source = nullptr;  // the file of the image whose CLUT it is
    int32_t number = -1;                  // that image's number in its file
    int row = 0;
    int start = 0;
    std::vector<uint16_t> colours;

    bool Empty() const { return colours.empty(); }
};

// Puts the colours in place of the image's CLUT data (one row of as many
// colours) and rebuilds its colour table; row 0 is then the palette, for
// the mask as for the bitmap, and the record writes as a complete TIM with
// that CLUT block. Does nothing for an image without a palette.
void BorrowPalette(CTimImage& image, const std::vector<uint16_t>& colours);

// What an image's CLUT was before a palette was borrowed, to put it back.
class CClutSnapshot {
public:
    void Take(const CTimImage& image);
    // The CLUT as taken, and the colour table of `row`.
    void Restore(CTimImage& image, int row) const;

private:
    uint16_t m_colors = 0;
    uint16_t m_rows = 0;
    std::vector<uint8_t> m_clut;
};

}  // namespace quarn
