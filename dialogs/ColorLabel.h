// A static text drawn underlined in a colour of its own, for links.
#pragma once

#include <cstdint>

#include <QLabel>

namespace quarn {

class CColorLabel : public QLabel {
    Q_OBJECT

public:
    explicit CColorLabel(const QString& text = QString(), QWidget* parent = nullptr);

    // The text's colour as a COLORREF; the owner repaints after changing it.
    uint32_t m_crText = 0x00FF0000;  // blue

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quarn
