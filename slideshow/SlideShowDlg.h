// The full-screen slide show: every image of the document's sequence in turn,
// each read again from its source, on the screen the main window is on.
#pragma once

#include <cstddef>

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QTimer>

#include "document/SlideValues.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"

namespace quarn {

class CSlideShowDlg : public QDialog {
    Q_OBJECT

public:
    // Shows the first image of `sequence` at once. The list must outlive the
    // window; it is only read, under its lock.
    CSlideShowDlg(const CReadResultList& sequence, const CSlideShowParams& params, QWidget* parent = nullptr);
    ~CSlideShowDlg() override;

    // Covers the screen of `parent` (the primary screen without one) and runs
    // modally until Escape or a close.
    int Run();

    // Where the image lies at `zoom` in an area: each side of the zoomed size
    // rounded up; centred in the image's own (logical) units and then mapped
    // to pixels where it is smaller than the area, from the left or top edge
    // where it is larger.
    static QRect PlaceImage(QSize image, double zoom, QSize area);

    // The next image of the sequence, after the last the first again; also
    // what Space, a click and the timer do.
    void Advance();

    // Index in the sequence of the record shown last, or SIZE_MAX before the first.
    size_t ShownIndex() const { return m_nShownIndex; }
    const CTimImage& ShownImage() const { return m_image; }
    const QImage& DisplayImage() const { return m_displayImage; }
    const QTimer& Timer() const { return m_timer; }
    // How often the interval has started from its beginning: at the first
    // image and after every advance. Lets a test see a restart without
    // timing one.
    int TimerStarts() const { return m_nTimerStarts; }
    const CSlideShowParams& Params() const { return m_params; }
    QColor BackgroundColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Step();
    void LoadNext();
    void BuildDisplayBitmap();
    void RestartTimer();

    const CReadResultList& m_sequence;
    CImageIterator m_iterator;
    size_t m_nNextIndex = 0;
    size_t m_nShownIndex = SIZE_MAX;
    CTimImage m_image;
    QImage m_displayImage;
    CSlideShowParams m_params;
    QTimer m_timer;
    int m_nTimerStarts = 0;
};

}  // namespace quarn
