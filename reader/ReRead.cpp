#include "reader/ReRead.h"

#include <exception>

#include "image/TimImage.h"
#include "reader/ByteSource.h"

namespace quarn {

CImageShape ShapeOf(const CTimLayout& layout)
{
    return {layout.width, layout.height, static_cast<uint8_t>(layout.depth), layout.clutRows};
}

bool ReReadImage(const std::string& path, int64_t offset, const CImageShape& shape, CTimImage& out)
{
    out.Clear();
    if (offset < 0)
        return false;
    CByteSource source;
    if (!source.Open(path))
        return false;
    bool ok = false;
    try {
        CSourceInput input(source, static_cast<uint64_t>(offset));
        ok = out.ReadFrom(input) && out.m_layout.width == shape.width && out.m_layout.height == shape.height &&
             out.m_layout.depth == int{shape.depth} && out.m_layout.clutRows == shape.clutRows;
    } catch (const std::exception&) {
        // A read error ends like any other failed read.
        ok = false;
    }
    source.Close();
    if (!ok)
        out.Clear();
    return ok;
}

}  // namespace quarn
