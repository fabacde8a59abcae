// The grid view against a real document: scroll bar, keys, clicks, and
// appends from another thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "res/CommandIds.h"
#include "document/QuarnDoc.h"
#include "image/ReadResult.h"
#include "reader/ReadProgress.h"
#include "tests/common/TimBuilder.h"
#include "tests/common/QtWait.h"
#include "tests/views/GridViewFixture.h"
#include "ui/PixelArt.h"
#include "ui/SysColors.h"
#include "views/QuarnView.h"

using namespace quarn;
using namespace quarn::grid_test;
using quarn::test::TempDir;
using quarn::test::WaitFor;

namespace {

TEST_F(GridViewTest, EmptyGridDisablesBarAndKeys)
{
    SetClient(740, 525);
    EXPECT_EQ(view->PageCount(), 1);
    EXPECT_EQ(view->PageIndex(), 0);
    EXPECT_FALSE(Bar()->isEnabled());
    for (unsigned id : {cmd::GridRight, cmd::GridLeft, cmd::GridUp, cmd::GridDown, cmd::GridHome, cmd::GridEnd})
        EXPECT_FALSE(Enabled(id)) << id;
    // Page keys have no rule of their own; the document's command is not ours.
    CCmdUI page(cmd::GridPageDown);
    EXPECT_TRUE(view->OnUpdateCommand(page));
    EXPECT_FALSE(page.EnableWasSet());
    CCmdUI scroll(cmd::ScrollDraw);
    EXPECT_FALSE(view->OnUpdateCommand(scroll));
    EXPECT_FALSE(view->OnCommand(cmd::ScrollDraw));
    EXPECT_FALSE(view->OnCommand(cmd::OpenFolder));
    // A disabled command does nothing even when it reaches the view.
    EXPECT_TRUE(view->OnCommand(cmd::GridEnd));
    EXPECT_EQ(doc->m_nSelection, -1);
    EXPECT_EQ(recorder.Count(HINT_SELECTION), 0);
}

TEST_F(GridViewTest, ScrollBarFollowsThePageCount)
{
    SetClient(740, 525);  // 50 a page
    AddImages(50);
    EXPECT_EQ(view->PageCount(), 1);
    EXPECT_FALSE(Bar()->isEnabled());
    AddImages(1);
    EXPECT_EQ(view->PageCount(), 2);
    EXPECT_TRUE(Bar()->isEnabled());
    EXPECT_EQ(Bar()->minimum(), 0);
    EXPECT_EQ(Bar()->maximum(), 1);
    EXPECT_EQ(Bar()->pageStep(), 1);

    doc->Clear();
    EXPECT_EQ(view->PageCount(), 1);
    EXPECT_EQ(view->PageIndex(), 0);
    EXPECT_FALSE(Bar()->isEnabled());

    // A larger client holds more a page: the layout follows the resize.
    AddImages(60);
    EXPECT_EQ(view->PageCount(), 2);
    SetClient(740, 735);  // 70 a page
    EXPECT_EQ(view->PageCount(), 1);
    EXPECT_FALSE(Bar()->isEnabled());
}

TEST_F(GridViewTest, KeyEnableRules)
{
    SetClient(740, 525);  // 10 columns
    AddImages(23);
    struct { int sel; unsigned id; bool enabled; } cases[] = {
        {-1, cmd::GridRight, false}, {-1, cmd::GridLeft, false}, {-1, cmd::GridUp, false},
        {-1, cmd::GridDown, false},  {-1, cmd::GridHome, true},  {-1, cmd::GridEnd, true},
        {0, cmd::GridLeft, false},   {0, cmd::GridRight, true},  {0, cmd::GridUp, false},
        {0, cmd::GridDown, true},    {9, cmd::GridUp, false},    {10, cmd::GridUp, true},
        {12, cmd::GridDown, true},   {13, cmd::GridDown, false}, {22, cmd::GridRight, false},
        {22, cmd::GridLeft, true},   {22, cmd::GridDown, false}, {22, cmd::GridUp, true},
    };
    for (const auto& c : cases) {
        doc->m_nSelection = c.sel;
        EXPECT_EQ(Enabled(c.id), c.enabled) << "sel " << c.sel << " id " << c.id;
    }
}

TEST_F(GridViewTest, KeysMoveTheSelectionAndItsPage)
{
    SetClient(740, 525);  // 50 a page, 10 columns
    AddImages(120);
    view->setFocus();

    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(doc->m_nSelection, 0);
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(doc->m_nSelection, 119);
    EXPECT_EQ(view->PageIndex(), 2);
    EXPECT_EQ(Bar()->value(), 2);
    QTest::keyClick(view.get(), Qt::Key_Right);  // disabled on the last image
    EXPECT_EQ(doc->m_nSelection, 119);
    QTest::keyClick(view.get(), Qt::Key_Up);
    EXPECT_EQ(doc->m_nSelection, 109);
    view->SelectImage(49);
    EXPECT_EQ(view->PageIndex(), 0);
    QTest::keyClick(view.get(), Qt::Key_Right);  // in sequence order, onto the next page
    EXPECT_EQ(doc->m_nSelection, 50);
    EXPECT_EQ(view->PageIndex(), 1);
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(doc->m_nSelection, 49);
    EXPECT_EQ(view->PageIndex(), 0);

    // Page keys turn the page and keep the selection.
    QTest::keyClick(view.get(), Qt::Key_PageDown);
    EXPECT_EQ(view->PageIndex(), 1);
    QTest::keyClick(view.get(), Qt::Key_PageDown);
    QTest::keyClick(view.get(), Qt::Key_PageDown);
    EXPECT_EQ(view->PageIndex(), 2);
    QTest::keyClick(view.get(), Qt::Key_PageUp);
    EXPECT_EQ(view->PageIndex(), 1);
    EXPECT_EQ(doc->m_nSelection, 49);

    // Images appended by a reader whose update has not been shown yet: the
    // key still brings the new last image's page into view.
    CReadResult* late = NewResult("late");
    for (int i = 0; i < 60; ++i)
        doc->m_results.AddImage(late, NewRecord(late, i + 1));
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(doc->m_nSelection, 179);
    EXPECT_EQ(view->PageIndex(), 3);
    EXPECT_EQ(Bar()->value(), 3);
}

TEST_F(GridViewTest, SelectingNotifiesOnceAndResetsThePalette)
{
    SetClient(740, 525);
    AddImages(5);
    doc->m_nPalette = 3;
    view->SelectImage(2);
    EXPECT_EQ(doc->m_nSelection, 2);
    EXPECT_EQ(doc->m_nPalette, 0);
    EXPECT_EQ(recorder.Count(HINT_SELECTION), 1);

    doc->m_nPalette = 4;
    view->SelectImage(2);  // already selected: nothing at all
    EXPECT_EQ(doc->m_nPalette, 4);
    EXPECT_EQ(recorder.Count(HINT_SELECTION), 1);
}

TEST_F(GridViewTest, ClicksSelectTheCellUnderTheMouse)
{
    SetClient(750, 530);  // 50 a page and a partial sixth row
    AddImages(75);
    QWidget* vp = view->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(74 + 30, 105 + 50));
    EXPECT_EQ(doc->m_nSelection, 11);
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(10, 527));  // the partial row: next page's first
    EXPECT_EQ(doc->m_nSelection, 50);
    EXPECT_EQ(view->PageIndex(), 1);
    // Page 1 shows 25 cells; a click below them changes nothing.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(6 * 74 + 5, 2 * 105 + 5));
    EXPECT_EQ(doc->m_nSelection, 50);
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(745, 10));  // right of the last column
    EXPECT_EQ(doc->m_nSelection, 50);
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(2 * 74 + 1, 1));
    EXPECT_EQ(doc->m_nSelection, 52);
}

TEST_F(GridViewTest, ScrollBarStepsInPages)
{
    SetClient(74, 105);  // one image a page
    AddImages(25);
    ASSERT_EQ(view->PageCount(), 25);
    struct { QAbstractSlider::SliderAction action; int page; } steps[] = {
        {QAbstractSlider::SliderPageStepAdd, 2},    // a tenth of the pages
        {QAbstractSlider::SliderSingleStepAdd, 3},  // one page
        {QAbstractSlider::SliderPageStepSub, 1},
        {QAbstractSlider::SliderPageStepSub, 0},    // not below the first
        {QAbstractSlider::SliderSingleStepSub, 0},
        {QAbstractSlider::SliderToMaximum, 24},
        {QAbstractSlider::SliderPageStepAdd, 24},   // not past the last
        {QAbstractSlider::SliderSingleStepAdd, 24},
    };
    for (const auto& s : steps) {
        Bar()->triggerAction(s.action);
        EXPECT_EQ(view->PageIndex(), s.page) << s.action;
        EXPECT_EQ(Bar()->value(), s.page);
    }
    Bar()->setSliderPosition(7);  // dragging the thumb
    EXPECT_EQ(view->PageIndex(), 7);
    EXPECT_EQ(doc->m_nSelection, -1);
}

// Appends from another thread while the window paints, as a scan does.
void AppendConcurrently(CQuarnView& view, CReadResultList& list, CReadResult* result, int n)
{
    std::thread reader([&] {
        for (int i = 0; i < n; ++i) {
            auto rec = std::make_unique<CTimImage>();
            rec->m_layout.depth = i % 2 ? 8 : 16;
            rec->m_source.number = i + 1;
            rec->m_source.result = result;
            view.GetDocument()->Reader().AddImage(list, result, std::move(rec));
        }
    });
    while (list.GetImageCount() < static_cast<size_t>(n)) {
        view.viewport()->repaint();
        QCoreApplication::processEvents();
    }
    reader.join();
}

TEST_F(GridViewTest, ScrollDrawShowsTheNewestPage)
{
    SetClient(740, 525);
    doc->m_set.scrollDraw = 1;
    AppendConcurrently(*view, doc->m_results, NewResult("a"), 400);
    ASSERT_TRUE(WaitFor([&] { return view->PageCount() == 8; }));
    EXPECT_EQ(view->PageIndex(), 7);
    EXPECT_EQ(Bar()->value(), 7);
}

// Batches that come faster than anyone can follow are drawn together; the
// last ones are shown before the read is said to be over, and ones that
// come after a drawing are shown a moment later without another batch.
TEST_F(GridViewTest, QuickBatchesAreShownTogetherAndAllBeforeTheEnd)
{
    SetClient(740, 525);
    doc->m_set.scrollDraw = 1;
    std::vector<std::string> events;
    QObject::connect(view.get(), &CQuarnView::ImagesShown, view.get(), [&] { events.push_back("shown"); });
    QObject::connect(view.get(), &CQuarnView::ReadEnded, view.get(), [&] { events.push_back("ended"); });
    CReadResult* r = NewResult("a");
    auto append = [&](int n) {
        const int from = static_cast<int>(r->m_images.size());
        for (int i = 0; i < n; ++i)
            doc->m_results.AddImage(r, NewRecord(r, from + i + 1));
    };

    for (int batch = 0; batch < 100; ++batch) {
        append(4);
        view->OnUpdate(HINT_IMAGES_ADDED);
    }
    EXPECT_LT(events.size(), 10u) << "a drawing for each batch";
    EXPECT_FALSE(events.empty()) << "the first batch is shown at once";
    view->OnUpdate(HINT_READ_ENDED);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.back(), "ended");
    EXPECT_EQ(events[events.size() - 2], "shown");
    EXPECT_EQ(view->PageCount(), view->Layout().PageCount(400));
    EXPECT_EQ(view->PageIndex(), view->PageCount() - 1);

    events.clear();
    append(200);
    view->OnUpdate(HINT_IMAGES_ADDED);
    append(200);
    view->OnUpdate(HINT_IMAGES_ADDED);
    ASSERT_TRUE(WaitFor([&] { return view->PageCount() == view->Layout().PageCount(800); }));
    EXPECT_EQ(view->PageIndex(), view->PageCount() - 1);
}

TEST_F(GridViewTest, WithoutScrollDrawThePageStays)
{
    SetClient(740, 525);
    doc->m_set.scrollDraw = 0;
    AddImages(60);
    Bar()->setSliderPosition(1);
    AppendConcurrently(*view, doc->m_results, NewResult("b"), 340);
    ASSERT_TRUE(WaitFor([&] { return view->PageCount() == 8; }));
    EXPECT_EQ(view->PageIndex(), 1);
    EXPECT_EQ(Bar()->maximum(), 7);
}

TEST_F(GridViewTest, SelectionColoursFollowFocus)
{
    SetClient(740, 525);
    AddImages(3);
    view->SelectImage(1);
    const QPoint inside(74 + 30, 60);  // in the thumbnail box of cell 1, which has no bitmap
    const QPoint other(30, 60);
    const QPalette pal = view->palette();

    view->clearFocus();
    QImage shot = view->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixel(inside), GetSysColor(SysColor::InactiveCaption, pal).rgb());
    EXPECT_EQ(shot.pixel(other), GetSysColor(SysColor::BtnFace, pal).rgb());

    view->activateWindow();
    view->setFocus();
    if (!WaitFor([&] { return view->hasFocus(); }, 2000))
        GTEST_SKIP() << "the platform gives no focus";
    shot = view->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixel(inside), GetSysColor(SysColor::Highlight, pal).rgb());
}

// The selected cell's dotted frame inverts what lies beneath it, so it shows
// on the button face whether or not the grid has the focus.
TEST_F(GridViewTest, SelectedCellHasAnInvertedDottedFrame)
{
    SetClient(740, 525);
    AddImages(3);
    view->SelectImage(1);
    view->clearFocus();
    const QImage shot = view->viewport()->grab().toImage();
    const CCellRect cell = view->Layout().Cell(1);
    const QRgb face = GetSysColor(SysColor::BtnFace, view->palette()).rgb();
    const QRgb inverted = face ^ 0x00FFFFFF;
    const QRect frame(cell.left + 3, cell.top + 3, cell.right - cell.left - 6, cell.bottom - cell.top - 6);
    int dots = 0;
    auto check = [&](int x, int y) {
        const bool dot = ((x + y) & 1) == 0;
        ASSERT_EQ(shot.pixel(x, y), dot ? inverted : face) << x << "," << y;
        dots += dot;
    };
    for (int x = frame.left(); x <= frame.right(); ++x) {
        check(x, frame.top());
        check(x, frame.bottom());
    }
    for (int y = frame.top(); y <= frame.bottom(); ++y) {
        check(frame.left(), y);
        check(frame.right(), y);
    }
    EXPECT_GT(dots, frame.width());
    // Outside the frame the button face is untouched.
    EXPECT_EQ(shot.pixel(frame.left() - 1, frame.top() + 10), face);
    const CCellRect unselected = view->Layout().Cell(0);
    EXPECT_EQ(shot.pixel(unselected.left + 3, unselected.top + 4), face);
}

// Ctrl+click toggles a mark, Shift+click marks the run from the current
// image, Ctrl+A marks all and Esc clears them when no read runs; the
// current image and the keys that move it stay as they were.
TEST_F(GridViewTest, MarksWithTheMouseAndTheKeys)
{
    SetClient(740, 525);
    AddImages(30);
    QWidget* vp = view->viewport();
    auto centre = [&](int k) {
        const CCellRect c = view->Layout().Cell(k);
        return QPoint((c.left + c.right) / 2, (c.top + c.bottom) / 2);
    };
    auto marked = [&] {
        std::vector<size_t> out;
        for (size_t i = 0; i < 30; ++i)
            if (doc->m_marks.IsMarked(i))
                out.push_back(i);
        return out;
    };
    QTest::mouseClick(vp, Qt::LeftButton, {}, centre(4));
    ASSERT_EQ(doc->m_nSelection, 4);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, centre(2));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, centre(12));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, centre(12));
    EXPECT_EQ(marked(), (std::vector<size_t>{2}));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, centre(7));
    EXPECT_EQ(marked(), (std::vector<size_t>{2, 4, 5, 6, 7}));
    EXPECT_EQ(doc->m_nSelection, 4);
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(doc->m_nSelection, 5);
    EXPECT_EQ(doc->m_marks.Count(), 5u);

    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(doc->m_marks.Count(), 30u);
    doc->Reader().IdleEvent().Reset();  // a read runs: Esc is the frame's, to stop it
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(doc->m_marks.Count(), 30u);
    doc->Reader().IdleEvent().Set();
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(doc->m_marks.Count(), 0u);
    EXPECT_EQ(doc->m_nSelection, 5);

    // Images cleared: their marks go with them.
    doc->m_marks.MarkAll(30);
    doc->Clear();
    EXPECT_EQ(doc->m_marks.Count(), 0u);
}

// A marked cell has a frame of the highlight colour over its button edge,
// apart from the selection's dotted frame, which stays as it was.
TEST_F(GridViewTest, AMarkedCellReadsApartFromTheSelection)
{
    SetClient(740, 525);
    AddImages(3);
    view->SelectImage(1);
    view->clearFocus();
    doc->m_marks.Toggle(1);
    doc->m_marks.Toggle(2);
    const QImage shot = view->viewport()->grab().toImage();
    const QRgb mark = view->palette().color(QPalette::Highlight).rgb();
    for (int k : {0, 1, 2}) {
        SCOPED_TRACE(k);
        const CCellRect c = view->Layout().Cell(k);
        const bool on = k != 0;
        EXPECT_EQ(shot.pixel(c.left + 1, c.top + 30) == mark, on);
        EXPECT_EQ(shot.pixel(c.right - 1, c.top + 30) == mark, on);
        EXPECT_EQ(shot.pixel(c.left + 30, c.bottom - 1) == mark, on);
        EXPECT_EQ(shot.pixel(c.right - 15, c.top + 13) == mark, on);  // the badge
    }
    // The selected and marked cell keeps its dotted frame.
    const CCellRect c = view->Layout().Cell(1);
    const QRgb face = GetSysColor(SysColor::BtnFace, view->palette()).rgb();
    EXPECT_EQ(shot.pixel(c.left + 3, c.top + 40), ((c.left + 3 + c.top + 40) & 1) == 0 ? face ^ 0x00FFFFFF : face);
}

TEST_F(GridViewTest, EmptyGridShowsTheLogoInTheCorner)
{
    SetClient(400, 300);
    const QImage shot = view->viewport()->grab().toImage();
    const QImage logo = GridLogoImage();
    int yellow = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x)
            if (logo.pixel(x, y) == qRgb(255, 255, 0)) {
                ASSERT_EQ(shot.pixel(400 - 145 + x, 300 - 22 + y), qRgb(255, 255, 0));
                ++yellow;
            }
    EXPECT_GT(yellow, 0);
    EXPECT_EQ(shot.pixel(5, 5), view->palette().color(QPalette::Mid).rgb());
}

// A 24-bit packed bitmap whose stored row j (0 is the bottom) has colour(j).
std::unique_ptr<uint8_t[]> RowBitmap(int w, int h, const std::function<QRgb(int)>& colour, uint32_t& size)
{
    const uint32_t rowBytes = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    size = 40 + rowBytes * static_cast<uint32_t>(h);
    auto dib = std::make_unique<uint8_t[]>(size);
    std::fill(dib.get(), dib.get() + size, uint8_t{0});
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(dib.get() + at, &v, 4); };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(w));
    put32(8, static_cast<uint32_t>(h));
    dib[12] = 1;
    dib[14] = 24;
    for (int j = 0; j < h; ++j)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = dib.get() + 40 + rowBytes * static_cast<uint32_t>(j) + 3 * static_cast<uint32_t>(x);
            px[0] = static_cast<uint8_t>(qBlue(colour(j)));
            px[1] = static_cast<uint8_t>(qGreen(colour(j)));
            px[2] = static_cast<uint8_t>(qRed(colour(j)));
        }
    return dib;
}

TEST_F(GridViewTest, CellGeometryFollowsTheThumbnailSize)
{
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    struct { int picSize, s, barX; } sizes[] = {{0, 64, 5}, {1, 80, 13}, {2, 96, 21}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.s);
        doc->SetPicSize(c.picSize);
        doc->Clear();
        SetClient(3 * (c.s + 10), c.s + 41);
        CReadResult* r = NewResult("a");
        // A 24-bit image placed at (3, 7) in its box.
        auto plain = NewRecord(r, 1);
        plain->m_layout.depth = 24;
        plain->m_pBitmap = RowBitmap(20, 10, [&](int) { return red; }, plain->m_nBitmapSize);
        plain->m_thumb.left = 3;
        plain->m_thumb.top = 7;
        plain->m_thumb.width = 20;
        plain->m_thumb.height = 10;
        doc->Reader().AddImage(doc->m_results, r, std::move(plain));
        // One pixel wide and taller than the box: kept whole, drawn from its
        // bottom rows (stored row 0 red, the others blue).
        auto tall = NewRecord(r, 2);
        tall->m_layout.depth = 16;
        tall->m_pBitmap = RowBitmap(1, c.s + 30, [&](int j) { return j == 0 ? red : blue; }, tall->m_nBitmapSize);
        tall->m_thumb.left = c.s / 2;
        tall->m_thumb.width = 1;
        tall->m_thumb.height = c.s;
        doc->Reader().AddImage(doc->m_results, r, std::move(tall));
        ASSERT_TRUE(WaitFor([&] { return doc->m_results.GetImageCount() == 2; }));
        QCoreApplication::processEvents();

        const QImage shot = view->viewport()->grab().toImage();
        const QPalette pal = view->palette();
        const QRgb ground = pal.color(QPalette::Mid).rgb();
        EXPECT_EQ(shot.pixel(0, 0), ground);          // the gap left of and above the frame
        EXPECT_NE(shot.pixel(1, 1), ground);          // the button frame starts at (1, 1)
        EXPECT_EQ(shot.pixel(c.s + 10, 0), ground);   // the next cell's gap
        EXPECT_EQ(shot.pixel(c.barX - 1, 4), GetSysColor(SysColor::BtnShadow, pal).rgb());
        EXPECT_EQ(shot.pixel(c.barX + 64, 10), GetSysColor(SysColor::BtnHighlight, pal).rgb());
        EXPECT_EQ(shot.pixel(c.barX, 5), qRgb(0, 0, 0));       // the bar's black ground
        EXPECT_EQ(shot.pixel(c.barX + 1, 7), qRgb(0, 255, 0));  // its first tick, 24-bit green
        EXPECT_EQ(shot.pixel(c.barX + 47, 7), qRgb(0, 255, 0)); // and its 24th
        // The thumbnail, 1:1 at its placement in the box at (5, 12).
        EXPECT_EQ(shot.pixel(5 + 3, 12 + 7), red);
        EXPECT_EQ(shot.pixel(5 + 3 + 19, 12 + 7 + 9), red);
        EXPECT_NE(shot.pixel(5 + 3 + 20, 12 + 7), red);
        EXPECT_NE(shot.pixel(5 + 2, 12 + 7), red);
        const int x = c.s + 10 + 5 + c.s / 2;
        EXPECT_EQ(shot.pixel(x, 12 + c.s - 1), red);  // stored row 0 at the bottom of the box
        EXPECT_EQ(shot.pixel(x, 12), blue);
    }
}


}  // namespace
