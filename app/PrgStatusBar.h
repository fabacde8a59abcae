// The main window's status bar: three text panes, a progress bar with its
// percentage written across it, and the application icon.
#pragma once

#include <QImage>
#include <QStatusBar>

class QLabel;

namespace quarn {

class CPrgStatusBar : public QStatusBar {
    Q_OBJECT

public:
    static constexpr int kPaneCount = 5;

    explicit CPrgStatusBar(QWidget* parent = nullptr);

    // Panes 0 to 2 hold text; 3 is the bar, 4 the icon.
    void SetPaneText(int pane, const QString& text);
    QString PaneText(int pane) const;
    QWidget* Pane(int pane) const;

    void SetProgress(int position);
    void ShowProgress(bool show);
    int Progress() const { return m_nPos; }
    int Maximum() const { return m_nMax; }
    bool IsProgressShown() const { return m_bShow; }

    // The bar as pane 3 paints it, drawn off screen in one piece: the part up
    // to the position in the highlight colour, the rest in the button face,
    // and the percentage centred across both, each half in its own colour.
    static QImage DrawProgress(QSize size, int position, int maximum, const QFont& font, const QPalette& palette);

private:
    friend class CProgressPane;

    int m_nMax = 100;
    int m_nPos = 0;
    bool m_bShow = false;
    QLabel* m_text[3] = {};
    QWidget* m_bar = nullptr;
    QLabel* m_icon = nullptr;
};

}  // namespace quarn
