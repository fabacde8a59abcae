/*
 * Shows one image at a zoom factor, moved by two scroll bars. BuildDisplayBitmap makes the
 * drawable copy and records its size, GetZoomedSize scales that size, SetupScrollBars derives the
 * bar ranges from it, and paintEvent takes the bar positions as the image's offset. Building or
 * releasing an image leaves the bars alone, so SetupScrollBars must run afterwards for the ranges
 * to fit; a resize runs it by itself.
 */
#include "views/TimImageWnd.h"

#include <cmath>

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include "document/Settings.h"
#include "image/TimImage.h"
#include "ui/SysColors.h"
#include "views/MaskedImage.h"

namespace quarn {

CTimImageWnd::CTimImageWnd(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QString::number(kControlId));
    setFrameShape(QFrame::NoFrame);
    // Both bars are always there; they are disabled when not needed.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The pane takes no input of its own: clicks and the context menu belong
    // to the information view around it.
    setFocusPolicy(Qt::NoFocus);
    // Qt no longer erases before painting, so paintEvent has to cover each exposed pixel itself,
    // with image or background.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setSingleStep(1);
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) { OnSliderAction(bar, action); });
    }
    // While there is no image the sizes passed are ignored, and both bars start at 0 and disabled.
    SetupScrollBars(10, 10);
}

void CTimImageWnd::BuildDisplayBitmap(const CTimImage& image, bool transparency)
{
    m_image = BuildMaskedImage(image, transparency);
    if (m_image.isNull()) {
        m_nImageWidth = m_nImageHeight = 0;
    } else {
        m_nImageWidth = m_image.width();
        m_nImageHeight = m_image.height();
    }
    viewport()->update();
}

void CTimImageWnd::ReleaseDisplayImage()
{
    m_image = QImage();
    m_nImageWidth = m_nImageHeight = 0;
    viewport()->update();
}

QSize CTimImageWnd::GetZoomedSize() const
{
    // Rounding up keeps a fraction of a pixel at the edge: a width of 101 at zoom 0.5 becomes 51.
    return QSize(static_cast<int>(std::ceil(m_nImageWidth * m_dZoom)),
                 static_cast<int>(std::ceil(m_nImageHeight * m_dZoom)));
}

void CTimImageWnd::SetupBar(QScrollBar* bar, int zoomed, int client)
{
    // The range ends where the image's far edge meets the pane's: 300 zoomed pixels in a client of
    // 200 scroll from 0 to 100. The page step sets only the thumb's length, since OnSliderAction
    // replaces the page movement.
    if (zoomed > client) {
        bar->setEnabled(true);
        bar->setPageStep(client);
        // Keeps the position where it was as far as the new range allows.
        bar->setRange(0, zoomed - client);
    } else {
        bar->setValue(0);
        bar->setRange(0, 0);
        bar->setEnabled(false);
    }
}

void CTimImageWnd::SetupScrollBars(int clientWidth, int clientHeight)
{
    if (m_image.isNull()) {
        SetupBar(horizontalScrollBar(), 0, 0);
        SetupBar(verticalScrollBar(), 0, 0);
        return;
    }
    const QSize z = GetZoomedSize();
    SetupBar(horizontalScrollBar(), z.width(), clientWidth);
    SetupBar(verticalScrollBar(), z.height(), clientHeight);
}

void CTimImageWnd::ResetScrollPositions()
{
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void CTimImageWnd::OnSliderAction(QScrollBar* bar, int action)
{
    // A page click moves a fixed 64 pixels, while the thumb still shows the
    // pane's share of the image.
    const int pos = bar->value();
    // Qt emits actionTriggered after moving the slider position but before the value follows, so
    // pos is still the old place and setting the slider position here overrides Qt's own page
    // step.
    if (action == QAbstractSlider::SliderPageStepAdd)
        bar->setSliderPosition(std::min(pos + kPageStep, bar->maximum()));
    else if (action == QAbstractSlider::SliderPageStepSub)
        bar->setSliderPosition(std::max(pos - kPageStep, bar->minimum()));
}

QColor CTimImageWnd::BackgroundColour() const
{
    // The colour is read through the pointer at each paint, so what it points to must live as long
    // as the pane uses it. Null means the system window colour.
    return ColorFromSetting(m_pBackColour ? *m_pBackColour : kSystemWindowColour, palette());
}

void CTimImageWnd::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QColor back = BackgroundColour();
    const QRect client = viewport()->rect();
    if (m_image.isNull()) {
        painter.fillRect(event->rect(), back);
        return;
    }
    const QSize z = GetZoomedSize();
    // Scrolling moves the image the opposite way: a bar at 30 puts its left edge at -30.
    const QRect target(-horizontalScrollBar()->value(), -verticalScrollBar()->value(), z.width(), z.height());
    // Under transparent pixels the background shows through the image.
    if (m_image.hasAlphaChannel())
        painter.fillRect(target & event->rect(), back);
    // Without smoothing, enlarged pixels stay hard-edged instead of blending into their
    // neighbours.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, m_image);
    // Right of and below the image.
    const int right = target.x() + target.width();
    // The right strip takes the full height, so the lower one stops at the image's right edge, or
    // at the client's if the image reaches past it.
    const int bottom = target.y() + target.height();
    if (right < client.width())
        painter.fillRect(QRect(right, 0, client.width() - right, client.height()), back);
    if (bottom < client.height())
        painter.fillRect(QRect(0, bottom, std::min(right, client.width()), client.height() - bottom), back);
}

void CTimImageWnd::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The base class has the bars always shown, so enabling or disabling them here does not change
    // the viewport's size again.
    SetupScrollBars(viewport()->width(), viewport()->height());
}

void CTimImageWnd::scrollContentsBy(int, int)
{
    // The offsets can be ignored because paintEvent reads the positions from the bars.
    viewport()->update();
}

}  // namespace quarn
