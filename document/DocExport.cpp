// The document's writers for the Save and wallpaper commands, and the name
// the save dialog offers.
#include <string>

#include "document/QuarnDoc.h"
#include "image/ReadResult.h"
#include "image/Writers.h"
#include "res/Strings.h"

namespace quarn {
namespace {

constexpr unsigned kStrCreateFailed = 61204;  // creating the file failed + path
constexpr size_t kMaxFileName = 255;          // NAME_MAX

std::string WriteFailure(bool created, int32_t cause, const std::string& path)
{
    if (!created)
        return FormatText(LoadStringText(kStrCreateFailed), path);
    return GetReadErrorText(cause) + "\n" + path;
}

}  // namespace

bool CQuarnDoc::WriteBitmap(const std::string& path)
{
    const CTimImage& image = m_currentImage;
    bool created = false;
    int32_t cause = 0;
    // Without a display bitmap there is nothing to write; no file is made.
    if (image.m_pBitmap && image.m_nBitmapSize > 0 &&
        WriteBitmapFile(path, image.m_pBitmap.get(), image.m_nBitmapSize, &cause, &created))
        return true;
    m_strLastError = WriteFailure(created, cause, path);
    return false;
}

bool CQuarnDoc::WriteTim(const std::string& path)
{
    const CTimImage& image = m_currentImage;
    bool created = false;
    int32_t cause = 0;
    // Only a record read in full holds the pixel data a TIM file needs.
    if (image.m_pPixel && image.m_nPixelSize > 0 && WriteTimFile(path, image, &cause, &created))
        return true;
    m_strLastError = WriteFailure(created, cause, path);
    return false;
}

std::string CQuarnDoc::DefaultSaveName() const
{
    const CTimImage& image = m_currentImage;
    std::string name = image.m_pResult ? image.m_pResult->m_strDisplayName : std::string();
    // A name whose only dot is its first character (".hidden") keeps it.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    std::string suffix = "_" + std::to_string(image.m_nNumber);
    if (image.m_nClutRows > 1)
        suffix += "_" + std::to_string(m_nPalette + 1);
    if (name.size() + suffix.size() > kMaxFileName) {
        size_t n = kMaxFileName - suffix.size();
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            --n;  // never inside a UTF-8 character
        name.resize(n);
    }
    return name + suffix;
}

}  // namespace quarn
