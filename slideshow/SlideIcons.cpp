/*
 * Paints the settings dialog's group pictures in code, so no image files are needed. Each call
 * starts from a transparent image and draws one picture with fixed pixel coordinates, using Page
 * for the sheets of paper. Later shapes cover earlier ones, so the drawing order matters.
 */
#include "slideshow/SlideIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace quarn {
namespace {

void Page(QPainter& p, QRect r)
{
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QColor(128, 128, 128));
    // The text lines keep clear of the border: a page at top 2 with height 18 has its bottom at
    // 19, so lines fall at 6, 9, 12 and 15.
    for (int y = r.top() + 4; y < r.bottom() - 2; y += 3)
        p.drawLine(r.left() + 3, y, r.right() - 3, y);
}

}  // namespace

QImage SlideGroupIcon(int index)
{
    if (index < 0 || index > 3)
        return {};
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    switch (index) {
    case 0: {
        p.setPen(Qt::black);
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(2, 3, 27, 20);
        const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
        // Seven bars of 3 pixels fill columns 5 to 25, inside the monitor's frame.
        for (int i = 0; i < 7; ++i)
            p.fillRect(5 + i * 3, 6, 3, 15, bars[i]);
        p.fillRect(13, 24, 6, 3, QColor(128, 128, 128));
        p.setBrush(QColor(128, 128, 128));
        p.drawRect(8, 27, 15, 2);
        break;
    }
    case 1: {
        Page(p, QRect(2, 2, 14, 18));
        Page(p, QRect(15, 11, 14, 18));
        // Switched on only after the pages, whose straight lines stay crisp without it.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 192), 2));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // this runs from 30 to 160 degrees.
        p.drawArc(QRect(12, 0, 14, 14), 30 * 16, 130 * 16);
        QPainterPath head;
        head.moveTo(27, 2);
        head.lineTo(27, 10);
        head.lineTo(20, 6);
        head.closeSubpath();
        p.fillPath(head, QColor(0, 0, 192));
        break;
    }
    case 2: {
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(2, 4, 27, 23);
        p.fillRect(3, 5, 26, 4, QColor(0, 0, 128));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(160, 140, 0));
        p.setBrush(QColor(255, 220, 0));
        p.drawEllipse(QRect(9, 11, 13, 13));
        break;
    }
    case 3: {
        Page(p, QRect(2, 2, 18, 24));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(96, 64, 0), 4, Qt::SolidLine, Qt::RoundCap));
        // The handle comes before the lens, which then covers its inner end.
        p.drawLine(22, 22, 29, 29);
        p.setPen(QPen(Qt::black, 2));
        // Partly transparent, so the page's lines show through the glass.
        p.setBrush(QColor(200, 230, 255, 200));
        p.drawEllipse(QRect(9, 9, 15, 15));
        break;
    }
    }
    return icon;
}

}  // namespace quarn
