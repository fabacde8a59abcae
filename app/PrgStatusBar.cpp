/*
 * Shows text, read progress and an icon in a row of panes along the bottom of the window. Text
 * goes straight into the labels, while SetProgress and ShowProgress only store a value and request
 * a repaint. The progress pane keeps no state of its own: at paint time it reads the position,
 * maximum and visibility from the status bar that owns it and has DrawProgress render them into an
 * image. Because that drawing is static and takes all it needs as arguments, it works without a
 * widget.
 */
#include "app/PrgStatusBar.h"

#include <algorithm>

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "res/Strings.h"
#include "ui/PixelArt.h"
#include "ui/SysColors.h"

namespace quarn {

class CProgressPane : public QFrame {
public:
    CProgressPane(CPrgStatusBar* bar) : QFrame(bar), m_owner(bar) { setFrameStyle(QFrame::Panel | QFrame::Sunken); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        // Switched off, the pane still paints its sunken frame and keeps its width, so the
        // neighbouring panes don't shift when a read starts or ends.
        if (!m_owner->m_bShow)
            return;
        const QRect r = contentsRect();
        const QImage image =
            CPrgStatusBar::DrawProgress(r.size(), m_owner->m_nPos, m_owner->m_nMax, m_owner->font(), palette());
        QPainter p(this);
        p.drawImage(r.topLeft(), image);
    }

private:
    CPrgStatusBar* m_owner;
};

namespace {

// Inner widths in pixels by pane index, frames not included. Pane 0 takes the leftover space, so
// its entry is 0.
constexpr int kPaneWidths[] = {0, 120, 80, 160, 16};

QLabel* TextPane(QWidget* parent, int width)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setFixedWidth(width + 2 * label->frameWidth());
    return label;
}

}  // namespace

CPrgStatusBar::CPrgStatusBar(QWidget* parent) : QStatusBar(parent)
{
    // Pane 0 stretches and shows the idle text, or a command's prompt over it.
    m_text[0] = new QLabel(QString::fromUtf8(LoadStringText(str::StatusIdle)), this);
    m_text[0]->setTextFormat(Qt::PlainText);
    // A normal widget, which QStatusBar hides while a temporary message shows; the permanent
    // widgets added below stay visible beside the message.
    addWidget(m_text[0], 1);
    m_text[1] = TextPane(this, kPaneWidths[1]);
    m_text[2] = TextPane(this, kPaneWidths[2]);
    addPermanentWidget(m_text[1]);
    addPermanentWidget(m_text[2]);
    auto* bar = new CProgressPane(this);
    bar->setFixedWidth(kPaneWidths[3] + 2 * bar->frameWidth());
    m_bar = bar;
    addPermanentWidget(m_bar);
    m_icon = new QLabel(this);
    m_icon->setFixedWidth(kPaneWidths[4]);
    m_icon->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_icon->setPixmap(QPixmap::fromImage(AppIconImage16()));
    addPermanentWidget(m_icon);
}

void CPrgStatusBar::SetPaneText(int pane, const QString& text)
{
    if (pane < 0 || pane > 2)
        return;
    QLabel* label = m_text[pane];
    label->setText(text);
    // The count pane widens for a count longer than its design width (many
    // thousand files) and goes back when the text is short again; the name
    // pane keeps its width, a long name is cut there as it always was.
    if (pane == 1) {
        // With no margin, a text 150 pixels wide needs 154 and widens the pane; one of 90 needs
        // 94, so the pane stays at 120.
        const int needed = label->fontMetrics().horizontalAdvance(text) + 2 * label->margin() + 4;
        label->setFixedWidth(std::max(kPaneWidths[pane], needed) + 2 * label->frameWidth());
    }
}

QString CPrgStatusBar::PaneText(int pane) const
{
    // A temporary message covers the label, so it is what the user sees. Text set for pane 0
    // meanwhile is kept and is returned once the message has gone.
    if (pane == 0 && !currentMessage().isEmpty())
        return currentMessage();
    return pane >= 0 && pane <= 2 ? m_text[pane]->text() : QString();
}

QWidget* CPrgStatusBar::Pane(int pane) const
{
    switch (pane) {
    case 0:
    case 1:
    case 2: return m_text[pane];
    case 3: return m_bar;
    case 4: return m_icon;
    default: return nullptr;
    }
}

void CPrgStatusBar::SetProgress(int position)
{
    m_nPos = position;
    m_bar->update();
}

void CPrgStatusBar::ShowProgress(bool show)
{
    m_bShow = show;
    m_bar->update();
}

QImage CPrgStatusBar::DrawProgress(QSize size, int position, int maximum, const QFont& font, const QPalette& palette)
{
    const int w = std::max(0, size.width());
    const int h = std::max(0, size.height());
    // At least one pixel each way, since a QImage with a zero side is null and can't be filled or
    // painted on.
    QImage image(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    image.fill(GetSysColor(SysColor::BtnFace, palette));
    if (w == 0 || h == 0)
        return image;
    QPainter p(&image);
    p.setFont(font);
    // 64-bit so that a wide pane cannot overflow; clamped so that nothing is drawn outside.
    int64_t filled = maximum > 0 ? int64_t(w) * position / maximum : 0;
    // For example, a width of 160 at position 45 of 100 fills 72 pixels; a maximum of 0 fills
    // none.
    filled = std::clamp<int64_t>(filled, 0, w);
    const QRect whole(0, 0, w, h);
    const QRect done(0, 0, int(filled), h);
    const QRect rest(int(filled), 0, w - int(filled), h);
    p.fillRect(done, GetSysColor(SysColor::Highlight, palette));
    const QString text = QStringLiteral("%1%").arg(position);
    // Both passes centre the text in the whole bar, so the glyphs coincide and a digit lying
    // across the boundary changes colour exactly there.
    p.setClipRect(done);
    p.setPen(GetSysColor(SysColor::HighlightText, palette));
    p.drawText(whole, Qt::AlignCenter | Qt::TextSingleLine, text);
    p.setClipRect(rest);
    p.setPen(GetSysColor(SysColor::BtnText, palette));
    p.drawText(whole, Qt::AlignCenter | Qt::TextSingleLine, text);
    return image;
}

}  // namespace quarn
