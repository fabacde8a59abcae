#include "ui/DialogBuilder.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QWidget>

#include "ui/Fonts.h"

namespace quarn {
namespace {

// MulDiv rounding, as the platform converts dialog units.
int Scale(int units, int base, int divisor) { return (units * base + divisor / 2) / divisor; }

}  // namespace

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetrics fm(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_baseX = std::max(1, (fm.horizontalAdvance(letters) / 26 + 1) / 2);
    m_baseY = std::max(1, fm.height());
}

int CDialogUnits::X(int units) const { return Scale(units, m_baseX, 4); }
int CDialogUnits::Y(int units) const { return Scale(units, m_baseY, 8); }

QRect CDialogUnits::Rect(int x, int y, int w, int h) const
{
    const int left = X(x);
    const int top = Y(y);
    return QRect(left, top, X(x + w) - left, Y(y + h) - top);
}

QFont DialogFont(const res::CDlgTemplate& tmpl) { return GothicFont(tmpl.pointSize); }

QSize BuildDialog(const res::CDlgTemplate& tmpl, QWidget* host)
{
    const QFont font = DialogFont(tmpl);
    host->setFont(font);
    const CDialogUnits du(font);
    for (const res::CDlgControl& c : tmpl.controls) {
        const QString text = QString::fromUtf8(c.text);
        QWidget* w = nullptr;
        switch (c.kind) {
        case res::CtlKind::CheckBox:
            w = new QCheckBox(text, host);
            break;
        case res::CtlKind::GroupBox:
            w = new QGroupBox(text, host);
            break;
        case res::CtlKind::StaticText: {
            auto* label = new QLabel(text, host);
            label->setTextFormat(Qt::PlainText);
            if (c.flags & res::kRightAlign)
                label->setAlignment(Qt::AlignRight | Qt::AlignTop);
            w = label;
            break;
        }
        case res::CtlKind::StaticIcon:
            w = new QLabel(host);
            break;
        case res::CtlKind::PushButton:
        case res::CtlKind::DefPushButton: {
            auto* button = new QPushButton(text, host);
            button->setDefault(c.kind == res::CtlKind::DefPushButton);
            w = button;
            break;
        }
        case res::CtlKind::RadioButton:
            w = new QRadioButton(text, host);
            break;
        case res::CtlKind::SpinEdit: {
            auto* spin = new QSpinBox(host);
            spin->setWrapping(false);
            w = spin;
            break;
        }
        case res::CtlKind::Slider: {
            auto* slider = new QSlider(Qt::Horizontal, host);
            slider->setTickPosition(QSlider::NoTicks);
            w = slider;
            break;
        }
        case res::CtlKind::ColourButton:
            // A plain button in the swatch's place, for the owner to replace.
            w = new QPushButton(host);
            break;
        }
        w->setGeometry(du.Rect(c.x, c.y, c.width, c.height));
        if (c.id >= 0)
            w->setObjectName(QString::number(c.id));
        if (c.flags & res::kDisabled)
            w->setEnabled(false);
        if (c.flags & res::kHidden)
            w->hide();
        w->setFocusPolicy((c.flags & res::kTabStop) ? Qt::StrongFocus : Qt::NoFocus);
        // A group box is only a frame behind its neighbours; on top it would take their clicks.
        if (c.kind == res::CtlKind::GroupBox)
            w->lower();
    }
    const QSize size(du.X(tmpl.width), du.Y(tmpl.height));
    host->setFixedSize(size);
    return size;
}

QWidget* DialogItem(QWidget* host, int id)
{
    return host->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

}  // namespace quarn
