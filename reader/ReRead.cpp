#include "reader/ReRead.h"

#include <exception>

#include "image/TimImage.h"
#include "reader/ByteSource.h"

namespace quarn {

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
        // The shape tells whether the image was found without a CLUT, so
        // the record reads again whatever the setting is now.
        const bool noClut = (shape.depth == 4 || shape.depth == 8) && shape.clutRows == 0;
        ok = out.ReadFrom(input, noClut ? ClutRule::optional : ClutRule::required) && out.m_nWidth == shape.width && out.m_nHeight == shape.height &&
             out.m_nDepth == shape.depth && out.m_nClutRows == shape.clutRows;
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
