// One candidate read at offset 0 with everything the window then does with
// it, under both CLUT rules, and the whole input scanned as a file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzFile.h"
#include "fuzz/FuzzSink.h"
#include "image/ClutList.h"
#include "image/Palette.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "image/Writers.h"
#include "platform/File.h"
#include "reader/ScanEngine.h"
#include "reader/VramInfo.h"

namespace {

void ReadOne(const std::string& path, const uint8_t* data, size_t size, quarn::ClutRule rule)
{
    quarn::CFile file;
    if (!file.Open(path, quarn::CFile::Mode::Read))
        return;
    quarn::CTimImage image;
    if (!image.ReadFrom(file, rule))
        return;
    // The headers alone tell the same shape.
    quarn::CMemoryInput input(data, size);
    quarn::CTimLayout layout;
    std::vector<uint8_t> clut;
    quarn::CVramPlace place;
    if (!quarn::ReadTimHeaders(input, rule, layout, clut, place) || !(place == image.m_vram) ||
        layout.width != image.m_layout.width ||
        layout.clutRows != image.m_layout.clutRows || clut.size() != (image.m_pClut ? image.m_nClutSize : 0))
        abort();
    const int rows = image.m_layout.depth <= 8 ? image.m_layout.clutRows : 1;
    for (int row = 0; row < rows; row += rows > 3 ? rows / 3 : 1) {
        image.SetPalette(row);
        image.MakeMask(row);
    }
    if (image.m_layout.depth <= 8) {
        // A palette borrowed from its own last row at some column, then put back.
        quarn::CClutSnapshot snapshot;
        snapshot.Take(image);
        const int start = static_cast<int>(size % 5) * 16;
        quarn::BorrowPalette(image, quarn::TakeClutColours(image.m_pClut.get(), image.m_nClutSize,
                                                           image.m_layout.clutColors, rows - 1, start, image.m_layout.depth));
        image.MakeMask(0);
        (void)quarn::BuildTimFile(image);
        snapshot.Restore(image, 0);
    }
    (void)quarn::BuildTimFile(image);
    const int box = 64 + 16 * (size % 3);
    image.MakeThumbnail(box, box);
    quarn::CDibInfo info;
    if (!quarn::ParseDib(image.m_pBitmap.get(), image.m_nBitmapSize, info))
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = quarn::fuzz::WriteInput("tim", data, size);
    ReadOne(path, data, size, quarn::ClutRule::required);
    ReadOne(path, data, size, quarn::ClutRule::optional);
    quarn::CReadResultList list;
    quarn::CReadProgress progress;
    quarn::CManualResetEvent abortEvent(false);
    quarn::fuzz::CCheckingSink sink;
    quarn::CScanOptions options;
    options.clut = size % 2 ? quarn::ClutRule::optional : quarn::ClutRule::required;
    quarn::CScanEngine(list, progress, abortEvent).ScanFiles({path}, options, sink);
    for (const quarn::CClutRowEntry& e : quarn::ListClutRows(list, nullptr))
        for (uint32_t i = 0; i < e.colours; ++i)
            (void)e.Colour(i);
    // What a collection's records learn from the source: the same places.
    for (size_t i = 0; i < list.GetImageCount(); ++i)
        list.GetImage(i)->m_vram.known = false;
    quarn::FillVramInfo(list);
    return 0;
}
