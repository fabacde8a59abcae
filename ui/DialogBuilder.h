// Builds the widgets of a dialog template at their positions in dialog units.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "res/Dialogs.h"

class QDialog;
class QImage;
class QWidget;

namespace quarn {

// Pixels per dialog unit from the dialog font: the average width of the 52
// Latin letters over 4 horizontally, the line height over 8 vertically.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);
    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int w, int h) const;
    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }

private:
    int m_baseX;
    int m_baseY;
};

QFont DialogFont(const res::CDlgTemplate& tmpl);

// Creates the template's controls as children of host, sets host's font and
// fixed size; each control with an id is named by it ("1003"). Returns the
// size in pixels.
QSize BuildDialog(const res::CDlgTemplate& tmpl, QWidget* host);

// A modal frame with caption and close box, fixed size, no minimise or
// maximise, built from the template.
void BuildModalDialog(const res::CDlgTemplate& tmpl, QDialog* dialog);

// The control named by its id, or null.
QWidget* DialogItem(QWidget* host, int id);

// Shows image in the icon static id at its own size.
void SetDialogIcon(QWidget* host, int id, const QImage& image);

}  // namespace quarn
