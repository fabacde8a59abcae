/*
 * Copies the 16-bit entries of a CLUT row into a plain list and can write such a list into an
 * image as its whole CLUT. TakeClutColours yields the list that BorrowPalette expects. A snapshot
 * has to be taken before borrowing, since borrowing replaces the data that Restore later puts
 * back.
 */
#include "image/Palette.h"

#include <algorithm>
#include <cstring>

#include "image/ByteOrder.h"
#include "image/TimImage.h"

namespace quarn {

std::vector<uint16_t> TakeClutColours(const uint8_t* clut, uint32_t clutSize, uint32_t clutColors, int row,
                                      int start, int depth)
{
    if (!clut || clutColors == 0 || row < 0 || start < 0 || (depth != 4 && depth != 8))
        return {};
    // In 64 bits, so that a large row cannot wrap past the size check. Row 1 of 256 colours starts
    // at byte 512 and needs 1024 bytes of data.
    const uint64_t rowStart = static_cast<uint64_t>(row) * clutColors * 2;
    if (rowStart + 2ull * clutColors > clutSize || static_cast<uint32_t>(start) >= clutColors)
        return {};
    const uint32_t left = clutColors - static_cast<uint32_t>(start);
    // From start 250 of 256, a 4-bit image still gets 16 entries: 6 read, 10 left at 0.
    const uint32_t n = depth == 4 ? 16 : std::min<uint32_t>(left, 256);
    std::vector<uint16_t> colours(n, 0);
    for (uint32_t i = 0; i < n && i < left; ++i)
        colours[i] = Get16(clut + rowStart + 2ull * (static_cast<uint32_t>(start) + i));
    return colours;
}

std::vector<int> StartColumns(uint32_t colours, int depth)
{
    std::vector<int> starts{0};
    // 40 colours give 0 and 16; 32 would need 48.
    if (depth == 4)
        for (uint32_t s = 16; s + 16 <= colours; s += 16)
            starts.push_back(static_cast<int>(s));
    return starts;
}

void BorrowPalette(CTimImage& image, const std::vector<uint16_t>& colours)
{
    if ((image.m_layout.depth != 4 && image.m_layout.depth != 8) || colours.empty() || colours.size() > kMaxClutColors)
        return;
    std::vector<uint8_t> bytes(2 * colours.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(colours[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(colours[i] >> 8);
    }
    image.KeepClut(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // The layout must describe the new CLUT before SetPalette uses it.
    image.m_layout.clutColors = static_cast<uint16_t>(colours.size());
    image.m_layout.clutRows = 1;
    image.SetPalette(0);
}

void CClutSnapshot::Take(const CTimImage& image)
{
    m_colors = image.m_layout.clutColors;
    m_rows = image.m_layout.clutRows;
    m_clut.assign(image.m_pClut.get(), image.m_pClut.get() + (image.m_pClut ? image.m_nClutSize : 0));
}

void CClutSnapshot::Restore(CTimImage& image, int row) const
{
    image.KeepClut(m_clut.data(), static_cast<uint32_t>(m_clut.size()));
    image.m_layout.clutColors = m_colors;
    image.m_layout.clutRows = m_rows;
    image.SetPalette(row);
}

}  // namespace quarn
