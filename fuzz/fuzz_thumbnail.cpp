// Collections loaded from damaged files, each thumbnail drawn the way the
// grid draws it: its placement in a cell of the collection's size (clipped to
// the cell's box when it leaves it), through the bitmap drawing of ui/.
#include <cstddef>
#include <cstdint>

#include <QImage>
#include <QPainter>

#include "fuzz/FuzzFile.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "ui/DibImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = quarn::fuzz::WriteInput("thumb", data, size);
    quarn::CReadResultList list;
    if (!list.LoadCollection(path))
        return 0;
    const int box = 64 + 16 * (size % 3);
    QImage cell(box + 10, box + 40, QImage::Format_RGB32);
    cell.fill(Qt::white);
    QPainter p(&cell);
    quarn::CImageIterator it;
    list.SeekImage(it, 0);
    while (const quarn::CTimImage* image = list.GetNextImage(it)) {
        const QImage whole = quarn::DibToImage(image->m_pBitmap.get(), image->m_nBitmapSize);
        if (whole.isNull() && image->m_pBitmap)
            abort();  // a loaded thumbnail must be a bitmap we can show
        if (!image->m_pBitmap || image->m_thumb.width <= 0 || image->m_thumb.height <= 0)
            continue;
        const QRect cellBox(5, 12, box, box);
        const QRect target(cellBox.left() + image->m_thumb.left, cellBox.top() + image->m_thumb.top,
                           image->m_thumb.width, image->m_thumb.height);
        p.save();
        if (!cellBox.contains(target))
            p.setClipRect(cellBox);
        quarn::CDibInfo info;
        const int rows = quarn::ParseDib(image->m_pBitmap.get(), image->m_nBitmapSize, info) ? info.height : 0;
        quarn::DrawDib(p, target, image->m_pBitmap.get(), image->m_nBitmapSize,
                       QRect(0, rows - image->m_thumb.height, image->m_thumb.width, image->m_thumb.height));
        p.restore();
    }
    return 0;
}
