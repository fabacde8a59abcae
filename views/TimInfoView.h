// The lower pane: the information strip with the selected image's details,
// and the image pane below it.
#pragma once

#include <array>
#include <string>

#include <QFont>
#include <QWidget>

#include "document/DocView.h"

class QMenu;

namespace quarn {

class CCommandManager;
class CQuarnDoc;
class CTimImage;
class CTimImageWnd;

class CTimInfoView : public QWidget, public IView, public CCmdTarget {
    Q_OBJECT
public:
    static constexpr int kExpandedStrip = 51;
    static constexpr int kCollapsedStrip = 3;
    static constexpr int kContextMenuId = 102;
    // The least height the view keeps when the window shrinks: the strip and
    // a pane that still shows a useful piece of the image between its bars.
    static constexpr int kMinimumHeight = kExpandedStrip + 96;
    // Pixels of the zoomed image an arrow key scrolls the pane by.
    static constexpr int kKeyStep = 16;

    explicit CTimInfoView(CQuarnDoc* doc, QWidget* parent = nullptr);
    ~CTimInfoView() override;

    void OnUpdate(int hint) override;
    // Shows the document's current image from its start, at the zoom.
    void ShowCurrentImage();

    CTimImageWnd* ImageWnd() const { return m_pImageWnd; }
    int StripHeight() const { return m_nStripHeight; }

    // The five value lines: file name, position, size and zoom, colours, palettes.
    static std::array<std::string, 5> ValueTexts(const CTimImage& image, double zoom, int palette);
    static std::array<std::string, 5> LabelTexts();
    // Left edge of the value column: 8 plus the widest label in the label font.
    int LabelWidth() const;

    // Builds menu 102 from the window's commands.
    QMenu* CreateContextMenu();
    // Where the menu opens for a request at a global point; a keyboard
    // request opens it 5 pixels right of and below the view's corner.
    QPoint ContextMenuPoint(const QPoint& global, bool fromKeyboard) const;

signals:
    // The menu just opened (it closes and deletes itself).
    void ContextMenuShown(QMenu* menu);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    static bool IsScrollKey(int key, Qt::KeyboardModifiers modifiers);
    bool ScrollByKey(int key, Qt::KeyboardModifiers modifiers);
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The file name line's tool tip: the image's place in a disc image's own
    // files. And the scroll keys, which are the window's grid keys too: while
    // this view has the keyboard it claims them before the accelerators do.
    bool event(QEvent* event) override;

private:
    void PlacePane();
    void RebuildDisplay();
    void ShowContextMenu(const QPoint& global);
    CCommandManager* Commands();

    CQuarnDoc* m_pDoc;
    QFont m_valueFont;
    QFont m_labelFont;
    CTimImageWnd* m_pImageWnd = nullptr;
    int m_nStripHeight = kExpandedStrip;
    CCommandManager* m_lonelyCommands = nullptr;  // only while the view has no window of its own
    CCommandTable m_exportCommands;
};

}  // namespace quarn
