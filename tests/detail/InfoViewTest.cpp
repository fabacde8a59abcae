// The information view: the strip's texts, reading the selected image again,
// sources that changed since the scan, the strip's collapse, the context menu.
#include <climits>
#include <filesystem>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include "DetailFixture.h"
#include "views/TimImageWnd.h"
#include "views/TimInfoView.h"

namespace quarn::test {
namespace {

// Checks the information view from two sides. The strip's texts come from the static ValueTexts,
// which needs only an image, a zoom and a palette number, so they are tested without a window. The
// other tests show a view on the fixture's document, add files with AddImage, select one, and then
// compare the document's current image with the pane's bitmap and scroll bars. Commands reach the
// document through OnCommand or a menu action, and the view has to follow the document's state.
struct StripCase {
    int depth;
    uint16_t width, height, clutRows;
    int palette;
    double zoom;
    int64_t offset;
    const char* position;
    const char* size;
    const char* colours;
    const char* palettes;
};

TEST(InfoStrip, ValueTextsFollowTheImageAndTheDocumentState)
{
    // The palette number counts from 0 but is shown from 1, and only when there is more than one
    // row: 16 rows with palette 2 give "16 ( 3 )", one row gives just "1". The percentage is the
    // zoom times 100, so 0.25 gives 25%. The offset 3,000,000,000 does not fit a signed 32-bit
    // integer and so checks that the position stays 64-bit.
    const StripCase cases[] = {
        {4, 16, 16, 1, 0, 0.25, 0, "0 byte", "16×16 ( 25% )", "4-bit color ( 16色 )", "1"},
        {8, 320, 240, 16, 2, 0.75, 2048, "2,048 byte", "320×240 ( 75% )", "8-bit color ( 256色 )", "16 ( 3 )"},
        {8, 64, 64, 2, 1, 1.5, 1234567, "1,234,567 byte", "64×64 ( 150% )", "8-bit color ( 256色 )", "2 ( 2 )"},
        {16, 33, 17, 0, 0, 4.0, 999, "999 byte", "33×17 ( 400% )", "16-bit color ( 65,536色 )", "0"},
        {24, 640, 480, 0, 0, 1.0, 3000000000LL, "3,000,000,000 byte", "640×480 ( 100% )",
         "24-bit color ( 16,777,216色 )", "0"},
    };
    CReadResult source;
    source.m_strPath = "folder/GAME.DAT";
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.size);
        CTimImage image;
        // No pixels are loaded: the texts depend on the layout and the source alone. The width
        // here is in pixels, unlike TimShape's w.
        image.m_layout.depth = static_cast<uint8_t>(c.depth);
        image.m_layout.width = c.width;
        image.m_layout.height = c.height;
        image.m_layout.clutRows = c.clutRows;
        image.m_source.offset = c.offset;
        image.m_source.result = &source;
        const auto v = CTimInfoView::ValueTexts(image, c.zoom, c.palette);
        EXPECT_EQ(v[0], "folder/GAME.DAT");
        EXPECT_EQ(v[1], c.position);
        EXPECT_EQ(v[2], c.size);
        EXPECT_EQ(v[3], c.colours);
        EXPECT_EQ(v[4], c.palettes);
    }
    // Without a read result (nothing loaded) there are labels only.
    CTimImage empty;
    for (const std::string& v : CTimInfoView::ValueTexts(empty, 1.0, 0))
        EXPECT_TRUE(v.empty());
    // Labels and values share their indices: 0 is the file name in both, 4 the palette count.
    const auto labels = CTimInfoView::LabelTexts();
    EXPECT_EQ(labels[0], "ファイル名：");
    EXPECT_EQ(labels[4], "パレット数：");
}

class InfoViewTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        view = std::make_unique<CTimInfoView>(&doc);
        view->resize(400, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // The view was given the address of doc, so it goes first, in the reverse order of SetUp.
    void TearDown() override
    {
        view.reset();
        DetailTest::TearDown();
    }
    // Checks the document, the pane and the strip's texts together, so that none of them keeps a
    // trace of the last image. It also requires that no message has been raised so far in the
    // test.
    void ExpectEmpty()
    {
        EXPECT_EQ(doc.m_currentImage.m_source.result, nullptr);
        EXPECT_FALSE(doc.HasCurrentBitmap());
        EXPECT_FALSE(view->ImageWnd()->HasDisplayImage());
        EXPECT_FALSE(view->ImageWnd()->horizontalScrollBar()->isEnabled());
        EXPECT_FALSE(view->ImageWnd()->verticalScrollBar()->isEnabled());
        for (const std::string& v : CTimInfoView::ValueTexts(doc.m_currentImage, doc.m_dZoom, doc.m_nPalette))
            EXPECT_TRUE(v.empty());
        EXPECT_TRUE(ui.messages.empty());
    }

    std::unique_ptr<CTimInfoView> view;
};

TEST_F(InfoViewTest, SelectingReadsTheImageAgainFromItsFileAndClearingEmptiesThePane)
{
    TimShape shape;
    shape.depth = 8;
    shape.clutColors = 256;
    shape.clutRows = 2;
    shape.w = 300;  // 600 pixels: wider than the pane
    shape.h = 20;
    // A file added first puts the image under test into the second read result, so a mix-up of
    // results would show at GetResult(1).
    AddImage("first.bin", BuildTim(TimShape{}), 0, 1);
    const int index = AddImage("GAME.DAT", BuildTim(shape), 2048, 7);

    Select(index);
    const CTimImage& current = doc.m_currentImage;
    ASSERT_TRUE(doc.HasCurrentBitmap());
    EXPECT_EQ(current.m_source.offset, 2048);
    EXPECT_EQ(current.m_source.number, 7);
    EXPECT_EQ(current.m_source.result, doc.m_results.GetResult(1));
    EXPECT_NE(current.m_pPixel, nullptr);  // read in full, not the thumbnail record
    EXPECT_EQ(view->ImageWnd()->DisplayImage().size(), QSize(600, 20));
    EXPECT_TRUE(view->ImageWnd()->horizontalScrollBar()->isEnabled());
    EXPECT_FALSE(view->ImageWnd()->verticalScrollBar()->isEnabled());
    const auto v = CTimInfoView::ValueTexts(current, doc.m_dZoom, doc.m_nPalette);
    EXPECT_EQ(v[1], "2,048 byte");
    EXPECT_EQ(v[4], "2 ( 1 )");

    // No selection: labels only.
    Select(-1);
    ExpectEmpty();

    // The image is selected again first; otherwise the view would already be empty and the check
    // after Clear would prove nothing.
    Select(index);
    ASSERT_TRUE(doc.HasCurrentBitmap());
    doc.Clear();
    ExpectEmpty();
}

TEST_F(InfoViewTest, ASourceChangedSinceTheScanLeavesLabelsOnlyWithoutAMessage)
{
    // Another whole image at the same place, differing from the scanned one
    // (4-bit, 16 x 16, one CLUT row) in one value only.
    auto replacedBy = [this](TimShape other) {
        // The returned function holds its own copy of other, because the parameter is gone by the
        // time the case runs. The 100 zero bytes put the new image at the offset where the old one
        // was scanned.
        return [this, other](const std::string& path, CTimImage&) {
            std::vector<uint8_t> bytes(100, 0);
            const auto tim = BuildTim(other);
            bytes.insert(bytes.end(), tim.begin(), tim.end());
            dir.Write(std::filesystem::path(path).filename().string(), bytes);
        };
    };
    // The cases change the file or the record after the scan. With 60 bytes left, the shortened
    // image ends before its pixels, which start at byte 64 (8 header, 44 CLUT block, 12 block
    // header). The depth case also sets w to 8, because 8 units of 8-bit pixels keep the width at
    // 16, so that width alone cannot give the change away.
    const struct {
        const char* what;
        std::function<void(const std::string& path, CTimImage& record)> change;
    } cases[] = {
        {"deleted", [](const std::string& path, CTimImage&) { std::filesystem::remove(path); }},
        {"moved", [](const std::string& path, CTimImage&) { std::filesystem::rename(path, path + ".moved"); }},
        {"shortened", [](const std::string& path, CTimImage&) { std::filesystem::resize_file(path, 100 + 60); }},
        {"overwritten", [](const std::string& path, CTimImage&) {
             // Cutting to 0 drops the old bytes and growing again fills with zeros: the file is
             // long enough for the read but holds no image.
             std::filesystem::resize_file(path, 0);
             std::filesystem::resize_file(path, 4096);
         }},
        {"another width in its place", replacedBy({.w = 8})},
        {"another height in its place", replacedBy({.h = 8})},
        {"another depth in its place", replacedBy({.depth = 8, .w = 8})},
        {"other CLUT rows in its place", replacedBy({.clutRows = 2})},
        // A read error inside the read itself, not a short read: the system
        // refuses a read whose end lies past the largest file offset.
        {"read error", [](const std::string&, CTimImage& record) { record.m_source.offset = INT64_MAX - 3; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doc.ClearContents();
        const int index = AddImage("data.bin", BuildTim(TimShape{}), 100);
        const int good = AddImage("good.bin", BuildTim(TimShape{}), 0);
        CTimImage* record = doc.m_results.GetImage(static_cast<size_t>(index));
        c.change(record->m_source.result->m_strPath, *record);
        // A good image is shown first so that the pane has something to lose; without it, a
        // selection that did nothing would pass as empty.
        Select(good);
        ASSERT_TRUE(doc.HasCurrentBitmap());
        Select(index);
        ExpectEmpty();
    }
}

// Each value starts right after the widest label, in columns one pitch
// (widest label + 200) apart; the file name runs to 2 pixels before the edge.
// The pixels that a shown image adds to the strip are the values' ink.
TEST_F(InfoViewTest, ValuesStartAfterTheWidestLabelInTheirColumn)
{
    TimShape shape;
    shape.clutRows = 3;
    // Long enough to push the file name against the right edge of the 400-pixel view, where it has
    // to be cut.
    const std::string name(80, 'n');
    Select(AddImage(name + ".bin", BuildTim(shape), 123456));
    ASSERT_TRUE(doc.HasCurrentBitmap());
    const QRect strip(0, 0, view->width(), view->StripHeight());
    const QImage shown = view->grab(strip).toImage();
    // Clearing removes the values but leaves the labels, so the pixels that differ between the two
    // grabs belong to the values.
    doc.Clear();
    const QImage bare = view->grab(strip).toImage();
    ASSERT_EQ(shown.size(), bare.size());

    const int label = view->LabelWidth();
    const int pitch = label + 200;
    const struct { int row, column, right; } cells[] = {
        {0, 0, view->width() - 2}, {1, 0, 8 + pitch}, {1, 1, 8 + 2 * pitch}, {2, 0, 8 + pitch}, {2, 1, 8 + 2 * pitch},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        const int left = 8 + label + c.column * pitch;
        int first = INT_MAX, last = -1;
        for (int y = 2 + 15 * c.row; y < 15 + 15 * c.row; ++y)
            for (int x = c.column * pitch; x < shown.width(); ++x)
                if (shown.pixel(x, y) != bare.pixel(x, y)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_GE(last, 0) << "no value drawn";
        EXPECT_GE(first, left);
        // A glyph's ink may begin a little to the right of its origin, hence the slack of 3
        // pixels.
        EXPECT_LE(first, left + 3);
        // The scan runs on to the strip's right edge, so in rows 1 and 2 the last changed pixel
        // found for column 0 belongs to the value in column 1. The right limit can therefore be
        // checked only for row 0, which has a single value, and for column 1.
        if (c.row == 0 || c.column == 1) {
            EXPECT_LT(last, c.right);
        }
    }
}

TEST_F(InfoViewTest, DoubleClickingTheStripCollapsesAndExpandsIt)
{
    const auto paneFillsTheRest = [this] {
        EXPECT_EQ(view->ImageWnd()->geometry(),
                  QRect(0, view->StripHeight(), view->width(), view->height() - view->StripHeight()));
    };
    EXPECT_EQ(view->StripHeight(), 51);
    paneFillsTheRest();
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(view->StripHeight(), 3);
    paneFillsTheRest();
    // The image pane below is not the strip.
    QTest::mouseDClick(view->ImageWnd()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(view->StripHeight(), 3);
    // Collapsed, the strip is 3 pixels high, so the click must land at y = 1; y = 20 would now be
    // over the pane.
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(20, 1));
    EXPECT_EQ(view->StripHeight(), 51);
    view->resize(500, 200);
    paneFillsTheRest();
}

TEST_F(InfoViewTest, ContextMenuOpensFromTheKeyboardBesideTheCornerAndRoutesItsCommands)
{
    TimShape shape;
    shape.clutRows = 3;
    Select(AddImage("pal.tim", BuildTim(shape)));
    ASSERT_TRUE(doc.HasCurrentBitmap());

    std::vector<QMenu*> shown;
    QObject::connect(view.get(), &CTimInfoView::ContextMenuShown, view.get(), [&shown](QMenu* m) { shown.push_back(m); });
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Menu, {}}, {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& [key, modifiers] : keys) {
        // keyClick returns while the menu is still open, so the view must open it without
        // blocking. That lets the test read its position and close it before the next key.
        QTest::keyClick(view.get(), key, modifiers);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->pos(), view->mapToGlobal(QPoint(5, 5)));
        shown[0]->close();
        shown.clear();
    }

    // This menu belongs to the caller, which deletes it at the end of the test.
    QMenu* menu = view->CreateContextMenu();
    QStringList texts;
    QAction* next = nullptr;
    for (QAction* a : menu->actions()) {
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (a->data().toUInt() == cmd::NextPalette)
            next = a;
        if (a->data().toUInt() == cmd::PrevPalette) {
            EXPECT_FALSE(a->isEnabled());  // palette 0 has no previous one
        }
        if (a->data().toUInt() == cmd::Mask) {
            EXPECT_TRUE(a->isChecked());
        }
    }
    EXPECT_EQ(texts, (QStringList{"コピー(&C)", "-", "前のパレット(&P)", "次のパレット(&N)", "透過処理を行う(&M)",
                                  "パレットを選ぶ...", "拡大・縮小(&R)", "背景色を変更する(&B)", "-", "保存(&S)"}));
    ASSERT_NE(next, nullptr);
    next->trigger();
    EXPECT_EQ(doc.m_nPalette, 1);

    // The zoom submenu is one exclusive choice, marked at the current step.
    QMenu* zoom = menu->actions()[6]->menu();
    // Index 6 counts the separators too, as in the list of texts above; a new entry before it
    // moves this index.
    ASSERT_NE(zoom, nullptr);
    ASSERT_EQ(zoom->actions().size(), 7);
    QActionGroup* steps = zoom->actions()[0]->actionGroup();
    ASSERT_NE(steps, nullptr);
    EXPECT_TRUE(steps->isExclusive());
    for (QAction* a : zoom->actions())
        EXPECT_EQ(a->actionGroup(), steps);
    ASSERT_NE(steps->checkedAction(), nullptr);
    // Works only while the zoom commands have consecutive numbers from Zoom25 in the order of
    // ZoomIndex().
    EXPECT_EQ(steps->checkedAction()->data().toUInt(), cmd::Zoom25 + unsigned(doc.ZoomIndex()));
    delete menu;
}

TEST_F(InfoViewTest, PaletteCommandsWalkTheRowsAndZoomResetsTheScrollPositions)
{
    // 8-bit, 4 rows; colour 0 of row r is red 8 * (r + 1). Every pixel uses colour 0.
    TimShape shape;
    shape.depth = 8;
    shape.clutColors = 16;
    shape.clutRows = 4;
    shape.w = 300;
    shape.h = 300;
    // Four rows of 16 colours lie one after the other, so row r starts at entry 16 * r. The filler
    // 0x7FFF is white and would show at once if a wrong column were used.
    std::vector<uint16_t> clut(16 * 4, 0x7FFF);
    for (int r = 0; r < 4; ++r)
        clut[16 * r] = static_cast<uint16_t>(r + 1);
    Select(AddImage("pal.tim", MakeTim(shape, clut, std::vector<uint8_t>(600 * 300, 0))));
    ASSERT_TRUE(doc.HasCurrentBitmap());

    CTimImageWnd* pane = view->ImageWnd();
    pane->horizontalScrollBar()->setValue(30);
    const auto shownRed = [pane] { return qRed(pane->DisplayImage().pixel(0, 0)); };
    for (int r = 1; r < 4; ++r) {
        EXPECT_TRUE(doc.OnCommand(cmd::NextPalette));
        EXPECT_EQ(shownRed(), 8 * (r + 1));
        EXPECT_EQ(CTimInfoView::ValueTexts(doc.m_currentImage, doc.m_dZoom, doc.m_nPalette)[4],
                  "4 ( " + std::to_string(r + 1) + " )");
    }
    // A palette change keeps the scroll position.
    EXPECT_EQ(pane->horizontalScrollBar()->value(), 30);
    // The loop ended on row 3, so one step back shows row 2, whose red is 8 * 3 = 24.
    EXPECT_TRUE(doc.OnCommand(cmd::PrevPalette));
    EXPECT_EQ(shownRed(), 8 * 3);

    EXPECT_TRUE(doc.OnCommand(cmd::Zoom400));
    EXPECT_EQ(pane->Zoom(), 4.0);
    EXPECT_EQ(pane->horizontalScrollBar()->value(), 0);
    // 300 rows at 400 % make 1200 pixels, and the range is what the viewport cannot show of them.
    EXPECT_EQ(pane->verticalScrollBar()->maximum(), 1200 - pane->viewport()->height());
    EXPECT_EQ(CTimInfoView::ValueTexts(doc.m_currentImage, doc.m_dZoom, doc.m_nPalette)[2], "600×300 ( 400% )");
}

}  // namespace
}  // namespace quarn::test
