/*
 * Draws a button as a bevel filled with the colour its setting stands for, and puts that setting
 * into words. The raw value is kept and resolved against the palette at each drawing, so a setting
 * that follows the system colour needs no more than a repaint when the palette changes.
 * ReplaceWithColorButton swaps such a button in for a plain placeholder.
 */
#include "dialogs/ColorButton.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "res/Strings.h"
#include "res/Texts.h"
#include "ui/SysColors.h"

namespace quarn {

std::string ColorText(uint32_t value)
{
    if (value & kSystemWindowColour)
        return res::kColorTextSystem;
    // The lowest byte is red: 0x000080FF gives 255, 128, 0.
    return FormatText(res::kColorTextRgb, {std::to_string(value & 0xFF), std::to_string((value >> 8) & 0xFF),
                                           std::to_string((value >> 16) & 0xFF)});
}

CColorButton::CColorButton(QWidget* parent) : QPushButton(parent) {}

CColorButton* ReplaceWithColorButton(QWidget* placeholder)
{
    auto* button = new CColorButton(placeholder->parentWidget());
    button->setGeometry(placeholder->geometry());
    button->setObjectName(placeholder->objectName());
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoDefault(false);
    // Geometry, name and parent are read before this; afterwards the caller's pointer is dead and
    // a lookup by object name finds the new button alone.
    delete placeholder;
    return button;
}

void CColorButton::SetColor(uint32_t value)
{
    m_crColor = value;
    update();
}

void CColorButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The text is set aside here, as it has to be drawn after the swatch, which would cover it.
    const QString text = opt.text;
    opt.text.clear();
    opt.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, opt);

    QRect swatch = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this).adjusted(1, 1, -1, -1);
    if (isDown())
        swatch.translate(1, 1);
    // A disabled button still shows the colour it holds, the system colour
    // too, not the greyed one of its disabled palette.
    QPalette colours = palette();
    colours.setCurrentColorGroup(QPalette::Active);
    painter.fillRect(swatch, ColorFromSetting(m_crColor, colours));
    // Stored after the pressed shift, so the focus frame moves with the swatch.
    m_rcFocus = swatch;

    if (!text.isEmpty()) {
        if (parentWidget())
            painter.setFont(parentWidget()->font());
        painter.setPen(Qt::black);
        painter.drawText(swatch, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = m_rcFocus.adjusted(1, 1, -1, -1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

// A setting that follows the system colour repaints when the colours change.
void CColorButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QPushButton::changeEvent(event);
}

}  // namespace quarn
