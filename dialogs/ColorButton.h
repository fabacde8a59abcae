// A push button whose face is a swatch of a colour setting, and the text that
// describes such a setting beside it.
#pragma once

#include <cstdint>
#include <string>

#include <QPushButton>
#include <QRect>

#include "document/Settings.h"

namespace quarn {

// "現在の色： システムウィンドウ色" for a setting with bit 24 set, else the
// red, green and blue of the COLORREF in that order.
std::string ColorText(uint32_t value);

class CColorButton : public QPushButton {
    Q_OBJECT

public:
    explicit CColorButton(QWidget* parent = nullptr);

    // Shows `value` (a colour setting; bit 24 follows the system window colour).
    void SetColor(uint32_t value);
    uint32_t Color() const { return m_crColor; }

    // The swatch of the last full drawing, in widget pixels.
    QRect FocusRect() const { return m_rcFocus; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRect m_rcFocus;
    // Starts as the system colour, so that a drawing before the owner's
    // first SetColor shows a defined colour.
    uint32_t m_crColor = kSystemWindowColour;
};

// A swatch button in the place, under the name and with the parent of the
// plain button the dialog builder kept for it, which goes. It takes the focus
// by tab and click and is never the default button.
CColorButton* ReplaceWithColorButton(QWidget* placeholder);

}  // namespace quarn
