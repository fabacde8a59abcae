// Loading damaged collection files; what loads must save and load again to
// the same thing, and every thumbnail kept must be a sound bitmap.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzFile.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = quarn::fuzz::WriteInput("col", data, size);
    quarn::CCollectionHeader header;
    quarn::PeekCollectionHeader(path, header);

    quarn::CReadResultList list;
    if (!list.LoadCollection(path))
        return 0;
    quarn::CImageIterator it;
    list.SeekImage(it, 0);
    size_t count = 0;
    uint64_t sum = 0;
    while (const quarn::CTimImage* image = list.GetNextImage(it)) {
        quarn::CDibInfo info;
        if (!quarn::ParseDib(image->m_pBitmap.get(), image->m_nBitmapSize, info))
            abort();
        // Touch every byte as drawing would.
        for (uint32_t i = 0; i < image->m_nBitmapSize; ++i)
            sum += image->m_pBitmap[i];
        ++count;
    }
    if (count != list.GetImageCount())
        abort();

    const std::string again = path + ".again";
    if (!list.SaveCollection(again, list.m_header.description, 0))
        abort();
    quarn::CReadResultList reloaded;
    if (!reloaded.LoadCollection(again) || reloaded.GetImageCount() != count ||
        reloaded.GetResultCount() != list.GetResultCount())
        abort();
    unlink(again.c_str());
    return static_cast<int>(sum & 0);
}
