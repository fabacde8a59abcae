/*
 * Picks colours out of a Qt palette and converts them to and from packed 32-bit settings. The
 * forms without a palette pass on the application's current one. A setting with the
 * kSystemWindowColour bit is resolved on each read, so it follows the palette, while
 * ColorToSetting writes just the three colour bytes.
 */
#include "ui/SysColors.h"

#include <QApplication>

#include "document/Settings.h"

namespace quarn {

QColor GetSysColor(SysColor which, const QPalette& palette)
{
    switch (which) {
    case SysColor::Window: return palette.color(QPalette::Base);
    case SysColor::WindowText: return palette.color(QPalette::Text);
    case SysColor::BtnFace: return palette.color(QPalette::Button);
    case SysColor::BtnText: return palette.color(QPalette::ButtonText);
    case SysColor::BtnShadow: return palette.color(QPalette::Dark);
    case SysColor::BtnHighlight: return palette.color(QPalette::Light);
    // The Active group is named so that the colour stays the same when the palette's current group
    // is another one.
    case SysColor::Highlight: return palette.color(QPalette::Active, QPalette::Highlight);
    case SysColor::HighlightText: return palette.color(QPalette::Active, QPalette::HighlightedText);
    case SysColor::InactiveCaption: return palette.color(QPalette::Dark);
    case SysColor::InactiveCaptionText: return palette.color(QPalette::Light);
    case SysColor::GrayText: return palette.color(QPalette::Disabled, QPalette::Text);
    }
    return palette.color(QPalette::Base);
}

QColor GetSysColor(SysColor which) { return GetSysColor(which, QApplication::palette()); }

QColor ColorFromSetting(uint32_t colorref, const QPalette& palette)
{
    if (colorref & kSystemWindowColour)
        return GetSysColor(SysColor::Window, palette);
    // Red is the lowest byte: 0x00FF8040 gives red 64, green 128 and blue 255.
    return QColor(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF));
}

QColor ColorFromSetting(uint32_t colorref) { return ColorFromSetting(colorref, QApplication::palette()); }

uint32_t ColorToSetting(const QColor& colour)
{
    return uint32_t(colour.red()) | (uint32_t(colour.green()) << 8) | (uint32_t(colour.blue()) << 16);
}

}  // namespace quarn
