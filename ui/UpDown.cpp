/*
 * Reads integers from dialog text and steps the number in a line edit. Arrow clicks and the edit's
 * Up and Down keys both end in Step, which takes the edit's text, moves by one within the range
 * and writes the result back. SetBuddy divides the edit's present rectangle, so both widgets need
 * their sizes, and a common parent, before it is called.
 */
#include "ui/UpDown.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace quarn {

IntegerParse ParseDialogInteger(const QString& text, int lower, int upper, int& value)
{
    const std::string whole = text.toStdString();
    const size_t first = whole.find_first_not_of(" \t");
    if (first == std::string::npos)
        return IntegerParse::notInteger;
    std::string_view number(whole);
    // For "  +12 " first is 2 and the last non-blank is at 4, so three characters remain, "+12".
    number = number.substr(first, whole.find_last_not_of(" \t") + 1 - first);
    // A plus sign is taken as the minus sign is, and only before a digit.
    if (number.size() > 1 && number[0] == '+' && number[1] >= '0' && number[1] <= '9')
        number.remove_prefix(1);
    return ParseInteger(number, lower, upper, value);
}

CUpDown::CUpDown(QWidget* parent) : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        // A click on an arrow leaves the keyboard focus in the edit.
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CUpDown::SetBuddy(QLineEdit* buddy)
{
    m_buddy = buddy;
    if (!buddy)
        return;
    const QRect r = buddy->geometry();
    const int w = std::min(width(), r.width() / 2);
    buddy->setGeometry(r.x(), r.y(), r.width() - w, r.height());
    // QRect::right() is x + width - 1, hence the + 1: an edit at 10, 100 wide, with w 16 keeps 10
    // to 93 and the arrows start at 94.
    setGeometry(r.right() - w + 1, r.y(), w, r.height());
    buddy->installEventFilter(this);
}

void CUpDown::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    // std::clamp needs its bounds in order, and lower may be the larger.
    m_pos = std::clamp(m_pos, std::min(lower, upper), std::max(lower, upper));
}

void CUpDown::Step(int direction)
{
    const int lo = std::min(m_lower, m_upper);
    const int hi = std::max(m_lower, m_upper);
    // The buddy's text wins over the remembered position, brought into range
    // first; text that is no number leaves the position as it was.
    if (m_buddy) {
        bool ok = false;
        const long long typed = m_buddy->text().trimmed().toLongLong(&ok);
        if (ok)
            m_pos = static_cast<int>(std::clamp<long long>(typed, lo, hi));
    }
    // With a range of 100 to 0 this is -1, so Step(+1) goes from 40 to 39.
    const int towardsUpper = m_upper >= m_lower ? 1 : -1;
    m_pos = std::clamp(m_pos + direction * towardsUpper, lo, hi);
    if (m_buddy) {
        m_buddy->setText(QString::number(m_pos));
        m_buddy->selectAll();
    }
}

bool CUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? +1 : -1);
            // Consumes the key, so the edit doesn't handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CUpDown::resizeEvent(QResizeEvent*)
{
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    // The lower arrow takes the odd pixel: a height of 21 splits into 10 and 11.
    m_down->setGeometry(0, half, width(), height() - half);
}

}  // namespace quarn
