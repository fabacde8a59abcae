// How one grid cell looks: its button frame, depth bar, thumbnail and the two
// lines of text, and the ground and logo behind the cells. The grid decides
// which cells are shown and where; this draws them.
#pragma once

#include <QFont>
#include <QImage>

#include "views/GridLayout.h"

class QPainter;
class QPalette;
class QRect;
class QSize;

namespace quarn {

class CTimImage;

class CCellPainter {
public:
    // How a cell is marked: not selected, selected in an unfocused grid, or
    // selected with the focus.
    enum State { Normal = 0, Selected = 1, Focused = 2 };

    CCellPainter();

    const QFont& Font() const { return m_font; }

    // Which of the six depth bars a cell shows; -1 for a depth without one.
    static int DepthBarIndex(int depth, int clutRows);

    // The ground over the exposed part and the logo in the bottom-right
    // corner of a client area of the given size; leaves the cells' font set.
    void DrawBackground(QPainter& p, const QPalette& pal, const QRect& exposed, const QSize& client) const;

    // One cell of thumbnail size thumbSize at the given rectangle.
    void DrawCell(QPainter& p, const QPalette& pal, const CTimImage& image, const CCellRect& cell, int thumbSize,
                  State state) const;

    // The mark of a marked cell, over what DrawCell drew: a frame inside the
    // button's edge and a tick in its top-right corner, in the highlight
    // colour, so that it reads apart from the selection's fill and focus frame.
    void DrawMark(QPainter& p, const QPalette& pal, const CCellRect& cell) const;

private:
    QFont m_font;
    QImage m_logo;
    QImage m_depthBars[6];
};

}  // namespace quarn
