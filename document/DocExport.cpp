// The document's writers for the Save and wallpaper commands, and the name
// the save dialog offers.
#include <string>

#include "document/QuarnDoc.h"
#include "image/Png.h"
#include "image/ReadResult.h"
#include "image/Writers.h"
#include "reader/AsFound.h"
#include "res/ExportTexts.h"
#include "res/Strings.h"

namespace quarn {
namespace {

constexpr size_t kMaxFileName = 255;          // NAME_MAX

std::string WriteFailure(const CWriteStatus& status, const std::string& path)
{
    if (!status.created)
        return FormatText(LoadStringText(str::CreateFailed), path);
    return GetReadErrorText(status.cause) + "\n" + path;
}

}  // namespace

bool CQuarnDoc::WriteBitmap(const std::string& path, WriteMode mode)
{
    const CTimImage& image = m_currentImage;
    CWriteStatus status;
    // Without a display bitmap there is nothing to write; no file is made.
    if (image.m_pBitmap && image.m_nBitmapSize > 0 &&
        WriteBitmapFile(path, image.m_pBitmap.get(), image.m_nBitmapSize, mode, &status))
        return true;
    m_strLastError = WriteFailure(status, path);
    return false;
}

bool CQuarnDoc::WriteTim(const std::string& path, WriteMode mode)
{
    const CTimImage& image = m_currentImage;
    CWriteStatus status;
    // Only a record read in full holds the pixel data a TIM file needs.
    if (image.m_pPixel && image.m_nPixelSize > 0 && WriteTimFile(path, image, mode, &status))
        return true;
    m_strLastError = WriteFailure(status, path);
    return false;
}

bool CQuarnDoc::WriteTimAsFound(const std::string& path, WriteMode mode)
{
    const CTimImage& image = m_currentImage;
    CWriteStatus status;
    CTimImage again;
    std::vector<uint8_t> bytes;
    int32_t cause = 0;
    const CImageShape shape = ShapeOf(image.m_layout);
    if (!image.m_source.result || !ReadImageAsFound(image.m_source.result->m_strPath, image.m_source.offset, shape, again, bytes,
                                              SectorMode::automatic, &cause)) {
        // Nothing is made when the source no longer holds the image.
        const std::string source = image.m_source.result ? image.m_source.result->m_strPath : std::string();
        m_strLastError = cause ? GetReadErrorText(cause) + "\n" + source : FormatText(res::kExportNotReread, source);
        return false;
    }
    if (WriteFileParts(path, mode, bytes.data(), bytes.size(), nullptr, 0, &status))
        return true;
    m_strLastError = WriteFailure(status, path);
    return false;
}

bool CQuarnDoc::WritePng(const std::string& path, WriteMode mode)
{
    const CTimImage& image = m_currentImage;
    CWriteStatus status;
    // The mask is made for the palette shown; 24-bit images have none.
    const bool transparent = m_set.mask != 0 && image.m_layout.depth != 24 && image.m_pMask &&
                             image.m_nMaskSize == image.m_nBitmapSize;
    if (image.m_pBitmap && image.m_nBitmapSize > 0 && WritePngFile(path, image, transparent, mode, &status))
        return true;
    m_strLastError = WriteFailure(status, path);
    return false;
}

std::string CQuarnDoc::DefaultSaveName() const
{
    const CTimImage& image = m_currentImage;
    return DefaultImageName(image.m_source.result ? image.m_source.result->m_strDisplayName : std::string(), image.m_source.number,
                            image.m_layout.clutRows, m_nPalette, kMaxFileName);
}

}  // namespace quarn
