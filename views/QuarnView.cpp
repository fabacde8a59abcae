#include "views/QuarnView.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <utility>

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "res/CommandIds.h"
#include "document/QuarnDoc.h"
#include "document/WaitCursor.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "views/DiscPlaceTip.h"
#include "views/VramMap.h"

namespace quarn {

CQuarnView::CQuarnView(CQuarnDoc* doc, QWidget* parent) : QAbstractScrollArea(parent), m_doc(doc)
{
    // The splitter draws the edges; the client area is the whole view less its bar.
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // The cells and the background cover every pixel; nothing needs erasing first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(1);
    verticalScrollBar()->setRange(0, 0);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &CQuarnView::OnScrollAction);
    m_showTimer.setSingleShot(true);
    connect(&m_showTimer, &QTimer::timeout, this, &CQuarnView::ShowAdded);

    AddCommands();
    // The reader wakes the window through this view: one posted call at a
    // time, answered by the document on this thread.
    m_doc->Reader().SetWake([this] {
        QMetaObject::invokeMethod(this, [this] { m_doc->OnReaderNews(); }, Qt::QueuedConnection);
    });
    m_doc->AddView(this);
    // As the first update does: an empty grid with its bar disabled.
    RecalcLayout();
}

CQuarnView::~CQuarnView()
{
    // Nothing more is posted to this view; every view hears the stop, as
    // when the window goes, and the reader has ended before this view is.
    m_doc->Reader().SetWake({});
    m_doc->StopReading();
    m_doc->RemoveView(this);
}

// ---- hints -------------------------------------------------------------------

void CQuarnView::OnUpdate(int hint)
{
    switch (hint) {
    case HINT_CLEAR:
        m_showTimer.stop();
        m_lastShown.invalidate();
        // The thumbnail size may have changed with the clear; the layout follows it.
        RecalcLayout();
        viewport()->update();
        break;
    case HINT_START_READING:
        StartReading();
        break;
    case HINT_LAYOUT:
        RecalcLayout();
        break;
    case HINT_COLLECTION:
        RecalcLayout();
        viewport()->update();
        break;
    case HINT_SELECTION:
        ShowSelection();
        SyncScrollPos();
        viewport()->update();
        break;
    case HINT_IMAGES_ADDED:
        OnImagesAdded();
        break;
    case HINT_READ_ENDED:
        // The last images are shown before the read is said to be over.
        if (m_showTimer.isActive())
            ShowAdded();
        m_lastShown.invalidate();
        emit ReadEnded();
        break;
    default:
        break;
    }
}

void CQuarnView::StartReading()
{
    m_doc->StartReader();
}

// ---- the reader's side -----------------------------------------------------

void CQuarnView::ScanFiles(const std::vector<std::string>& files, const CScanOptions& options)
{
    std::vector<CReadItem> items;
    items.reserve(files.size());
    for (const std::string& path : files)
        items.push_back(CReadItem{path, false, {}});
    m_doc->Reader().ScanFiles(items, options);
}

// Batches come as fast as the workers make them. Drawing the newest page for
// each kept this thread drawing hundreds of times a second, a page no one
// can follow, and on a machine of two cores took one of them from the read:
// a batch that comes sooner than this after the last drawing waits for it.
constexpr qint64 kShowInterval = 40;  // milliseconds

void CQuarnView::OnImagesAdded()
{
    if (m_lastShown.isValid()) {
        const qint64 since = m_lastShown.elapsed();
        if (since < kShowInterval) {
            if (!m_showTimer.isActive())
                m_showTimer.start(static_cast<int>(kShowInterval - since));
            return;
        }
    }
    ShowAdded();
}

void CQuarnView::ShowAdded()
{
    m_showTimer.stop();
    m_lastShown.start();
    UpdateScrollRange();
    if (m_doc->m_set.scrollDraw != 0) {
        const size_t count = m_doc->m_results.GetImageCount();
        // The reader may have appended more since the range was set; the
        // page must stay within that range.
        if (count > 0)
            m_page = std::min(m_layout.PageOf(count - 1), m_pageCount - 1);
        SyncScrollPos();
    }
    viewport()->update();
    emit ImagesShown();
}

// ---- layout and scrolling --------------------------------------------------

void CQuarnView::RecalcLayout()
{
    m_layout = CGridLayout::Compute(m_doc->m_nThumbWidth, viewport()->width(), viewport()->height());
    UpdateScrollRange();
    SyncScrollPos();
}

void CQuarnView::UpdateScrollRange()
{
    const size_t count = m_doc->m_results.GetImageCount();
    m_pageCount = m_layout.PageCount(count);
    QScrollBar* bar = verticalScrollBar();
    const bool wanted = m_pageCount != 1;
    if (wanted != m_barEnabled) {
        bar->setEnabled(wanted);
        m_barEnabled = wanted;
    }
    // A disabled bar keeps its old range.
    if (m_barEnabled && bar->maximum() != m_pageCount - 1)
        bar->setRange(0, m_pageCount - 1);
    if (m_page > m_pageCount - 1)
        m_page = m_pageCount - 1;
}

void CQuarnView::SyncScrollPos()
{
    QScrollBar* bar = verticalScrollBar();
    if (bar->value() != m_page) {
        const QSignalBlocker block(bar);  // the page is already where it should be
        bar->setValue(m_page);
    }
}

void CQuarnView::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // Dragging the thumb redraws as it goes.
    m_page = std::clamp(verticalScrollBar()->value(), 0, m_pageCount - 1);
    viewport()->update();
}

void CQuarnView::OnScrollAction(int action)
{
    QScrollBar* bar = verticalScrollBar();
    const int last = m_pageCount - 1;
    const int step = std::max(m_pageCount / 10, 1);
    switch (action) {
    case QAbstractSlider::SliderPageStepSub:
        bar->setSliderPosition(std::max(m_page - step, 0));
        break;
    case QAbstractSlider::SliderPageStepAdd:
        bar->setSliderPosition(std::min(m_page + step, last));
        break;
    default:
        // Lines are one page, and the thumb gives its own position.
        break;
    }
}

void CQuarnView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    RecalcLayout();
}

void CQuarnView::wheelEvent(QWheelEvent* event)
{
    // One notch of the wheel is one page, like one step of the bar's arrows.
    m_wheelDelta += event->angleDelta().y();
    int pages = 0;
    while (m_wheelDelta >= 120) {
        m_wheelDelta -= 120;
        --pages;
    }
    while (m_wheelDelta <= -120) {
        m_wheelDelta += 120;
        ++pages;
    }
    if (pages != 0) {
        m_page = std::clamp(m_page + pages, 0, m_pageCount - 1);
        SyncScrollPos();
        viewport()->update();
    }
    event->accept();
}

// ---- selection and commands ------------------------------------------------

void CQuarnView::SelectImage(int index)
{
    // The document reads the image and tells every view, this one included.
    m_doc->SelectImage(index);
}

void CQuarnView::ShowSelection()
{
    // During a read the page count trails the appends by one posted update;
    // a key such as Ctrl+End can select an image whose page it does not
    // know yet.
    UpdateScrollRange();
    if (m_doc->m_nSelection != -1)
        m_page = std::clamp(m_layout.PageOf(static_cast<size_t>(m_doc->m_nSelection)), 0, m_pageCount - 1);
}

bool CQuarnView::IsCommandEnabled(unsigned id) const
{
    const long long count = static_cast<long long>(m_doc->m_results.GetImageCount());
    const long long sel = m_doc->m_nSelection;
    const long long cols = m_layout.columns;
    switch (id) {
    case cmd::GridRight:
        return sel != -1 && sel != count - 1;
    case cmd::GridLeft:
        return sel != -1 && sel != 0;
    case cmd::GridUp:
        return sel != -1 && sel - cols >= 0;
    case cmd::GridDown:
        return sel != -1 && sel + cols <= count - 1;
    case cmd::GridHome:
    case cmd::GridEnd:
        return count != 0;
    case cmd::GridPageUp:
    case cmd::GridPageDown:
        return true;
    default:
        return false;
    }
}

void CQuarnView::AddCommands()
{
    // The frame drops disabled commands; a key that reaches us directly is
    // held to the same rules, so that the selection never leaves the sequence.
    const auto move = [this](unsigned id, std::function<int()> target) {
        m_commandTable.Add(id, {[this, id](CCmdUI& ui) { ui.Enable(IsCommandEnabled(id)); },
                                [this, target = std::move(target)] { SelectImage(target()); }});
    };
    move(cmd::GridRight, [this] { return m_doc->m_nSelection + 1; });
    move(cmd::GridLeft, [this] { return m_doc->m_nSelection - 1; });
    move(cmd::GridUp, [this] { return m_doc->m_nSelection - m_layout.columns; });
    move(cmd::GridDown, [this] { return m_doc->m_nSelection + m_layout.columns; });
    move(cmd::GridHome, [] { return 0; });
    move(cmd::GridEnd, [this] { return static_cast<int>(std::min<size_t>(m_doc->m_results.GetImageCount(), INT_MAX)) - 1; });
    // Page keys turn the page and leave the selection alone; they have no
    // rule of their own, so the default state stands.
    const auto turn = [this](int pages) {
        m_page = std::clamp(m_page + pages, 0, m_pageCount - 1);
        SyncScrollPos();
        viewport()->update();
    };
    m_commandTable.Add(cmd::GridPageUp, {{}, [turn] { turn(-1); }});
    m_commandTable.Add(cmd::GridPageDown, {{}, [turn] { turn(1); }});
}

void CQuarnView::keyPressEvent(QKeyEvent* event)
{
    // The frame's accelerators normally take these keys first; without them
    // (a view on its own) the grid still answers its keys.
    unsigned id = 0;
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Right: id = cmd::GridRight; break;
        case Qt::Key_Left: id = cmd::GridLeft; break;
        case Qt::Key_Up: id = cmd::GridUp; break;
        case Qt::Key_Down: id = cmd::GridDown; break;
        case Qt::Key_PageUp: id = cmd::GridPageUp; break;
        case Qt::Key_PageDown: id = cmd::GridPageDown; break;
        default: break;
        }
    } else if (mods == Qt::ControlModifier) {
        if (event->key() == Qt::Key_Home)
            id = cmd::GridHome;
        else if (event->key() == Qt::Key_End)
            id = cmd::GridEnd;
    }
    if (id == 0) {
        if (mods == Qt::ControlModifier && event->key() == Qt::Key_A) {
            m_doc->m_marks.MarkAll(m_doc->m_results.GetImageCount());
            viewport()->update();
            event->accept();
            return;
        }
        // While a read runs Esc stops it (the frame's key); otherwise it
        // takes the marks away.
        if (mods == Qt::NoModifier && event->key() == Qt::Key_Escape && m_doc->IsIdle() &&
            m_doc->m_marks.Count() > 0) {
            m_doc->m_marks.Clear();
            viewport()->update();
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    OnCommand(id);
    event->accept();
}

void CQuarnView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        const size_t count = m_doc->m_results.GetImageCount();
        const int k = m_layout.HitTest(m_page, count, pos.x(), pos.y());
        if (k >= 0) {
            const size_t index = m_layout.FirstVisible(m_page) + static_cast<size_t>(k);
            const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
            // Marks leave the current image where it is.
            if (mods == Qt::ControlModifier) {
                m_doc->m_marks.Toggle(index);
                viewport()->update();
            } else if (mods == Qt::ShiftModifier) {
                const int sel = m_doc->m_nSelection;
                m_doc->m_marks.MarkRange(sel >= 0 ? static_cast<size_t>(sel) : index, index);
                viewport()->update();
            } else if (index <= static_cast<size_t>(INT_MAX)) {
                SelectImage(static_cast<int>(index));
            }
        }
    }
    QAbstractScrollArea::mousePressEvent(event);
    event->accept();
}

bool CQuarnView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    std::string path;
    std::string name;
    int64_t offset = -1;
    int32_t number = 0;
    bool found = false;
    QString vram;
    {
        auto lock = m_doc->m_results.Lock();
        const int k = m_layout.HitTest(m_page, m_doc->m_results.GetImageCount(), help->pos().x(), help->pos().y());
        CImageIterator it;
        const CTimImage* record = nullptr;
        if (k >= 0 && m_doc->m_results.SeekImage(it, m_layout.FirstVisible(m_page) + static_cast<size_t>(k)))
            record = m_doc->m_results.GetNextImage(it);
        if (record && record->m_source.result) {
            found = true;
            path = record->m_source.result->m_strPath;
            name = record->m_source.result->m_strDisplayName;
            offset = record->m_source.offset;
            number = record->m_source.number;
            vram = VramPlaceText(*record);
        }
    }
    // The tree is read outside the lock, so the reader never waits for it.
    QString tip = found ? CellTipText(name, number, path, offset) : QString();
    if (!vram.isEmpty())
        tip += QStringLiteral("\n") + vram;
    if (!ShowPlainTip(*help, viewport(), tip))
        event->ignore();
    return true;
}

void CQuarnView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void CQuarnView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// ---- drawing -------------------------------------------------------------

void CQuarnView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const QPalette& pal = palette();
    const QRect exposed = event->rect();
    m_painter.DrawBackground(p, pal, exposed, viewport()->size());

    const bool focused = hasFocus();
    const int sel = m_doc->m_nSelection;
    const size_t first = m_layout.FirstVisible(m_page);
    // The lock covers only the walk. Records are complete before they are
    // appended and are freed only in this thread while no read runs, so the
    // pointers stay good while the cells are drawn, and the reader is not
    // held up by painting.
    std::vector<const CTimImage*> visible;
    {
        CReadResultList& list = m_doc->m_results;
        const auto lock = list.Lock();
        const int cells = m_layout.CellsToDraw(m_page, list.GetImageCount());
        if (cells > 0 && list.SeekImage(list.m_gridIterator, first)) {
            visible.reserve(static_cast<size_t>(cells));
            for (int k = 0; k < cells; ++k) {
                const CTimImage* image = list.GetNextImage(list.m_gridIterator);
                if (image == nullptr)
                    break;
                visible.push_back(image);
            }
        }
    }
    for (size_t k = 0; k < visible.size(); ++k) {
        const CCellRect cell = m_layout.Cell(static_cast<int>(k));
        if (!exposed.intersects(QRect(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top)))
            continue;
        CCellPainter::State state = CCellPainter::Normal;
        if (sel >= 0 && first + k == static_cast<size_t>(sel))
            state = focused ? CCellPainter::Focused : CCellPainter::Selected;
        m_painter.DrawCell(p, pal, *visible[k], cell, m_layout.thumbSize, state);
        if (m_doc->m_marks.IsMarked(first + k))
            m_painter.DrawMark(p, pal, cell);
    }
}

}  // namespace quarn
