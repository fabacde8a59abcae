// The system colours the windows are drawn in, taken from the application palette at paint time.
#pragma once

#include <cstdint>

#include <QColor>
#include <QPalette>

namespace quarn {

enum class SysColor {
    Window,
    WindowText,
    BtnFace,
    BtnText,
    BtnShadow,
    BtnHighlight,
    Highlight,
    HighlightText,
    InactiveCaption,
    InactiveCaptionText,
    GrayText,
};

QColor GetSysColor(SysColor which, const QPalette& palette);
QColor GetSysColor(SysColor which);

// A COLORREF setting (0x00BBGGRR); bit 24 stands for the window colour.
QColor ColorFromSetting(uint32_t colorref, const QPalette& palette);
QColor ColorFromSetting(uint32_t colorref);
uint32_t ColorToSetting(const QColor& colour);

}  // namespace quarn
