// The PlayStation's frame buffer as the read's headers place things in it:
// 1024 x 512 units of 16 bits, the 32 texture pages ruled, each image drawn
// in its footprint and each CLUT row as its colours.
#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QRect>
#include <QWidget>

#include "document/DocView.h"

class QButtonGroup;
class QComboBox;
class QScrollArea;

namespace quarn {

class CQuarnDoc;
class CReadResult;
class CReadResultList;
class CTimImage;

inline constexpr int kVramWidth = 1024;
inline constexpr int kVramHeight = 512;
inline constexpr int kTexturePageWidth = 64;
inline constexpr int kTexturePageHeight = 256;

// What the map shows, gathered under the list's lock. The record pointers
// stay valid until the images are cleared.
class CVramScene {
public:
    struct Image {
        const CTimImage* record = nullptr;
        size_t index = 0;  // in the document's image sequence
        QRect rect;        // in 16-bit units
    };
    struct ClutRow {
        const CTimImage* record = nullptr;
        int row = 0;
        QRect rect;  // one unit high, a unit per colour
    };

    // Records of `only` (every file when null) whose places are known.
    void Gather(const CReadResultList& list, const CReadResult* only);
    // The map at `zoom` (1 to 4) pixels per unit: footprints, CLUT rows,
    // page rules and outlines.
    QImage Render(int zoom) const;
    // The topmost image or CLUT row at a place in units; -1 for none.
    int ImageAt(QPoint unit) const;
    int ClutRowAt(QPoint unit) const;

    const std::vector<Image>& Images() const { return m_images; }
    const std::vector<ClutRow>& ClutRows() const { return m_cluts; }

    // The footprint of an image: its x and y, its width in 16-bit units and its height.
    static QRect Footprint(const CTimImage& record);

private:
    std::vector<Image> m_images;
    std::vector<ClutRow> m_cluts;
};

// "VRAM：画像 (x, y)  CLUT (x, y)" for a record whose places are known (the
// CLUT part only when it has one), or empty.
QString VramPlaceText(const CTimImage& record);

// The map's own window, one per main frame, kept up to date by the document's hints.
class CVramMapWnd : public QWidget, public IView {
    Q_OBJECT

public:
    CVramMapWnd(CQuarnDoc& doc, QWidget* parent = nullptr);
    ~CVramMapWnd() override;

    void OnUpdate(int hint) override;
    // Gathers again and redraws (the read may have found more since).
    void Refresh();
    void SetZoom(int zoom);
    void SetAllFiles(bool all);
    bool SaveImage(const QString& path);

    int Zoom() const { return m_zoom; }
    const CVramScene& Scene() const { return m_scene; }
    const QImage& Picture() const { return m_picture; }
    // The hover text at a place in units; empty over nothing.
    QString TextAt(QPoint unit) const;
    // A click at a place in units: an image is selected in the grid; a CLUT
    // row is offered as the current image's palette.
    void ClickAt(QPoint unit);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnSave();

    CQuarnDoc& m_doc;
    CVramScene m_scene;
    QImage m_picture;
    int m_zoom = 1;
    bool m_all = false;
    QWidget* m_canvas = nullptr;
    QScrollArea* m_scroll = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QButtonGroup* m_files = nullptr;
};

}  // namespace quarn
