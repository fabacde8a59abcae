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
    if (record.m_nOffset < 0)
        return false;
    CTimLayout layout;
    std::vector<uint8_t> clut;
    try {
        CSourceInput input(source, static_cast<uint64_t>(record.m_nOffset));
        if (!ReadTimHeaders(input, record.ReReadRule(), layout, clut))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    // A file rewritten since may hold another image at the same place.
    if (layout.depth != record.m_nDepth || layout.width != record.m_nWidth || layout.height != record.m_nHeight ||
        layout.clutRows != record.m_nClutRows || layout.clutColors != record.m_nClutColors)
        return false;
    record.m_nVramX = layout.vramX;
    record.m_nClutX = layout.clutX;
    record.m_nClutY = layout.clutY;
    record.KeepClut(clut.data(), static_cast<uint32_t>(clut.size()));
    record.m_bVramKnown = true;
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
            any = any || !image->m_bVramKnown;
        if (!any)
            continue;
        CByteSource source;
        if (!source.Open(result->m_strPath))
            continue;
        for (const auto& image : result->m_images)
            if (!image->m_bVramKnown && FillOne(source, *image))
                ++filled;
        source.Close();
    }
    return filled;
}

}  // namespace quarn
