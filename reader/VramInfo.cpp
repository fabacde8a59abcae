/*
 * Re-reads the headers of grid records whose frame-buffer place is unknown and stores the place
 * and the CLUT in them. FillVramInfo holds the list's lock through the whole pass, file reads
 * included, and opens a source once per result that needs it. FillOne then works record by record
 * and changes a record only after the re-read layout has matched the kept one.
 */
#include "reader/VramInfo.h"

#include <exception>
#include <vector>

#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "reader/ByteSource.h"

namespace quarn {
namespace {

bool FillOne(CByteSource& source, CTimImage& record)
{
    // A negative offset would turn into a huge position in the unsigned cast below.
    if (record.m_source.offset < 0)
        return false;
    CTimLayout layout;
    CVramPlace place;
    std::vector<uint8_t> clut;
    try {
        CSourceInput input(source, static_cast<uint64_t>(record.m_source.offset));
        if (!ReadTimHeaders(input, record.ReReadRule(), layout, clut, place))
            return false;
    } catch (const std::exception&) {
        // A failed read gives up this record alone; FillVramInfo goes on with the next.
        return false;
    }
    // A file rewritten since may hold another image at the same place.
    const CTimLayout& kept = record.m_layout;
    if (layout.depth != kept.depth || layout.width != kept.width || layout.height != kept.height ||
        layout.clutRows != kept.clutRows || layout.clutColors != kept.clutColors)
        return false;
    record.m_vram = place;
    record.KeepClut(clut.data(), static_cast<uint32_t>(clut.size()));
    return true;
}

}  // namespace

size_t FillVramInfo(CReadResultList& list)
{
    size_t filled = 0;
    auto lock = list.Lock();
    for (size_t i = 0; i < list.GetResultCount(); ++i) {
        CReadResult* result = list.GetResult(i);
        bool any = false;
        for (const auto& image : result->m_images)
            any = any || !image->m_vram.known;
        // Nothing unknown in this result, so its file is not even opened.
        if (!any)
            continue;
        CByteSource source;
        if (!source.Open(result->m_strPath))
            continue;
        for (const auto& image : result->m_images)
            if (!image->m_vram.known && FillOne(source, *image))
                ++filled;
        source.Close();
    }
    return filled;
}

}  // namespace quarn
