/*
 * Shows the version box, whose 32 x 32 icon appears step by step and whose address line works as a
 * mail link. The constructor builds the dialog from its template and swaps the link's static for a
 * CColorLabel. From then on two event paths run: timer ticks lower m_nReveal and repaint the icon,
 * and the event filter on the label changes its colour or opens the mail address.
 */
#include "dialogs/AboutDlg.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>
#include <QUrl>

#include "dialogs/ColorLabel.h"
#include "res/Dialogs.h"
#include "res/Texts.h"
#include "ui/DialogBuilder.h"
#include "ui/PixelArt.h"
#include "ui/SysColors.h"

namespace quarn {
namespace {

constexpr int kIconSize = 32;
// A COLORREF keeps red in its lowest byte and blue in its third, the reverse of Qt's 0xRRGGBB.
constexpr uint32_t kLinkColour = 0x00FF0000;       // blue, as a COLORREF
constexpr uint32_t kLinkHoverColour = 0x000000FF;  // red

std::function<void(const QString&)>& MailHook()
{
    // One hook serves every dialog; while it is empty, a click goes to the desktop's mail program.
    static std::function<void(const QString&)> hook;
    return hook;
}

}  // namespace

void SetMailOpenerHook(std::function<void(const QString& url)> hook) { MailHook() = std::move(hook); }

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    const res::CDlgTemplate* tmpl = res::FindDialogTemplate(res::IDD_ABOUT);
    BuildModalDialog(*tmpl, this);
    m_icon = AppIcon().pixmap(kIconSize, kIconSize).toImage().convertToFormat(QImage::Format_ARGB32);
    connect(qobject_cast<QPushButton*>(DialogItem(this, 1)), &QPushButton::clicked, this, &QDialog::accept);
    // The link label takes the place and the text of static 1014.
    QWidget* placeholder = DialogItem(this, IDC_LINK);
    auto* link = new CColorLabel(static_cast<QLabel*>(placeholder)->text(), this);
    link->setGeometry(placeholder->geometry());
    link->setObjectName(placeholder->objectName());
    link->setFocusPolicy(Qt::NoFocus);
    // Text, geometry and name are taken over before this, and the static must go so that looking
    // up IDC_LINK yields the CColorLabel that Link() casts to.
    delete placeholder;
    link->installEventFilter(this);
}

CColorLabel* CAboutDlg::Link() const
{
    return qobject_cast<CColorLabel*>(DialogItem(const_cast<CAboutDlg*>(this), IDC_LINK));
}

QString CAboutDlg::MailUrl() { return QStringLiteral("mailto:") + QString::fromUtf8(res::kContactAddress); }

QRect CAboutDlg::IconRect() const
{
    QWidget* place = DialogItem(const_cast<CAboutDlg*>(this), IDC_ICON);
    return QRect(place ? place->pos() : QPoint(), QSize(kIconSize, kIconSize));
}

void CAboutDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showing the box again neither restarts a running reveal nor repeats a finished one: the
    // counter stays at 0.
    if (m_nReveal > 0 && !m_revealTimer.isActive())
        m_revealTimer.start(kRevealPeriodMs, this);
}

void CAboutDlg::RevealStep()
{
    if (m_nReveal > 0)
        --m_nReveal;
    if (m_nReveal == 0)
        m_revealTimer.stop();
    // Needed on the last tick too, since the step from 1 to 0 uncovers the final lines.
    update(IconRect());
}

void CAboutDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_revealTimer.timerId())
        RevealStep();
    QDialog::timerEvent(event);
}

QImage CAboutDlg::RevealImage() const
{
    const QColor face = GetSysColor(SysColor::BtnFace, palette());
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32);
    image.fill(face);
    QPainter p(&image);
    p.drawImage(0, 0, m_icon);
    p.setPen(face);
    // Covers the first m_nReveal columns and rows of each 4 x 4 cell. At 4 nothing shows; at 3 one
    // pixel per cell does, 64 in all; at 1 nine do, 576 in all.
    for (int b = 0; b < kIconSize; b += 4) {
        for (int i = 0; i < m_nReveal; ++i) {
            p.drawLine(b + i, 0, b + i, kIconSize - 1);
            p.drawLine(0, b + i, kIconSize - 1, b + i);
        }
    }
    return image;
}

void CAboutDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.drawImage(IconRect().topLeft(), RevealImage());
}

void CAboutDlg::SetLinkColour(uint32_t colorref)
{
    CColorLabel* link = Link();
    link->m_crText = colorref;
    // Writing the member alone repaints nothing.
    link->update();
}

// The label's own enter and leave stand for the capture the platform takes:
// Qt tells the leave also when the pointer goes straight out of the window.
bool CAboutDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Link()) {
        switch (event->type()) {
        case QEvent::Enter:
            SetLinkColour(kLinkHoverColour);
            break;
        case QEvent::Leave:
            SetLinkColour(kLinkColour);
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // A mail program that does not start is not reported: the box only offers the address.
                if (MailHook())
                    MailHook()(MailUrl());
                else
                    QDesktopServices::openUrl(QUrl(MailUrl()));
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace quarn
