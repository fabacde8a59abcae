#include "tools/Extract.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "image/Png.h"
#include "image/Writers.h"
#include "platform/File.h"
#include "reader/AsFound.h"
#include "res/Strings.h"
#include "tools/ScanTool.h"

namespace quarn::scantool {

namespace {

// Failures that every later file in the folder meets as well: a folder that
// is read-only or not ours, a full disk or quota.
bool FailsForEveryFile(int osError)
{
    switch (osError) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return true;
    default: return false;
    }
}

}  // namespace

bool CExtractor::Extract(const CReadResult& result, const CTimImage& record, const std::string& stem, int32_t number)
{
    if (m_stopped)
        return false;
    if (m_sourcePath != result.m_strPath) {
        m_source.Close();
        m_sourcePath = result.m_strPath;
        // Read as the scan read it, through the sectors of a raw image.
        m_source.Open(m_sourcePath, m_sectors);
    }
    CTimImage image;
    // Only the image the scan saw: a file rewritten since holds another one
    // there. Its bytes as found come along.
    const CImageShape shape = ShapeOf(record.m_layout);
    const bool read = m_source.IsOpen() && record.m_source.offset >= 0 &&
                      ReadImageAsFound(m_source, static_cast<uint64_t>(record.m_source.offset), &shape, image, m_found);
    if (!read) {
        m_output.Err(PrintableText(result.m_strPath) + ": image at offset " + std::to_string(record.m_source.offset) +
                     " could not be read again");
        return false;
    }
    const bool paletted = image.m_layout.depth <= 8;
    const int rows = paletted ? image.m_layout.clutRows : 0;
    auto NameFor = [&](int palette) {
        return DefaultImageName(stem, number, rows, palette, kMaxNameBytes - kNameReserve);
    };

    if (m_format == Format::Tim || m_format == Format::TimRaw)
        return Write(image, NameFor(0), 0);

    std::vector<int> palettes;
    if (!paletted || m_palette == 1)
        palettes = {0};
    else if (m_palette == 0)
        for (int p = 0; p < std::max(rows, 1); ++p)
            palettes.push_back(p);
    else if (m_palette <= rows)
        palettes = {m_palette - 1};
    else
        ++m_missingPalette;
    bool ok = true;
    for (int p : palettes) {
        if (paletted)
            image.SetPalette(p);
        ok = Write(image, NameFor(p), p) && ok;
    }
    return ok;
}

bool CExtractor::Write(CTimImage& image, const std::string& base, int palette)
{
    if (m_format == Format::Png && m_transparent)
        image.MakeMask(palette);
    const char* ext = Extension(m_format);
    std::string path;
    CWriteStatus status;
    bool ok = false;
    for (int n = 1; n <= kMaxNameTries; ++n) {
        path = m_dir + (n == 1 ? base : base + "~" + std::to_string(n)) + ext;
        switch (m_format) {
        case Format::Tim: ok = WriteTimFile(path, image, WriteMode::CreateNew, &status); break;
        case Format::TimRaw:
            ok = WriteFileParts(path, WriteMode::CreateNew, m_found.data(), m_found.size(), nullptr, 0, &status);
            break;
        case Format::Bmp:
            ok = WriteBitmapFile(path, image.m_pBitmap.get(), image.m_nBitmapSize, WriteMode::CreateNew, &status);
            break;
        case Format::Png:
            ok = WritePngFile(path, image, m_transparent && image.m_layout.depth != 24, WriteMode::CreateNew, &status);
            break;
        }
        if (ok || !status.exists)
            break;
    }
    if (!ok) {
        // One line for a folder that takes no file at all, not one per image.
        const std::string shown = PrintableText(path);
        std::string line = status.cause ? shown + ": " + GetReadErrorText(status.cause)
                                        : FormatText(LoadStringText(str::CreateFailed), shown);
        if (FailsForEveryFile(status.osError)) {
            m_stopped = true;
            line += " (" + std::string(std::strerror(status.osError)) + "); no more images are written into " +
                    PrintableText(m_dir);
        }
        m_output.Err(line);
    }
    return ok;
}

}  // namespace quarn::scantool
