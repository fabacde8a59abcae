// The grid's geometry: pure arithmetic, so that the numbers can be tested
// without a window.
#pragma once

#include <cstddef>

namespace quarn {

struct CCellRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct CGridLayout {
    int thumbSize = 64;       // S
    int clientWidth = 0;
    int clientHeight = 0;
    int columns = 1;
    int fullRows = 1;
    int visibleRows = 2;
    int imagesPerPage = 1;
    int backWidth = 0;
    int backHeight = 0;

    int CellWidth() const { return thumbSize + 10; }
    int CellHeight() const { return thumbSize + 41; }

    // Columns, rows, images per page and back-buffer size for a client size.
    static CGridLayout Compute(int thumbSize, int clientWidth, int clientHeight);

    int PageCount(size_t count) const;
    int PageOf(size_t index) const { return static_cast<int>(index / static_cast<size_t>(imagesPerPage)); }
    // First sequence index shown for a page, and how many cells to draw from it.
    size_t FirstVisible(int page) const;
    int CellsToDraw(int page, size_t count) const;
    // Rectangle of the k-th drawn cell, in client coordinates.
    CCellRect Cell(int k) const;
    // The drawn cell under a point, or -1.
    int HitTest(int page, size_t count, int x, int y) const;
};

}  // namespace quarn
