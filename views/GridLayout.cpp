/*
 * Turns a thumbnail size and a client area into a grid of pages, then answers which cells a page
 * draws and which cell lies under a point. Compute fills in the numbers and the other methods only
 * read them, so a new size needs a new Compute. Pages advance by full rows, while drawing also
 * covers a partial row at the bottom.
 */
#include "views/GridLayout.h"

#include <algorithm>
#include <cstdint>

namespace quarn {

CGridLayout CGridLayout::Compute(int thumbSize, int clientWidth, int clientHeight)
{
    CGridLayout l;
    l.thumbSize = thumbSize;
    l.clientWidth = std::max(clientWidth, 0);
    l.clientHeight = std::max(clientHeight, 0);
    const int w = l.CellWidth();
    const int h = l.CellHeight();
    // At least one column and one row keep imagesPerPage from being zero, which PageCount divides
    // by. Size 64 makes cells of 74 by 105, so a 300 by 250 client gets 4 columns, 2 full rows, 8
    // images per page and 3 visible rows.
    l.columns = std::max(l.clientWidth / w, 1);
    l.fullRows = std::max(l.clientHeight / h, 1);
    l.imagesPerPage = l.fullRows * l.columns;
    // A client shorter than one cell still counts one full row, and its
    // remainder adds the partial row, so two rows are drawn.
    l.visibleRows = l.fullRows + (l.clientHeight % h > 0 ? 1 : 0);
    l.backWidth = l.clientWidth;
    l.backHeight = std::max(h * l.visibleRows, l.clientHeight);
    return l;
}

int CGridLayout::PageCount(size_t count) const
{
    if (count == 0)
        return 1;
    // Rounds up without a sum that could overflow: at 8 per page, 8 images give 1 page and 9 give
    // 2.
    const size_t pages = (count - 1) / static_cast<size_t>(imagesPerPage) + 1;
    return pages > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(pages);
}

size_t CGridLayout::FirstVisible(int page) const
{
    return static_cast<size_t>(std::max(page, 0)) * static_cast<size_t>(imagesPerPage);
}

int CGridLayout::CellsToDraw(int page, size_t count) const
{
    const size_t first = FirstVisible(page);
    if (first >= count)
        return 0;
    // Counts the partial row too, so the first images of the next page can already appear at the
    // bottom of this one.
    const size_t cells = static_cast<size_t>(visibleRows) * static_cast<size_t>(columns);
    return static_cast<int>(std::min(cells, count - first));
}

CCellRect CGridLayout::Cell(int k) const
{
    CCellRect r;
    r.left = CellWidth() * (k % columns);
    r.top = CellHeight() * (k / columns);
    r.right = r.left + CellWidth();
    r.bottom = r.top + CellHeight();
    return r;
}

int CGridLayout::HitTest(int page, size_t count, int x, int y) const
{
    const int cells = CellsToDraw(page, count);
    for (int k = 0; k < cells; ++k)
        if (Cell(k).Contains(x, y))
            return k;
    return -1;
}

}  // namespace quarn
