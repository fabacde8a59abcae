// The version box: the application icon revealed through a thinning grid,
// the credits, and the contact address as a mail link.
#pragma once

#include <cstdint>
#include <functional>

#include <QBasicTimer>
#include <QDialog>
#include <QImage>

namespace quarn {

class CColorLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    enum : int { IDC_ICON = 1013, IDC_LINK = 1014 };
    static constexpr int kRevealTimer = 1;
    static constexpr int kRevealPeriodMs = 500;
    static constexpr int kRevealSteps = 4;

    explicit CAboutDlg(QWidget* parent = nullptr);

    // 4 at first, one less each tick, 0 when the whole icon shows.
    int RevealCounter() const { return m_nReveal; }
    bool IsRevealRunning() const { return m_revealTimer.isActive(); }
    // One tick of the reveal, as the timer gives it.
    void RevealStep();
    // The icon as it is painted now: a pixel shows only where both x mod 4
    // and y mod 4 reach the counter; the rest is button face.
    QImage RevealImage() const;
    QRect IconRect() const;
    CColorLabel* Link() const;
    // "mailto:" and the address, as the link opens it.
    static QString MailUrl();

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetLinkColour(uint32_t colorref);

    QImage m_icon;
    int m_nReveal = kRevealSteps;
    QBasicTimer m_revealTimer;
};

// Tests see the link's address instead of the desktop's mail program; an empty function restores it.
void SetMailOpenerHook(std::function<void(const QString& url)> hook);

}  // namespace quarn
