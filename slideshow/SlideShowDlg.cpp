#include "slideshow/SlideShowDlg.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "reader/ReRead.h"
#include "ui/SysColors.h"
#include "views/MaskedImage.h"

namespace quarn {

CSlideShowDlg::CSlideShowDlg(const CReadResultList& sequence, const CSlideShowParams& params, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_sequence(sequence),
      m_params(params)
{
    // Every pixel is painted each time; nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("Quarn"));

    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CSlideShowDlg::Advance);

    // The show always starts at the first image, whatever is selected.
    {
        auto lock = m_sequence.Lock();
        m_sequence.SeekImage(m_iterator, 0);
    }
    Step();
    RestartTimer();
}

CSlideShowDlg::~CSlideShowDlg() = default;

int CSlideShowDlg::Run()
{
    // The monitor the user works on, not the first one.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        setScreen(screen);
        // Without a window manager the geometry is what covers the screen.
        setGeometry(screen->geometry());
    }
    setWindowState(Qt::WindowFullScreen);
    const int result = exec();
    m_timer.stop();
    m_image.Clear();
    m_displayImage = QImage();
    return result;
}

QRect CSlideShowDlg::PlaceImage(QSize image, double zoom, QSize area)
{
    const int zw = static_cast<int>(std::ceil(image.width() * zoom));
    const int zh = static_cast<int>(std::ceil(image.height() * zoom));
    return QRect(std::max(0, (area.width() - zw) / 2), std::max(0, (area.height() - zh) / 2), zw, zh);
}

QColor CSlideShowDlg::BackgroundColour() const { return ColorFromSetting(m_params.backColor, palette()); }

void CSlideShowDlg::Step()
{
    // Called from event handlers, where nothing may be thrown: a step that
    // fails for any reason shows the background and the show goes on.
    try {
        LoadNext();
        BuildDisplayBitmap();
    } catch (const std::exception&) {
        m_image.Clear();
        m_displayImage = QImage();
    }
}

void CSlideShowDlg::Advance()
{
    Step();
    update();
    // Every advance, a manual one too, starts a full interval.
    RestartTimer();
}

void CSlideShowDlg::RestartTimer()
{
    if (m_params.useTime)
        m_timer.start(std::clamp(m_params.intervalMs, 1000, 60000));
}

void CSlideShowDlg::LoadNext()
{
    m_image.Clear();
    CReReadRequest request;
    {
        auto lock = m_sequence.Lock();
        const CTimImage* record = m_sequence.GetNextImage(m_iterator);
        if (!record && m_sequence.SeekImage(m_iterator, 0)) {
            m_nNextIndex = 0;
            record = m_sequence.GetNextImage(m_iterator);
        }
        // An empty sequence shows the background.
        if (!record) {
            m_nShownIndex = SIZE_MAX;
            return;
        }
        m_nShownIndex = m_nNextIndex++;
        request = ReReadRequestOf(*record);
    }
    // A missing or rewritten file, or a read error, leaves the step empty.
    if (!ReReadImage(request, m_image))
        return;
    if (m_params.transparency)
        m_image.MakeMask(0);
}

void CSlideShowDlg::BuildDisplayBitmap() { m_displayImage = BuildMaskedImage(m_image, m_params.transparency); }

void CSlideShowDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor back = BackgroundColour();
    const QRect area = rect();
    if (m_displayImage.isNull()) {
        painter.fillRect(area, back);
        return;
    }
    const QRect target = PlaceImage(m_displayImage.size(), m_params.zoom, area.size());
    const QRect shown = target & area;
    // Transparent pixels show the background through the image.
    if (m_displayImage.hasAlphaChannel())
        painter.fillRect(shown, back);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, m_displayImage);
    // The four bands around the image.
    painter.fillRect(QRect(0, 0, area.width(), shown.top()), back);
    painter.fillRect(QRect(0, shown.bottom() + 1, area.width(), area.height() - shown.bottom() - 1), back);
    painter.fillRect(QRect(0, shown.top(), shown.left(), shown.height()), back);
    painter.fillRect(QRect(shown.right() + 1, shown.top(), area.width() - shown.right() - 1, shown.height()), back);
}

void CSlideShowDlg::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Space:
        // Each auto-repeat advances too.
        if (m_params.useSpace)
            Advance();
        return;
    default:
        // Enter and Return do not end the show; no other key does anything.
        return;
    }
}

void CSlideShowDlg::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && m_params.useLButton)
        Advance();
}

// The base would send the press again: a double click is the press and this, two advances.
void CSlideShowDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && m_params.useLButton)
        Advance();
}

void CSlideShowDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    update();
}

}  // namespace quarn
