/*
 * Reads one image anew at a known offset and accepts it only when its shape equals the recorded
 * one. The request overload calls the path overload, which opens a source and calls the source
 * overload, where the reading and comparing are done.
 */
#include "reader/ReRead.h"

#include <exception>

#include "image/ReadResult.h"
#include "image/TimImage.h"

namespace quarn {

CImageShape ShapeOf(const CTimLayout& layout)
{
    return {layout.width, layout.height, static_cast<uint8_t>(layout.depth), layout.clutRows};
}

// A record without a result gives a default request, which ReReadImage refuses by its null result.
CReReadRequest ReReadRequestOf(const CTimImage& record)
{
    CReReadRequest request;
    if (!record.m_source.result)
        return request;
    request.result = record.m_source.result;
    request.path = record.m_source.result->m_strPath;
    request.offset = record.m_source.offset;
    request.number = record.m_source.number;
    request.shape = ShapeOf(record.m_layout);
    return request;
}

bool ReReadImage(CByteSource& source, int64_t offset, const CImageShape& shape, CTimImage& out)
{
    out.Clear();
    if (offset < 0 || !source.IsOpen())
        return false;
    bool ok = false;
    try {
        CSourceInput input(source, static_cast<uint64_t>(offset));
        // The shape tells whether the image was found without a CLUT, so
        // the record reads again whatever the setting is now.
        const bool noClut = (shape.depth == 4 || shape.depth == 8) && shape.clutRows == 0;
        // An image that reads well but differs, say 128 wide where 64 was recorded, counts as a
        // failure too.
        ok = out.ReadFrom(input, noClut ? ClutRule::optional : ClutRule::required) && ShapeOf(out.m_layout) == shape;
    } catch (const std::exception&) {
        // A read error ends like any other failed read.
        ok = false;
    }
    // An image of another shape has already filled `out` by now.
    if (!ok)
        out.Clear();
    return ok;
}

bool ReReadImage(const std::string& path, int64_t offset, const CImageShape& shape, CTimImage& out,
                 SectorMode sectors)
{
    // Cleared here as well, since the returns below come before the source overload could do it.
    out.Clear();
    if (offset < 0)
        return false;
    CByteSource source;
    if (!source.Open(path, sectors))
        return false;
    return ReReadImage(source, offset, shape, out);
}

bool ReReadImage(const CReReadRequest& request, CTimImage& out, SectorMode sectors)
{
    if (!request.result) {
        out.Clear();
        return false;
    }
    if (!ReReadImage(request.path, request.offset, request.shape, out, sectors))
        return false;
    // Stamped last, because the read starts by clearing `out`.
    out.m_source = CImageSource{request.result, request.offset, request.number};
    return true;
}

}  // namespace quarn
