/*
 * Flattens the CLUTs of a whole read into one sorted vector. The list is walked under its lock,
 * with KeptClutRows bounding each image's rows; sorting follows after the lock is released, as it
 * needs only the copied entries.
 */
#include "image/ClutList.h"

#include <algorithm>
#include <tuple>

#include "image/ReadResult.h"
#include "image/TimImage.h"

namespace quarn {

uint32_t KeptClutRows(const CTimImage& image)
{
    // A zero colour count must return before the division. With 16 colours a row takes 32 bytes,
    // so 80 bytes of data give 2 rows even if the layout says 3.
    const uint64_t rowBytes = uint64_t{image.m_layout.clutColors} * 2;
    if (!image.m_pClut || rowBytes == 0)
        return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(image.m_layout.clutRows, image.m_nClutSize / rowBytes));
}

std::vector<CClutRowEntry> ListClutRows(const CReadResultList& list, const CReadResult* first)
{
    std::vector<CClutRowEntry> rows;
    {
        auto lock = list.Lock();
        // Counts the layouts' rows, an upper bound on those kept, so push_back never reallocates.
        size_t total = 0;
        for (size_t i = 0; i < list.GetResultCount(); ++i)
            for (const auto& image : list.GetResult(i)->m_images)
                if (image->m_pClut)
                    total += image->m_layout.clutRows;
        rows.reserve(total);
        for (size_t i = 0; i < list.GetResultCount(); ++i) {
            const CReadResult* result = list.GetResult(i);
            for (const auto& image : result->m_images) {
                const uint32_t w = image->m_layout.clutColors;
                const uint32_t kept = KeptClutRows(*image);
                for (uint32_t r = 0; r < kept; ++r) {
                    CClutRowEntry e;
                    e.result = result;
                    e.image = &*image;
                    e.data = image->m_pClut.get() + static_cast<size_t>(r) * w * 2;
                    e.number = image->m_source.number;
                    e.fileIndex = i;
                    e.row = static_cast<uint16_t>(r);
                    e.colours = static_cast<uint16_t>(w);
                    e.x = image->m_vram.clutX;
                    e.y = static_cast<uint16_t>(image->m_vram.clutY + r);
                    rows.push_back(e);
                }
            }
        }
    }
    auto key = [first](const CClutRowEntry& e) {
        // False sorts before true, which puts the rows of `first` in front; a null `first` matches
        // no result and leaves frame-buffer order.
        return std::make_tuple(e.result != first, e.y, e.x, e.fileIndex, e.number, e.row);
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const CClutRowEntry& a, const CClutRowEntry& b) { return key(a) < key(b); });
    return rows;
}

}  // namespace quarn
