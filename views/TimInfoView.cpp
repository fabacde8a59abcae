/*
 * Draws five labelled details of the document's current image in a strip and keeps the image pane
 * below in step with the document. Hints reach OnUpdate, which passes zoom, bitmap and scroll
 * ranges to the pane and schedules a repaint, while paintEvent reads the strip's values from the
 * document afresh. Painting, pane placement, double clicks and tool tips share m_nStripHeight, so
 * a change to it needs a PlacePane call and a repaint. Scroll keys pass through event first, which
 * claims them from the shortcuts, and then arrive in keyPressEvent.
 */
#include "views/TimInfoView.h"

#include <algorithm>

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QMenu>
#include <QPainter>

#include "document/QuarnDoc.h"
#include "res/ImageMenu.h"
#include "res/Strings.h"
#include "ui/CommandManager.h"
#include "ui/Fonts.h"
#include "ui/SysColors.h"
#include "views/DiscPlaceTip.h"
#include "views/VramMap.h"
#include "views/ExportCommands.h"
#include "views/TimImageWnd.h"

namespace quarn {
namespace {

QFont StripFont(bool bold)
{
    QFont font = GothicPixelFont(13);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

// Cells of the strip: row and column of each of the five lines.
constexpr int kRow[5] = {0, 1, 1, 2, 2};
// The index is the line's position in LabelTexts and ValueTexts, so the four arrays must keep one
// order. Index 4, the palettes, lies in row 2 and column 1.
constexpr int kColumn[5] = {0, 0, 1, 0, 1};

}  // namespace

// The document must outlive the view: the pane reads the background colour through a pointer into
// the document's settings, and the destructor calls the document again. The pane has to exist
// before PlacePane and OnUpdate, which use it unchecked.
CTimInfoView::CTimInfoView(CQuarnDoc* doc, QWidget* parent)
    : QWidget(parent), m_pDoc(doc), m_valueFont(StripFont(false)), m_labelFont(StripFont(true))
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background before a paint, so paintEvent has to fill the whole strip
    // itself; the rest of the view is covered by the pane.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pImageWnd = new CTimImageWnd(this);
    m_pImageWnd->SetBackColour(&m_pDoc->m_set.infoBackColor);
    PlacePane();
    m_pDoc->AddView(this);
    // Puts the pane into the same state as a cleared document: no image and idle scroll bars.
    OnUpdate(HINT_CLEAR);
}

CTimInfoView::~CTimInfoView()
{
    m_pDoc->RemoveView(this);
}

std::array<std::string, 5> CTimInfoView::LabelTexts()
{
    return {LoadStringText(str::LabelFileName), LoadStringText(str::LabelPosition), LoadStringText(str::LabelSize),
            LoadStringText(str::LabelColours), LoadStringText(str::LabelPalettes)};
}

// Returns five empty strings for a record without a source. The zoom becomes a percentage with its
// fraction cut off, so 1.5 gives 150 and 0.125 gives 12.
std::array<std::string, 5> CTimInfoView::ValueTexts(const CTimImage& image, double zoom, int palette)
{
    std::array<std::string, 5> v;
    if (!image.m_source.result)
        return v;
    v[0] = image.m_source.result->m_strPath;
    v[1] = FormatText(LoadStringText(str::FormatPosition), {FormatNumber(image.m_source.offset)});
    v[2] = FormatText(LoadStringText(str::FormatSize), {std::to_string(image.m_layout.width), std::to_string(image.m_layout.height),
                                                    std::to_string(static_cast<int>(zoom * 100))});
    // The limit keeps the shift below within a signed 64-bit number, where 1 << 62 is the highest
    // power of two that fits. A depth of 4 gives 16 colours, a depth of 24 gives 16777216.
    const int depth = std::clamp<int>(image.m_layout.depth, 0, 62);
    v[3] = FormatText(LoadStringText(str::FormatColours), {std::to_string(depth), FormatNumber(int64_t{1} << depth)});
    // With no palette or one there is nothing to choose, so the bare count is enough. From two on
    // the selected palette is named too, counted from 1: index 0 shows as 1.
    if (image.m_layout.clutRows < 2)
        v[4] = std::to_string(image.m_layout.clutRows);
    else
        v[4] = FormatText(LoadStringText(str::FormatPalettes),
                          {std::to_string(image.m_layout.clutRows), std::to_string(palette + 1)});
    return v;
}

// Measures in the bold label font, the one paintEvent draws the labels with. The result sets both
// where the values start and how far apart the two columns lie.
int CTimInfoView::LabelWidth() const
{
    const QFontMetrics metrics(m_labelFont);
    int widest = 0;
    for (const std::string& label : LabelTexts())
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(label)));
    return widest;
}

// An unknown hint returns early and so skips the repaint at the end, which the handled hints need
// because the strip's text may have changed.
void CTimInfoView::OnUpdate(int hint)
{
    switch (hint) {
    case HINT_CLEAR:
        m_pImageWnd->ReleaseDisplayImage();
        // The size passed here has no effect on the result: the image has just been released, and
        // without one the bars go to 0 whatever the pane measures.
        m_pImageWnd->SetupScrollBars(10, 10);
        break;
    case HINT_SELECTION:
        ShowCurrentImage();
        break;
    case HINT_PALETTE:
    case HINT_MASK:
        // The document has applied the palette and the mask already.
        RebuildDisplay();
        break;
    case HINT_ZOOM:
        // The zoom must be set before the bars, since their ranges are worked out from the zoomed
        // size. The bitmap itself does not depend on the zoom and is not rebuilt.
        m_pImageWnd->SetZoom(m_pDoc->m_dZoom);
        m_pImageWnd->SetupScrollBars(m_pImageWnd->viewport()->width(), m_pImageWnd->viewport()->height());
        m_pImageWnd->ResetScrollPositions();
        break;
    default:
        return;
    }
    update();
}

void CTimInfoView::RebuildDisplay()
{
    m_pImageWnd->BuildDisplayBitmap(m_pDoc->CurrentImage(), m_pDoc->m_set.mask != 0);
}

// The order matters: the scroll ranges follow from the zoom and the new image, and the positions
// are reset once the ranges fit. It calls update itself because it is public and can run without
// OnUpdate; Qt merges the two requests when both occur.
void CTimInfoView::ShowCurrentImage()
{
    m_pImageWnd->SetZoom(m_pDoc->m_dZoom);
    RebuildDisplay();
    m_pImageWnd->SetupScrollBars(m_pImageWnd->viewport()->width(), m_pImageWnd->viewport()->height());
    m_pImageWnd->ResetScrollPositions();
    update();
}

// Gives the pane what the strip leaves over. A view 147 high with the 51-pixel strip leaves 96; a
// view lower than the strip gives 0 instead of a negative height.
void CTimInfoView::PlacePane()
{
    m_pImageWnd->setGeometry(0, m_nStripHeight, width(), std::max(0, height() - m_nStripHeight));
}

void CTimInfoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlacePane();
}

void CTimInfoView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect strip(0, 0, width(), m_nStripHeight);
    const QPalette& pal = palette();
    // The strip tells which pane has the keyboard.
    if (hasFocus()) {
        p.fillRect(strip, GetSysColor(SysColor::Highlight, pal));
        p.setPen(GetSysColor(SysColor::HighlightText, pal));
    } else {
        p.fillRect(strip, GetSysColor(SysColor::BtnFace, pal));
        // The collapsed strip is too low for an edge. The width test keeps the end point of the
        // top line, width - 2, from going negative.
        if (m_nStripHeight == kExpandedStrip && strip.width() > 1) {
            // Raised edge: light top and left, shadow bottom and right.
            p.setPen(GetSysColor(SysColor::BtnHighlight, pal));
            // The light lines stop one pixel short of the far ends, which leaves the top right and
            // bottom left corners to the shadow lines.
            p.drawLine(0, 0, strip.width() - 2, 0);
            p.drawLine(0, 0, 0, strip.height() - 2);
            p.setPen(GetSysColor(SysColor::BtnShadow, pal));
            p.drawLine(strip.width() - 1, 0, strip.width() - 1, strip.height() - 1);
            p.drawLine(0, strip.height() - 1, strip.width() - 1, strip.height() - 1);
        }
        p.setPen(GetSysColor(SysColor::BtnText, pal));
    }
    // The text rows are placed for the expanded strip, at y 2, 17 and 32. With the strip collapsed
    // to 3 pixels this clip cuts them off.
    p.setClipRect(strip);

    const int label = LabelWidth();
    const int pitch = label + 200;
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    const auto labels = LabelTexts();
    p.setFont(m_labelFont);
    for (int i = 0; i < 5; ++i) {
        const QRect r(8 + kColumn[i] * pitch, 2 + 15 * kRow[i], label, 13);
        p.drawText(r, flags, QString::fromStdString(labels[i]));
    }
    const CTimImage& image = m_pDoc->CurrentImage();
    if (!image.m_source.result)
        return;
    const auto values = ValueTexts(image, m_pDoc->m_dZoom, m_pDoc->m_nPalette);
    p.setFont(m_valueFont);
    for (int i = 0; i < 5; ++i) {
        // With a label width of 60 the pitch is 260, so a value in column 1 runs from 328 to 528,
        // which is 200 pixels, and ends where a further column would begin.
        const int left = 8 + label + kColumn[i] * pitch;
        // The file name runs across the strip up to 2 pixels before its edge.
        const int right = i == 0 ? width() - 2 : 8 + (kColumn[i] + 1) * pitch;
        const QRect r(left, 2 + 15 * kRow[i], std::max(0, right - left), 13);
        // The clip keeps a long value out of the next column. Restoring matters because the clips
        // intersect: without it the next cell would be cut by this one and vanish.
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        p.drawText(r, flags, QString::fromStdString(values[i]));
        p.restore();
    }
}

// The collapsed strip keeps 3 pixels of height so that a double click can still hit it and expand
// it again.
void CTimInfoView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->position().y() < m_nStripHeight) {
        m_nStripHeight = m_nStripHeight == kExpandedStrip ? kCollapsedStrip : kExpandedStrip;
        PlacePane();
        update();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

bool CTimInfoView::event(QEvent* event)
{
    // Qt asks with ShortcutOverride before it tries the shortcuts; accepting makes the key arrive
    // as an ordinary key press. The test is the one ScrollByKey uses, so a key claimed here is
    // also handled there.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsScrollKey(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const CTimImage& image = m_pDoc->CurrentImage();
    // The file name line, label and value, while the strip shows it.
    const bool onName = m_nStripHeight == kExpandedStrip && help->pos().y() >= 2 && help->pos().y() < 2 + 13;
    // The name line tells the place in a disc's files; the strip as a whole
    // the image's places in VRAM (the strip's rows stay as they are).
    QString tip = onName && image.m_source.result
                      ? DiscPlaceTipText(image.m_source.result->m_strPath, image.m_source.offset)
                      : QString();
    // Qt hands a tool tip request that a child leaves ignored on to its parent, so y can lie below
    // the strip. Such a request gets an empty tip.
    const bool onStrip = help->pos().y() < m_nStripHeight;
    if (const QString vram = VramPlaceText(image); onStrip && !vram.isEmpty())
        tip = tip.isEmpty() ? vram : tip + QStringLiteral("\n") + vram;
    if (!ShowPlainTip(*help, this, tip))
        event->ignore();
    return true;
}

// The strip's colours depend on the focus, so gaining or losing it needs a repaint.
void CTimInfoView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void CTimInfoView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

QPoint CTimInfoView::ContextMenuPoint(const QPoint& global, bool fromKeyboard) const
{
    if (fromKeyboard)
        return mapToGlobal(QPoint(5, 5));
    return global;
}

void CTimInfoView::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(ContextMenuPoint(event->globalPos(), event->reason() == QContextMenuEvent::Keyboard));
    event->accept();
}

void CTimInfoView::keyPressEvent(QKeyEvent* event)
{
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (event->key() == Qt::Key_Menu || shiftF10) {
        ShowContextMenu(ContextMenuPoint(QPoint(), true));
        event->accept();
        return;
    }
    if (ScrollByKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    // The base class ignores a key it does not use, which lets the parent widget see it.
    QWidget::keyPressEvent(event);
}

bool CTimInfoView::IsScrollKey(int key, Qt::KeyboardModifiers modifiers)
{
    // A key with Shift, Ctrl or Alt is refused and stays free for shortcuts. The keypad flag is
    // let through because it marks where the key sits, not a second key held down.
    if (modifiers & ~Qt::KeyboardModifiers(Qt::KeypadModifier))
        return false;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: return false;
    }
}

// With the keyboard in this view, the arrows, Page Up and Down and Home and
// End move a zoomed image that is larger than the pane, as its bars do.
bool CTimInfoView::ScrollByKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!IsScrollKey(key, modifiers))
        return false;
    // The bars limit a value to their range themselves, so no bounds are checked here: Left at
    // position 10 asks for -6 and ends at the minimum. A scroll key counts as handled even when
    // the image cannot move. The page keys use triggerAction, which applies the bar's own page
    // step and emits its action signal.
    QScrollBar* h = m_pImageWnd->horizontalScrollBar();
    QScrollBar* v = m_pImageWnd->verticalScrollBar();
    switch (key) {
    case Qt::Key_Left: h->setValue(h->value() - kKeyStep); return true;
    case Qt::Key_Right: h->setValue(h->value() + kKeyStep); return true;
    case Qt::Key_Up: v->setValue(v->value() - kKeyStep); return true;
    case Qt::Key_Down: v->setValue(v->value() + kKeyStep); return true;
    case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
    case Qt::Key_PageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
    case Qt::Key_Home:
        h->setValue(h->minimum());
        v->setValue(v->minimum());
        return true;
    case Qt::Key_End:
        h->setValue(h->maximum());
        v->setValue(v->maximum());
        return true;
    default: return false;
    }
}

CCommandManager* CTimInfoView::Commands()
{
    // The window's commands when the view sits in one; a view on its own
    // answers with the document's commands and the export commands.
    QWidget* top = window();
    if (auto* manager = top->findChild<CCommandManager*>(QString(), Qt::FindDirectChildrenOnly))
        return manager;
    // Built on the first request and kept, with the view as owner. When the view is itself the top
    // window, the search above finds this manager from then on.
    if (!m_lonelyCommands) {
        AddExportCommands(m_exportCommands, *m_pDoc, this);
        m_lonelyCommands = new CCommandManager(this);
        m_lonelyCommands->Register(&CommandTable());
        m_lonelyCommands->Register(&m_pDoc->CommandTable());
        m_lonelyCommands->Register(&m_exportCommands);
    }
    return m_lonelyCommands;
}

// The menu belongs to the view and would live as long as it does; ShowContextMenu makes it delete
// itself on closing instead.
QMenu* CTimInfoView::CreateContextMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::number(kContextMenuId));
    Commands()->BuildPopupMenu(menu, res::ImageContextMenu());
    return menu;
}

void CTimInfoView::ShowContextMenu(const QPoint& global)
{
    QMenu* menu = CreateContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Unlike exec, popup returns while the menu is still open, so the signal hands out a live
    // menu. A receiver must not use the pointer after the menu has closed.
    menu->popup(global);
    emit ContextMenuShown(menu);
}

}  // namespace quarn
