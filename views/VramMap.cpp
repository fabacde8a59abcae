/*
 * Draws a map of the frame buffer with the places of images and CLUT rows, and lets the user pick
 * images or palettes from it. Gather turns the read results into rectangles in 16-bit units,
 * Render paints them into a picture, and the hit tests search the same lists. The window keeps
 * scene and picture: Refresh gathers and renders, while SetZoom only renders again. The canvas
 * copies the picture and turns mouse positions into units for TextAt and ClickAt. The scene holds
 * plain pointers to the document's records, so it has to be gathered again when those change.
 */
#include "views/VramMap.h"

#include <algorithm>
#include <cstring>

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include "document/QuarnDoc.h"
#include "image/ClutList.h"
#include "image/Palette.h"
#include "image/Png.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "res/PaletteTexts.h"
#include "res/Strings.h"
#include "ui/DibImage.h"

namespace quarn {
namespace {

QColor ColourOf(uint16_t v)
{
    const CRgb c = PsColour(v);
    return QColor(c.r, c.g, c.b);
}

// Reads a colour stored low byte first, with the rows following one another without gaps. Row 1,
// colour 3 of a 16-colour CLUT is at (16 + 3) * 2 = 38, bytes 38 and 39. There is no range check:
// the caller passes rows that Gather took from KeptClutRows and columns below clutColors.
uint16_t ClutColour(const CTimImage& record, int row, int i)
{
    const size_t at = (static_cast<size_t>(row) * record.m_layout.clutColors + static_cast<size_t>(i)) * 2;
    return static_cast<uint16_t>(record.m_pClut[at] | (record.m_pClut[at + 1] << 8));
}

const QColor kImageOutline(255, 210, 0);
const QColor kClutOutline(0, 220, 255);
const QColor kPageRule(90, 90, 90);

}  // namespace

// Converts the width from pixels to 16-bit units, rounding up. Five pixels take 2 units at 4 bits,
// 3 at 8 bits, 8 at 24 bits and 5 at 16 bits. The minimum of 1 keeps an empty image as a rectangle
// that can be drawn and hit.
QRect CVramScene::Footprint(const CTimImage& r)
{
    int units = r.m_layout.width;
    switch (r.m_layout.depth) {
    case 4: units = (r.m_layout.width + 3) / 4; break;
    case 8: units = (r.m_layout.width + 1) / 2; break;
    case 24: units = (r.m_layout.width * 3 + 1) / 2; break;
    default: break;
    }
    return QRect(r.m_vram.x, r.m_layout.y, std::max(units, 1), std::max<int>(r.m_layout.height, 1));
}

// A null `only` takes the images of every file. The list is locked while it is read, but the
// stored pointers outlast the lock and own nothing.
void CVramScene::Gather(const CReadResultList& list, const CReadResult* only)
{
    m_images.clear();
    m_cluts.clear();
    auto lock = list.Lock();
    size_t index = 0;
    for (size_t i = 0; i < list.GetResultCount(); ++i) {
        const CReadResult* result = list.GetResult(i);
        if (only && result != only) {
            // Skipped files still count, because the index is the image's position in the whole
            // list, as SelectImage expects. If a skipped file holds 3 images, the next file's
            // first image gets index 3.
            index += result->m_images.size();
            continue;
        }
        for (const auto& record : result->m_images) {
            // Counted before the test for a known place, so that an image left off the map does
            // not shift the numbers of those after it.
            const size_t at = index++;
            if (!record->m_vram.known)
                continue;
            m_images.push_back({&*record, at, Footprint(*record)});
            const uint32_t w = record->m_layout.clutColors;
            // One entry per kept row, one unit high: with clutY 480, row 2 lies at y 482. The rows
            // of a record are added together and in image order, which Render relies on.
            const uint32_t kept = KeptClutRows(*record);
            for (uint32_t row = 0; row < kept; ++row) {
                m_cluts.push_back({&*record, static_cast<int>(row),
                                   QRect(record->m_vram.clutX, record->m_vram.clutY + static_cast<int>(row),
                                         static_cast<int>(w), 1)});
            }
        }
    }
}

QImage CVramScene::Render(int zoom) const
{
    zoom = std::clamp(zoom, 1, 4);
    QImage out(kVramWidth * zoom, kVramHeight * zoom, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    const QRect frame(0, 0, kVramWidth, kVramHeight);
    auto scaled = [zoom](const QRect& r) {
        return QRect(r.x() * zoom, r.y() * zoom, r.width() * zoom, r.height() * zoom);
    };
    // Content in file order, so that later images lie over earlier ones;
    // each image's CLUT rows follow it.
    size_t c = 0;
    for (const Image& image : m_images) {
        const CTimImage& r = *image.record;
        // Filled by ParseDib; when the image lies outside the frame or its bitmap cannot be
        // parsed, nothing is drawn, but its CLUT rows below are still handled.
        CDibInfo info;
        // The grid record's bitmap is its thumbnail: the whole of it is
        // scaled into the footprint.
        if (image.rect.intersects(frame) && ParseDib(r.m_pBitmap.get(), r.m_nBitmapSize, info))
            DrawDib(p, scaled(image.rect), r.m_pBitmap.get(), r.m_nBitmapSize, QRect(0, 0, info.width, info.height));
        // The position c runs through m_cluts once, alongside the images. Rows outside the frame
        // are passed over but still counted; if c stopped at one, it would match no later record
        // and the remaining CLUTs would be missing.
        for (; c < m_cluts.size() && m_cluts[c].record == image.record; ++c) {
            const ClutRow& row = m_cluts[c];
            if (!row.rect.intersects(frame))
                continue;
            for (int i = 0; i < row.rect.width(); ++i)
                p.fillRect(scaled(QRect(row.rect.x() + i, row.rect.y(), 1, 1)), ColourOf(ClutColour(r, row.row, i)));
        }
    }
    // The texture pages, then every outline on top.
    p.setPen(QPen(kPageRule, 1, Qt::DotLine));
    // Starts at the first inner page border, as the picture's own edge needs no rule.
    for (int x = kTexturePageWidth; x < kVramWidth; x += kTexturePageWidth)
        p.drawLine(x * zoom, 0, x * zoom, kVramHeight * zoom - 1);
    p.drawLine(0, kTexturePageHeight * zoom, kVramWidth * zoom - 1, kTexturePageHeight * zoom);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kImageOutline, 1));
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size. The reduction
    // keeps the outline inside the image's area: 4 units at zoom 2 are 8 pixels, drawn as 0 to 7.
    for (const Image& image : m_images)
        p.drawRect(scaled(image.rect).adjusted(0, 0, -1, -1));
    // A CLUT row is one unit high: below 3x an outline would hide its colours.
    if (zoom >= 3) {
        p.setPen(QPen(kClutOutline, 1));
        for (const ClutRow& row : m_cluts)
            p.drawRect(scaled(row.rect).adjusted(0, 0, -1, -1));
    }
    return out;
}

// Searches backwards because Render paints later images over earlier ones, so the topmost one
// wins. The result is a position in m_images, not the list-wide index, and -1 when nothing is
// there.
int CVramScene::ImageAt(QPoint unit) const
{
    for (size_t i = m_images.size(); i-- > 0;)
        if (m_images[i].rect.contains(unit))
            return static_cast<int>(i);
    return -1;
}

int CVramScene::ClutRowAt(QPoint unit) const
{
    for (size_t i = m_cluts.size(); i-- > 0;)
        if (m_cluts[i].rect.contains(unit))
            return static_cast<int>(i);
    return -1;
}

// An empty text means that the place is unknown, and callers test for that. The CLUT's place is
// added only for an image that has one.
QString VramPlaceText(const CTimImage& r)
{
    if (!r.m_vram.known)
        return QString();
    std::string text = FormatText(res::kVramPlace, {std::to_string(r.m_vram.x), std::to_string(r.m_layout.y)});
    if (r.m_layout.clutRows > 0)
        text += FormatText(res::kVramClutPlace, {std::to_string(r.m_vram.clutX), std::to_string(r.m_vram.clutY)});
    return QString::fromStdString(text);
}

// --- the window ---------------------------------------------------------------

namespace {

// The picture at its zoom, with hover texts and clicks in frame-buffer units.
class CVramCanvas : public QWidget {
public:
    explicit CVramCanvas(CVramMapWnd& wnd) : QWidget(&wnd), m_wnd(wnd) { setMouseTracking(true); }

    // Whole-number division maps all pixels of a magnified unit to it: at zoom 3, pixels 6 to 8
    // give unit 2.
    QPoint UnitAt(QPoint pixel) const { return QPoint(pixel.x() / m_wnd.Zoom(), pixel.y() / m_wnd.Zoom()); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        const QRect r = event->rect();
        // Source and target are the same rectangle, so the picture is copied unscaled. This needs
        // the canvas to have the picture's size, which Refresh and SetZoom give it.
        p.drawImage(r, m_wnd.Picture(), r);
    }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const QString text = m_wnd.TextAt(UnitAt(help->pos()));
            if (text.isEmpty()) {
                QToolTip::hideText();
                event->ignore();
            } else {
                QToolTip::showText(help->globalPos(), text, this);
            }
            return true;
        }
        return QWidget::event(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_wnd.ClickAt(UnitAt(event->position().toPoint()));
        // Accepts the other buttons too, so that a press on the map does not travel on to the
        // widgets around it.
        event->accept();
    }

private:
    CVramMapWnd& m_wnd;
};

}  // namespace

CVramMapWnd::CVramMapWnd(CQuarnDoc& doc, QWidget* parent) : QWidget(parent, Qt::Window), m_doc(doc)
{
    setWindowTitle(QString::fromUtf8(res::kVramTitle));
    auto* current = new QRadioButton(QString::fromUtf8(res::kVramCurrentFile), this);
    auto* all = new QRadioButton(QString::fromUtf8(res::kVramAllFiles), this);
    current->setChecked(true);
    m_files = new QButtonGroup(this);
    m_files->addButton(current, 0);
    m_files->addButton(all, 1);
    // idClicked comes from the user's clicks and not from setChecked, so SetAllFiles can set the
    // buttons without being called again.
    connect(m_files, &QButtonGroup::idClicked, this, [this](int id) { SetAllFiles(id == 1); });

    auto* zoomLabel = new QLabel(QString::fromUtf8(res::kVramZoom), this);
    m_zoomBox = new QComboBox(this);
    for (int z = 1; z <= 4; ++z)
        m_zoomBox->addItem(QString::number(z) + QStringLiteral("×"), z);
    zoomLabel->setBuddy(m_zoomBox);
    // Connected after the items are added: the first item changes the current index, and SetZoom
    // would then use m_canvas before it exists. Item i stands for zoom i + 1, so the list must
    // start at 1 and have no gaps.
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, [this](int i) { SetZoom(i + 1); });
    auto* save = new QPushButton(QString::fromUtf8(res::kVramSave), this);
    connect(save, &QPushButton::clicked, this, &CVramMapWnd::OnSave);

    auto* bar = new QHBoxLayout;
    bar->addWidget(current);
    bar->addWidget(all);
    bar->addSpacing(16);
    bar->addWidget(zoomLabel);
    bar->addWidget(m_zoomBox);
    bar->addStretch(1);
    bar->addWidget(save);

    m_canvas = new CVramCanvas(*this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_canvas);
    // The canvas keeps the size of the picture, and the area scrolls when that is larger than the
    // window.
    m_scroll->setWidgetResizable(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    resize(kVramWidth + 40, kVramHeight + 80);
    m_doc.AddView(this);
}

CVramMapWnd::~CVramMapWnd()
{
    m_doc.RemoveView(this);
}

void CVramMapWnd::OnUpdate(int hint)
{
    switch (hint) {
    case HINT_CLEAR:
    case HINT_COLLECTION:
    case HINT_SELECTION:
    case HINT_STOP_READING:
        // A hidden window skips the work, since showEvent gathers everything anew before the map
        // is seen again.
        if (isVisible())
            Refresh();
        break;
    default:
        break;
    }
}

void CVramMapWnd::Refresh()
{
    // Records from a collection learn their places from their sources.
    if (m_doc.IsIdle())
        (void)m_doc.PaletteRows();
    // Has to follow the PaletteRows call, because Gather leaves out records whose place is not
    // known by then.
    m_scene.Gather(m_doc.m_results, m_all ? nullptr : m_doc.CurrentImage().m_source.result);
    m_picture = m_scene.Render(m_zoom);
    m_canvas->resize(m_picture.size());
    m_canvas->update();
}

// The scene is not gathered again, as its rectangles are in units and do not depend on the zoom.
// When the call does not come from the box, setting the box calls this method once more; the index
// then matches, so it goes no deeper.
void CVramMapWnd::SetZoom(int zoom)
{
    m_zoom = std::clamp(zoom, 1, 4);
    if (m_zoomBox->currentIndex() != m_zoom - 1)
        m_zoomBox->setCurrentIndex(m_zoom - 1);
    m_picture = m_scene.Render(m_zoom);
    m_canvas->resize(m_picture.size());
    m_canvas->update();
}

void CVramMapWnd::SetAllFiles(bool all)
{
    m_all = all;
    if (QAbstractButton* b = m_files->button(all ? 1 : 0); b && !b->isChecked())
        b->setChecked(true);
    Refresh();
}

void CVramMapWnd::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Refresh();
}

// Looks for a CLUT row before an image, in the same order as ClickAt, since a row is small and may
// lie within an image's area. The row is shown counted from 1. The last two numbers for an image
// are the first unit past its edge: x 320 and width 64 give 384.
QString CVramMapWnd::TextAt(QPoint unit) const
{
    auto name = [](const CTimImage& r) {
        return r.m_source.result ? r.m_source.result->m_strDisplayName : std::string();
    };
    const int c = m_scene.ClutRowAt(unit);
    if (c >= 0) {
        const CVramScene::ClutRow& row = m_scene.ClutRows()[static_cast<size_t>(c)];
        return QString::fromStdString(FormatText(
            res::kVramClutTip, {name(*row.record), std::to_string(row.record->m_source.number), std::to_string(row.row + 1),
                                std::to_string(row.rect.x()), std::to_string(row.rect.y()),
                                std::to_string(row.rect.width())}));
    }
    const int i = m_scene.ImageAt(unit);
    if (i < 0)
        return QString();
    const CVramScene::Image& image = m_scene.Images()[static_cast<size_t>(i)];
    const QRect& r = image.rect;
    return QString::fromStdString(FormatText(
        res::kVramImageTip, {name(*image.record), std::to_string(image.record->m_source.number),
                             std::to_string(image.record->m_layout.depth), std::to_string(r.x()), std::to_string(r.y()),
                             std::to_string(r.x() + r.width()), std::to_string(r.y() + r.height())}));
}

void CVramMapWnd::ClickAt(QPoint unit)
{
    const int c = m_scene.ClutRowAt(unit);
    // When no palette can be chosen, a click on a CLUT row falls through to the image at that
    // point. Otherwise the row takes the click, even if the user then answers No.
    if (c >= 0 && m_doc.CanChoosePalette()) {
        const CVramScene::ClutRow& row = m_scene.ClutRows()[static_cast<size_t>(c)];
        const int depth = m_doc.CurrentImage().m_layout.depth;
        // A 4-bit image takes the 16 columns the click fell in.
        const std::vector<int> starts = StartColumns(static_cast<uint32_t>(row.rect.width()), depth);
        // The last start at or before the clicked column wins, which relies on ascending starts.
        // With starts 0, 16 and 32, a click in column 20 gives 16.
        int start = 0;
        for (int s : starts)
            if (s <= unit.x() - row.rect.x())
                start = s;
        CPaletteChoice choice;
        choice.source = row.record->m_source.result;
        choice.number = row.record->m_source.number;
        choice.row = row.row;
        choice.start = start;
        choice.colours = TakeClutColours(row.record->m_pClut.get(), row.record->m_nClutSize,
                                         row.record->m_layout.clutColors, row.row, start, depth);
        // The choice is complete before the question appears. The dialog runs its own event loop,
        // in which a hint may refresh the scene and replace its lists, so `row` must not be used
        // after it.
        const QString question = QString::fromStdString(FormatText(res::kVramOffer, TextAt(unit).toStdString()));
        if (QMessageBox::question(this, QString::fromUtf8(res::kVramTitle), question) == QMessageBox::Yes)
            m_doc.ChoosePalette(choice);
        return;
    }
    const int i = m_scene.ImageAt(unit);
    // Passes the list-wide index stored by Gather; the position i counts only the images on the
    // map.
    if (i >= 0)
        m_doc.SelectImage(static_cast<int>(m_scene.Images()[static_cast<size_t>(i)].index));
}

bool CVramMapWnd::SaveImage(const QString& path)
{
    const QImage rgb = m_picture.convertToFormat(QImage::Format_RGB888);
    std::vector<uint8_t> pixels(static_cast<size_t>(rgb.width()) * 3 * rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * rgb.width() * 3, rgb.constScanLine(y),
                    static_cast<size_t>(rgb.width()) * 3);
    std::vector<uint8_t> png;
    if (!EncodePng(static_cast<uint32_t>(rgb.width()), static_cast<uint32_t>(rgb.height()), false, pixels, png))
        return false;
    // The file dialog asked before a file of that name is replaced; a
    // replacement goes beside and is renamed over it, never through a link.
    return WriteFileParts(path.toStdString(), WriteMode::Replace, png.data(), png.size(), nullptr, 0);
}

void CVramMapWnd::OnSave()
{
    const QString path = QFileDialog::getSaveFileName(this, QString::fromUtf8(res::kVramTitle), QStringLiteral("vram.png"),
                                                      QString::fromUtf8(res::kVramSaveFilter));
    // An empty path means that the dialog was cancelled, which is no failure and gets no message.
    if (path.isEmpty())
        return;
    if (!SaveImage(path))
        QMessageBox::warning(this, QString::fromUtf8(res::kVramTitle),
                             QString::fromStdString(FormatText(res::kVramSaveFailed, path.toStdString())));
}

}  // namespace quarn
