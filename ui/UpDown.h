// The up-down beside an edit: two arrows that step the edit's integer within
// a range. A spin box cannot show a stored value outside the range unchanged,
// so the edit stays a plain line edit and this steps its text.
#pragma once

#include <QWidget>

#include <QString>

#include "platform/Integer.h"

class QLineEdit;
class QToolButton;

namespace quarn {

// An edit's integer as the platform's dialog exchange reads it: blanks around
// an optional sign and ASCII digits, nothing else; a number of too many
// digits is out of range too.
IntegerParse ParseDialogInteger(const QString& text, int lower, int upper, int& value);

class CUpDown : public QWidget {
    Q_OBJECT

public:
    explicit CUpDown(QWidget* parent = nullptr);

    // Takes the edit's right edge (the edit narrows by this control's width)
    // and steps it with the Up and Down keys too.
    void SetBuddy(QLineEdit* buddy);
    QLineEdit* Buddy() const { return m_buddy; }
    // lower may be above upper (the platform's default range runs 100 to 0).
    void SetRange(int lower, int upper);
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    int Position() const { return m_pos; }
    // +1 towards upper, -1 towards lower; stops at both ends.
    void Step(int direction);

    QToolButton* UpButton() const { return m_up; }
    QToolButton* DownButton() const { return m_down; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* m_buddy = nullptr;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
};

}  // namespace quarn
