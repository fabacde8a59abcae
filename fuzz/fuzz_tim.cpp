// One candidate read at offset 0 with everything the window then does with
// it, and the whole input scanned as a file.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "fuzz/FuzzSink.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "image/Writers.h"
#include "platform/File.h"
#include "reader/ScanEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = quarn::fuzz::WriteInput("tim", data, size);
    {
        quarn::CFile file;
        if (!file.Open(path, quarn::CFile::Mode::Read))
            return 0;
        quarn::CTimImage image;
        if (image.ReadFrom(file)) {
            const int rows = image.m_layout.depth <= 8 ? image.m_layout.clutRows : 1;
            for (int row = 0; row < rows; row += rows > 3 ? rows / 3 : 1) {
                image.SetPalette(row);
                image.MakeMask(row);
            }
            (void)quarn::BuildTimFile(image);
            const int box = 64 + 16 * (size % 3);
            image.MakeThumbnail(box, box);
            quarn::CDibInfo info;
            if (!quarn::ParseDib(image.m_pBitmap.get(), image.m_nBitmapSize, info))
                abort();
        }
    }
    quarn::CReadResultList list;
    quarn::CReadProgress progress;
    quarn::CManualResetEvent abortEvent(false);
    quarn::fuzz::CCheckingSink sink;
    quarn::CScanEngine(list, progress, abortEvent).ScanFiles({path}, {}, sink);
    return 0;
}
