#include "ui/WindowPlacement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include "document/RegistryKey.h"

namespace quarn {
namespace {

constexpr const char* kNames[4] = {"Left", "Top", "Right", "Bottom"};

// The available area of the screen that holds the rectangle's centre, or
// else shares the most of it, or else the primary screen's.
QRect AvailableAreaFor(const QRect& r)
{
    QScreen* best = QGuiApplication::screenAt(r.center());
    if (!best) {
        int64_t most = 0;
        for (QScreen* s : QGuiApplication::screens()) {
            const QRect common = s->geometry().intersected(r);
            const int64_t area = int64_t(common.width()) * common.height();
            if (area > most) {
                most = area;
                best = s;
            }
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

void SetFittedGeometry(QWidget& window, const QRect& r)
{
    const QRect area = AvailableAreaFor(r);
    window.setGeometry(area.isValid() ? FitInside(r, area) : r);
}

}  // namespace

QRect FitInside(const QRect& r, const QRect& area)
{
    const int width = std::min(r.width(), area.width());
    const int height = std::min(r.height(), area.height());
    const int left = std::clamp(r.left(), area.left(), area.left() + area.width() - width);
    const int top = std::clamp(r.top(), area.top(), area.top() + area.height() - height);
    return QRect(left, top, width, height);
}

bool SaveWindowPlacement(const QWidget& window, const std::string& keyPath)
{
    QRect r = window.isVisible() ? window.normalGeometry() : window.geometry();
    // A window that the window manager maximised before it ever had a normal
    // rectangle has none to give; its present one is the best there is.
    if (!r.isValid())
        r = window.geometry();
    CRegistryKey key;
    if (!key.Open(keyPath, CRegistryKey::modeCreate))
        return false;
    const int32_t values[4] = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    for (int i = 0; i < 4; ++i) {
        if (!key.SetDWORD(kNames[i], static_cast<uint32_t>(values[i])))
            return false;
    }
    return true;
}

void RestoreWindowPlacement(QWidget& window, const std::string& keyPath)
{
    CRegistryKey key;
    const QRect current = window.geometry();
    if (!key.Open(keyPath, CRegistryKey::modeOpen)) {
        window.setGeometry(current.left(), current.top(), current.width(), current.height() + 1);
        return;
    }
    int32_t v[4];
    for (int i = 0; i < 4; ++i) {
        // Only a missing value answers two different defaults differently.
        const uint32_t a = key.QueryDWORD(kNames[i], 0);
        if (a != key.QueryDWORD(kNames[i], 1)) {
            window.setGeometry(current);
            return;
        }
        v[i] = static_cast<int32_t>(a);
    }
    const int64_t width = int64_t(v[2]) - v[0];
    const int64_t height = int64_t(v[3]) - v[1];
    // An edited store could hold an empty or inverted rectangle: the window
    // would vanish, so it keeps its own size at the stored place.
    if (width <= 0 || height <= 0 || width > 1 << 20 || height > 1 << 20) {
        SetFittedGeometry(window, QRect(QPoint(v[0], v[1]), window.size()));
        return;
    }
    SetFittedGeometry(window, QRect(v[0], v[1], int(width), int(height)));
}

}  // namespace quarn
