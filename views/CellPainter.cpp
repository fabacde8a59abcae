#include "views/CellPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <qdrawutil.h>

#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "res/Strings.h"
#include "ui/DibImage.h"
#include "ui/Fonts.h"
#include "ui/PixelArt.h"
#include "ui/SysColors.h"

namespace quarn {
namespace {

// The frame and bars of the cells, in the system's colours.
struct CCellColours {
    QColor background;   // between and behind the cells
    QColor text;
    QColor selectedText;
    QColor focusText;
    QColor selectedFill;
    QColor focusFill;
    QColor shadow;
    QColor highlight;
};

CCellColours ColoursFrom(const QPalette& pal)
{
    CCellColours c;
    // The application workspace: darker than the buttons, lighter than their shadow.
    c.background = pal.color(QPalette::Mid);
    c.text = GetSysColor(SysColor::BtnText, pal);
    c.selectedText = GetSysColor(SysColor::InactiveCaptionText, pal);
    c.focusText = GetSysColor(SysColor::HighlightText, pal);
    c.selectedFill = GetSysColor(SysColor::InactiveCaption, pal);
    c.focusFill = GetSysColor(SysColor::Highlight, pal);
    c.shadow = GetSysColor(SysColor::BtnShadow, pal);
    c.highlight = GetSysColor(SysColor::BtnHighlight, pal);
    return c;
}

// Top-left edges in one colour and bottom-right in the other, the way a
// sunken frame is drawn; the rectangle includes its right and bottom edge.
void Draw3dRect(QPainter& p, int x, int y, int cx, int cy, const QColor& topLeft, const QColor& bottomRight)
{
    p.fillRect(x, y, cx - 1, 1, topLeft);
    p.fillRect(x, y, 1, cy - 1, topLeft);
    p.fillRect(x + cx - 1, y, 1, cy, bottomRight);
    p.fillRect(x, y + cy - 1, cx, 1, bottomRight);
}

// A dotted frame just inside rect that inverts every other pixel, so that it
// shows on any colour beneath it; the dots keep the same phase wherever the
// cell lies.
void DrawFocusRect(QPainter& p, const QRect& rect)
{
    if (rect.width() < 1 || rect.height() < 1)
        return;
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(Qt::NoPen);
    const QColor white(255, 255, 255);
    const int left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0)
            p.fillRect(x, y, 1, 1, white);
    };
    for (int x = left; x <= right; ++x) {
        dot(x, top);
        if (bottom != top)
            dot(x, bottom);
    }
    for (int y = top + 1; y < bottom; ++y) {
        dot(left, y);
        if (right != left)
            dot(right, y);
    }
    p.restore();
}

// A single line, centred when it fits and left-aligned (and clipped) otherwise.
void DrawCellText(QPainter& p, const QFontMetrics& fm, const QRect& rect, const QString& text)
{
    const int align = fm.horizontalAdvance(text) <= rect.width() ? Qt::AlignHCenter : Qt::AlignLeft;
    p.drawText(rect, Qt::TextSingleLine | Qt::AlignVCenter | align, text);
}

}  // namespace

CCellPainter::CCellPainter()
{
    m_font = GothicPixelFont(12);
    m_logo = GridLogoImage();
    for (int i = 0; i < 6; ++i)
        m_depthBars[i] = DepthBarImage(i);
}

int CCellPainter::DepthBarIndex(int depth, int clutRows)
{
    switch (depth) {
    case 4: return clutRows >= 2 ? 1 : 0;
    case 8: return clutRows >= 2 ? 3 : 2;
    case 16: return 4;
    case 24: return 5;
    default: return -1;
    }
}

void CCellPainter::DrawBackground(QPainter& p, const QPalette& pal, const QRect& exposed, const QSize& client) const
{
    p.fillRect(exposed, ColoursFrom(pal).background);
    p.drawImage(client.width() - 145, client.height() - 22, m_logo);
    p.setFont(m_font);
}

void CCellPainter::DrawCell(QPainter& p, const QPalette& pal, const CTimImage& image, const CCellRect& cell,
                            int thumbSize, State state) const
{
    const CCellColours colours = ColoursFrom(pal);
    const int s = thumbSize;
    const int w = cell.right - cell.left;
    const int h = cell.bottom - cell.top;

    // A push button from (1, 1) to the cell's edge; the gap shows the ground.
    const QBrush face = pal.button();
    qDrawWinButton(&p, cell.left + 1, cell.top + 1, w - 1, h - 1, pal, false, &face);

    if (state != Normal) {
        p.fillRect(cell.left + 4, cell.top + 4, w - 8, h - 8,
                   state == Focused ? colours.focusFill : colours.selectedFill);
        DrawFocusRect(p, QRect(cell.left + 3, cell.top + 3, w - 6, h - 6));
    }

    const int bar = DepthBarIndex(image.m_layout.depth, image.m_layout.clutRows);
    const int barX = cell.left + 5 + (s - 64) / 2;
    Draw3dRect(p, barX - 1, cell.top + 4, 66, 7, colours.shadow, colours.highlight);
    if (bar >= 0)
        p.drawImage(barX, cell.top + 5, m_depthBars[bar]);

    if (image.m_pBitmap && image.m_thumb.width > 0 && image.m_thumb.height > 0) {
        const QRect box(cell.left + 5, cell.top + 12, s, s);
        const QRect target(box.left() + image.m_thumb.left, box.top() + image.m_thumb.top, image.m_thumb.width,
                           image.m_thumb.height);
        // A placement from a damaged collection may not stay inside its box.
        const bool clip = !box.contains(target);
        if (clip) {
            p.save();
            p.setClipRect(box);
        }
        // The placement's rectangle at (0, 0) counts rows as the bitmap stores
        // them, from the bottom: a bitmap kept whole because it is one pixel
        // wide shows its bottom rows, as the reduction would have kept them.
        CDibInfo info;
        const int rows = ParseDib(image.m_pBitmap.get(), image.m_nBitmapSize, info) ? info.height : 0;
        DrawDib(p, target, image.m_pBitmap.get(), image.m_nBitmapSize,
                QRect(0, rows - image.m_thumb.height, image.m_thumb.width, image.m_thumb.height));
        if (clip)
            p.restore();
    }

    const QColor text = state == Focused ? colours.focusText : state == Selected ? colours.selectedText : colours.text;
    p.setPen(text);
    const QFontMetrics fm(m_font);
    const QString name = image.m_source.result ? QString::fromStdString(image.m_source.result->m_strDisplayName) : QString();
    DrawCellText(p, fm, QRect(cell.left + 5, cell.bottom - 28, w - 10, 12), name);
    const QString number = QStringLiteral("No.") + QString::fromStdString(FormatNumber(image.m_source.number));
    DrawCellText(p, fm, QRect(cell.left + 5, cell.bottom - 16, w - 10, 12), number);
}

void CCellPainter::DrawMark(QPainter& p, const QPalette& pal, const CCellRect& cell) const
{
    const int w = cell.right - cell.left;
    const int h = cell.bottom - cell.top;
    const QColor mark = pal.color(QPalette::Highlight);
    // Over the button's bevel, outside the selection's focus frame.
    p.fillRect(cell.left + 1, cell.top + 1, w - 1, 2, mark);
    p.fillRect(cell.left + 1, cell.bottom - 2, w - 1, 2, mark);
    p.fillRect(cell.left + 1, cell.top + 1, 2, h - 1, mark);
    p.fillRect(cell.right - 2, cell.top + 1, 2, h - 1, mark);
    // The tick in a square badge over the thumbnail box's top-right corner.
    constexpr int kBadge = 13;
    const QRect badge(cell.right - kBadge - 4, cell.top + 12, kBadge, kBadge);
    p.fillRect(badge, mark);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(pal.color(QPalette::HighlightedText), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF tick[3] = {QPointF(badge.left() + 3, badge.top() + 6.5), QPointF(badge.left() + 5.5, badge.top() + 9.5),
                             QPointF(badge.left() + 10, badge.top() + 3.5)};
    p.drawPolyline(tick, 3);
    p.restore();
}

}  // namespace quarn
