// The thumbnail grid: every image of the document as a cell, scrolled by whole
// pages, filled as the document's reader appends. How a cell looks is
// CCellPainter's.
#pragma once

#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>

#include "document/DocView.h"
#include "reader/ScanEngine.h"
#include "views/CellPainter.h"
#include "views/GridLayout.h"

namespace quarn {

class CQuarnDoc;
class CTimImage;

class CQuarnView : public QAbstractScrollArea, public IView, public CCmdTarget {
    Q_OBJECT

public:
    explicit CQuarnView(CQuarnDoc* doc, QWidget* parent = nullptr);
    // Stops a running read first, so that the reader never posts to a view that is gone.
    ~CQuarnView() override;

    CQuarnDoc* GetDocument() const { return m_doc; }

    // IView
    void OnUpdate(int hint) override;

    // The document's reader over the given files, on the calling thread.
    void ScanFiles(const std::vector<std::string>& files, const CScanOptions& options);

    void SelectImage(int index);
    void RecalcLayout();
    // The bar's range from the image count, and the page kept within it.
    void UpdateScrollRange();
    // The bar's thumb to the page shown, without turning the page again.
    void SyncScrollPos();

    // State for tests and for the frame.
    const CGridLayout& Layout() const { return m_layout; }
    int PageIndex() const { return m_page; }
    int PageCount() const { return m_pageCount; }

signals:
    // In the window's thread once the reader's new images are shown.
    void ImagesShown();
    // In the window's thread once the read is over and its thread has ended.
    void ReadEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // A cell's tool tip: the image's place in a disc image's own files.
    bool viewportEvent(QEvent* event) override;

private:
    void StartReading();
    void OnImagesAdded();
    void ShowAdded();
    void OnScrollAction(int action);
    void ShowSelection();
    // The navigation commands, and their rule.
    void AddCommands();
    bool IsCommandEnabled(unsigned id) const;

    CQuarnDoc* m_doc;
    CGridLayout m_layout;
    int m_page = 0;
    int m_pageCount = 1;
    bool m_barEnabled = true;  // the bar's last enable state set by us
    CCellPainter m_painter;
    int m_wheelDelta = 0;
    // New images are drawn at most once in a while as a read fills the grid.
    QElapsedTimer m_lastShown;
    QTimer m_showTimer;
};

}  // namespace quarn
