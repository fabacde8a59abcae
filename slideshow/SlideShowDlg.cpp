#include "slideshow/SlideShowDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

namespace {

// a * b / c rounded to the nearest integer, halves away from zero, as the
// mapping between logical and device units rounds; c > 0.
int64_t MulDivRound(int64_t a, int64_t b, int64_t c)
{
    const int64_t n = a * b;
    return n >= 0 ? (2 * n + c) / (2 * c) : -((-2 * n + c) / (2 * c));
}

}  // namespace

// The image is centred in logical units, where one unit is one image pixel
// stretched to the zoomed size, and only then mapped to the screen; at a
// fractional zoom that can differ by a pixel from centring the zoomed size.
QRect CSlideShowDlg::PlaceImage(QSize image, double zoom, QSize area)
{
    const int64_t w = std::max(1, image.width());
    const int64_t h = std::max(1, image.height());
    const int64_t zw = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(double(w) * zoom)));
    const int64_t zh = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(double(h) * zoom)));
    const int64_t logicalWidth = MulDivRound(area.width(), w, zw);
    const int64_t logicalHeight = MulDivRound(area.height(), h, zh);
    const int64_t x = std::max<int64_t>(0, logicalWidth / 2 - w / 2);
    const int64_t y = std::max<int64_t>(0, logicalHeight / 2 - h / 2);
    const int64_t left = MulDivRound(x, zw, w);
    const int64_t top = MulDivRound(y, zh, h);
    const int64_t right = MulDivRound(x + w, zw, w);
    const int64_t bottom = MulDivRound(y + h, zh, h);
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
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
    if (!m_params.useTime)
        return;
    m_timer.start(std::clamp(m_params.intervalMs, 1000, 60000));
    ++m_nTimerStarts;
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
    if (m_params.applyPalette)
        m_params.applyPalette(m_image);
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
