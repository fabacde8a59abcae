// The image pane below the information strip: the current image at the
// document's zoom, scroll bars when it is larger than the pane, and the
// background colour where there is no image or a pixel is transparent.
#pragma once

#include <cstdint>

#include <QAbstractScrollArea>
#include <QImage>
#include <QSize>

class QScrollBar;

namespace quarn {

class CTimImage;

class CTimImageWnd : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kControlId = 1000;
    static constexpr int kPageStep = 64;  // pixels of the zoomed image per page click

    explicit CTimImageWnd(QWidget* parent = nullptr);

    // Rebuilds the drawable image from the record's display bitmap, with its
    // mask when `transparency` is set and the image is not 24-bit.
    void BuildDisplayBitmap(const CTimImage& image, bool transparency);
    void ReleaseDisplayImage();
    bool HasDisplayImage() const { return !m_image.isNull(); }
    const QImage& DisplayImage() const { return m_image; }

    // Takes effect at the next scroll-bar set-up and paint.
    void SetZoom(double zoom) { m_dZoom = zoom; }
    double Zoom() const { return m_dZoom; }
    // The image size at the zoom, each side rounded up.
    QSize GetZoomedSize() const;
    // Ranges for a pane of the given client size; without an image both bars
    // go to 0 and are disabled.
    void SetupScrollBars(int clientWidth, int clientHeight);
    void ResetScrollPositions();

    // The colour setting is read through this pointer at every paint, so a
    // changed setting shows at the next repaint. Bit 24 stands for the
    // palette's window colour.
    void SetBackColour(const uint32_t* colour) { m_pBackColour = colour; }
    QColor BackgroundColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void OnSliderAction(QScrollBar* bar, int action);
    static void SetupBar(QScrollBar* bar, int zoomed, int client);

    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    double m_dZoom = 1.0;
    QImage m_image;
    const uint32_t* m_pBackColour = nullptr;
};

}  // namespace quarn
