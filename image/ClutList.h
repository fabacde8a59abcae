// Every CLUT row of every image of a read, as the palette list offers them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarn {

class CReadResult;
class CReadResultList;
class CTimImage;

// One CLUT row. The pointers stay valid while the read lasts (grid records
// are only deleted when the list is emptied).
struct CClutRowEntry {
    const CReadResult* result = nullptr;
    const CTimImage* image = nullptr;  // the grid record that holds the CLUT data
    const uint8_t* data = nullptr;     // this row's first colour
    int32_t number = -1;
    size_t fileIndex = 0;  // the result's place in the list
    uint16_t row = 0;
    uint16_t colours = 0;
    uint16_t x = 0;  // the row's frame-buffer place: the CLUT's x, its y plus the row
    uint16_t y = 0;

    uint16_t Colour(uint32_t i) const
    {
        return static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
};

// How many of a record's CLUT rows lie whole in the CLUT data it keeps (0
// for a record that keeps none).
uint32_t KeptClutRows(const CTimImage& image);

// The rows of the CLUT data the grid records hold, the rows of `first`'s
// file first, then by frame-buffer place (y, then x), then in file order.
// Records without CLUT data are left out. Takes the list's lock.
std::vector<CClutRowEntry> ListClutRows(const CReadResultList& list, const CReadResult* first);

}  // namespace quarn
