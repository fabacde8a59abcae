/*
 * Paints a label's text itself, underlined in the parent's font and in the colour held in
 * m_crText.
 */
#include "dialogs/ColorLabel.h"

#include <QPainter>

namespace quarn {

CColorLabel::CColorLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // Never rich text: a link's text may come from outside.
    setTextFormat(Qt::PlainText);
}

void CColorLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont font = parentWidget() ? parentWidget()->font() : this->font();
    font.setUnderline(true);
    painter.setFont(font);
    // Red is the lowest byte, so the starting value 0x00FF0000 becomes (0, 0, 255).
    painter.setPen(QColor(int(m_crText & 0xFF), int((m_crText >> 8) & 0xFF), int((m_crText >> 16) & 0xFF)));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text());
}

}  // namespace quarn
