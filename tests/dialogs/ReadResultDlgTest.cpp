// The reading results list and the image count.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

#include <atomic>
#include <thread>

#include "dialogs/CountDlg.h"
#include "dialogs/ReadResultDlg.h"
#include "image/ReadResult.h"
#include "res/Strings.h"
#include "res/Texts.h"
#include "ui/DialogBuilder.h"
#include "ui/SysColors.h"

using namespace quarn;

namespace {

// Checks the reading results table, its dialog and the image count dialog over hand-made results,
// with no file read. AddResult fills a CReadResultList, which CReadResultModel copies into rows;
// Cell and StateIcon then look at a row as the user sees it. The count dialog gets its numbers
// either directly or from the list's CountByDepth. The layout tests render the dialogs or send
// them events, and one test appends from a second thread while models are being built.
void AddResult(CReadResultList& list, const std::string& path, int32_t code, size_t images, int depth = 4)
{
    auto r = std::make_unique<CReadResult>();
    r->m_strPath = path;
    // The part after the last slash, "/d/disc.img" giving "disc.img". Without a slash rfind gives
    // npos, and adding 1 wraps it to 0, which keeps the whole path.
    r->m_strDisplayName = path.substr(path.rfind('/') + 1);
    r->m_nErrorCode = code;
    // Ownership moves to the list in the next statement; the raw pointer stays usable as the key
    // that tells AddImage which result an image belongs to.
    CReadResult* raw = r.get();
    list.AddResult(std::move(r));
    for (size_t i = 0; i < images; ++i) {
        auto image = std::make_unique<CTimImage>();
        image->m_layout.depth = static_cast<uint8_t>(depth);
        list.AddImage(raw, std::move(image));
    }
}

QString Cell(const CReadResultModel& m, int row, int column)
{
    return m.data(m.index(row, column), Qt::DisplayRole).toString();
}

// 0 for the blue "i", 1 for the red cross: the colour at the icon's middle row.
int StateIcon(const CReadResultModel& m, int row)
{
    // The row is fixed at 8, so the pixmap is asked for at 16 by 16, whatever size the view would
    // draw it.
    const QImage icon = m.data(m.index(row, 0), Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    for (int x = 0; x < 16; ++x) {
        const QColor c = icon.pixelColor(x, 8);
        // Only fully opaque pixels count, which leaves out smoothed edges. White passes neither
        // test, as its red and blue are both high.
        if (c.alpha() == 255 && c.blue() > 200 && c.red() < 80)
            return 0;
        if (c.alpha() == 255 && c.red() > 200 && c.blue() < 80)
            return 1;
    }
    // Neither colour was met; -1 equals no expected value, so a missing icon fails the comparison.
    return -1;
}

TEST(ReadResultDlg, OneRowPerFileInReadingOrderWithItsOutcome)
{
    CReadResultList list;
    AddResult(list, "/d/missing.bin", 2, 0);
    AddResult(list, "/d/plain.txt", 0, 0);
    AddResult(list, "/d/disc.img", 0, 1234);
    AddResult(list, "/d/damaged.col", 99, 3);  // a code only a hand-made collection holds
    AddResult(list, "/d/cut.bin", 10, 5);      // an input error part way
    CReadResultDlg dlg(list);
    const CReadResultModel& m = *dlg.Model();
    ASSERT_EQ(m.rowCount(), 5);
    struct Row {
        const char* name;
        const char* count;
        const char* path;
        std::string text;
        int icon;
    };
    // The icon follows the error code and not the count: plain.txt has no images and still gets
    // the blue one, cut.bin has five and gets the red one. Code 99 falls back to the general error
    // text, and counts are grouped by thousands.
    const Row rows[] = {
        {"missing.bin", "0", "/d/missing.bin", "ファイルが見つかりません", 1},
        {"plain.txt", "0", "/d/plain.txt", "正常に読み込みました", 0},
        {"disc.img", "1,234", "/d/disc.img", "正常に読み込みました", 0},
        {"damaged.col", "3", "/d/damaged.col", LoadStringText(str::ReadErrorGeneric), 1},
        {"cut.bin", "5", "/d/cut.bin", LoadStringText(str::ReadErrorHardIo), 1},
    };
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(Cell(m, r, 0).toStdString(), rows[r].name);
        EXPECT_EQ(Cell(m, r, 1).toStdString(), rows[r].count) << r;
        EXPECT_EQ(Cell(m, r, 2).toStdString(), rows[r].path) << r;
        EXPECT_EQ(Cell(m, r, 3).toStdString(), rows[r].text) << r;
        EXPECT_EQ(StateIcon(m, r), rows[r].icon) << r;
    }
}

TEST(ReadResultDlg, ColumnsAreFixedUnsortableAndCloseHasTheFocus)
{
    CReadResultList list;
    // Added in the order "/b", "/a", so that sorting by path would show as a swapped first row.
    AddResult(list, "/b", 0, 1);
    AddResult(list, "/a", 0, 2);
    CReadResultDlg dlg(list);
    dlg.show();
    // Controls carry their id as object name; "2" is the Close button.
    EXPECT_EQ(dlg.focusWidget(), dlg.findChild<QWidget*>("2"));
    QHeaderView* header = dlg.List()->header();
    const int widths[] = {120, 50, 120, 145};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(header->sectionSize(c), widths[c]) << c;
        EXPECT_EQ(dlg.Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(),
                  res::kResultColumns[c]);
        const auto align = Qt::Alignment(dlg.Model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
        const auto cell = Qt::Alignment(dlg.Model()->data(dlg.Model()->index(0, c), Qt::TextAlignmentRole).toInt());
        // Only column 1, the image count, is right-aligned, and its heading agrees with its cells.
        EXPECT_EQ(bool(align & Qt::AlignRight), c == 1) << c;
        EXPECT_EQ(bool(cell & Qt::AlignRight), c == 1) << c;
    }
    // The click goes to the header's viewport, the widget that receives the mouse, 10 pixels into
    // the first heading and so away from the border used for resizing.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(0) + 10, 5));
    EXPECT_EQ(Cell(*dlg.Model(), 0, 2), "/b") << "a click on a heading does not sort";
}

// The model copies the list under its lock while the reader goes on appending.
TEST(ReadResultDlg, SnapshotWhileTheReaderAppends)
{
    CReadResultList list;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        for (int i = 0; !stop; ++i)
            AddResult(list, "/f" + std::to_string(i), 0, 2);
    });
    for (int i = 0; i < 50; ++i) {
        CReadResultModel model(list);
        // A snapshot may fall between adding a result and adding its images, so 0, 1 and 2 are all
        // valid; a larger count would mean a broken copy.
        for (const auto& row : model.Rows())
            ASSERT_LE(row.images, 2u);
    }
    // The thread loops until it sees this flag, so it has to be set before the join.
    stop = true;
    reader.join();
}

TEST(ImageCountDlg, CountsByDepthWithTheCounterWord)
{
    struct Case {
        // One count per depth in the order 4, 8, 16 and 24 bits. The fifth text is their sum, for
        // instance 1 + 20 + 300 + 4000 = 4,321.
        size_t counts[4];
        const char* texts[5];
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {"0 枚", "0 枚", "0 枚", "0 枚", "0 枚"}},
        {{1500, 0, 0, 2}, {"1,500 枚", "0 枚", "0 枚", "2 枚", "1,502 枚"}},
        {{1, 20, 300, 4000}, {"1 枚", "20 枚", "300 枚", "4,000 枚", "4,321 枚"}},
    };
    for (const Case& c : cases) {
        CImageCountDlg dlg;
        dlg.SetCounts(c.counts);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(dlg.Text(i).toStdString(), c.texts[i]) << i;
    }
    // From the lists, by depth over 8.
    CReadResultList list;
    AddResult(list, "/a", 0, 3, 4);
    AddResult(list, "/b", 0, 2, 24);
    // A result with an error code still counts its images. Depth 16 goes to index 16 / 8 = 2, 24
    // to 3, and 4 to 0 by integer division; the total is 3 + 2 + 1 = 6.
    AddResult(list, "/c", 5, 1, 16);
    size_t counts[4] = {};
    list.CountByDepth(counts);
    CImageCountDlg dlg;
    dlg.SetCounts(counts);
    EXPECT_EQ(dlg.Text(0), "3 枚");
    EXPECT_EQ(dlg.Text(2), "1 枚");
    EXPECT_EQ(dlg.Text(3), "2 枚");
    EXPECT_EQ(dlg.Text(4), "6 枚");
}

// The etched line's place comes from the template's own units: the 24-bit
// count at (104, 61, 45, 8), the total at (104, 79, 45, 8) and "合計：" at
// (55, 79, 44, 8); y lies halfway between the count's bottom and the total's
// top, the line runs from 5 pixels left of "合計：" to 5 past the count, its
// end point not drawn.
TEST(ImageCountDlg, SeparatorRunsBetweenTheLastRowAndTheTotal)
{
    CImageCountDlg dlg;
    dlg.show();
    // Converts template units to pixels at the dialog's own font, so the expected place moves with
    // the font just as the controls do.
    const CDialogUnits du(dlg.font());
    const int countBottom = du.Y(61 + 8);
    const int totalTop = du.Y(79);
    // The halving is done in pixels after both edges are converted; converting the middle unit,
    // 74, could round to another row.
    const int y = countBottom + (totalTop - countBottom) / 2;
    const int left = du.X(55) - 5;
    const int end = du.X(104 + 45) + 5;
    ASSERT_LT(left, end);
    const QImage shot = dlg.grab().toImage();
    const QColor shadow = GetSysColor(SysColor::BtnShadow, dlg.palette());
    const QColor light = GetSysColor(SysColor::BtnHighlight, dlg.palette());
    // The first, the middle and the last drawn column; end itself is checked below as not drawn.
    for (int x : {left, (left + end) / 2, end - 1}) {
        EXPECT_EQ(shot.pixel(x, y), shadow.rgb()) << x;
        EXPECT_EQ(shot.pixel(x, y + 1), light.rgb()) << x;
    }
    EXPECT_NE(shot.pixel(end, y), shadow.rgb()) << "the end point is not drawn";
    EXPECT_NE(shot.pixel(left - 1, y), shadow.rgb());
    EXPECT_NE(shot.pixel((left + end) / 2, y - 1), shadow.rgb());
    // With the row above the shadow checked too, this limits the line to two rows, shadow over
    // highlight.
    EXPECT_NE(shot.pixel((left + end) / 2, y + 2), light.rgb());
}

// The list grows with the dialog and Close keeps its corner; the template's
// size is the smallest. A path the column cuts short shows whole in a tool tip.
TEST(ReadResultDlg, ResizesAndShowsCutTextInATip)
{
    CReadResultList list;
    // 210 characters, far more than a column 120 pixels wide can show.
    const std::string longPath = "/" + std::string(200, 'p') + "/file.bin";
    AddResult(list, longPath, 0, 1);
    AddResult(list, "/s", 0, 1);
    CReadResultDlg dlg(list);
    dlg.show();
    // The sizes and places noted next are the base for all later checks, so the window has to be
    // on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QSize start = dlg.size();
    QWidget* close = dlg.findChild<QWidget*>("2");
    const QRect listAt = dlg.List()->geometry();
    const QPoint closeAt = close->pos();
    EXPECT_EQ(dlg.minimumSize(), start);
    dlg.resize(start + QSize(200, 100));
    // The window system may carry out a resize later, so the size is waited for before the layout
    // is checked.
    QTRY_COMPARE(dlg.size(), start + QSize(200, 100));
    // The list takes the whole gain with its top left corner fixed, and the button moves by the
    // same amount, which keeps its distance from the bottom right corner.
    EXPECT_EQ(dlg.List()->geometry(), QRect(listAt.topLeft(), listAt.size() + QSize(200, 100)));
    EXPECT_EQ(close->pos(), closeAt + QPoint(200, 100));

    QTreeView* view = dlg.List();
    auto tipAt = [&](int row, int column) {
        // Clears an earlier tip, whose text would otherwise be taken for this cell's.
        QToolTip::hideText();
        const QRect cell = view->visualRect(dlg.Model()->index(row, column));
        QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
        // Sending the event directly saves the hover delay. It goes to the viewport because
        // visualRect gives viewport coordinates.
        QApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Asked before the long path, while no tip has been shown yet, so nothing left over can make
    // it fail.
    EXPECT_EQ(tipAt(1, 2), QString()) << "a path that fits has no tip";
    EXPECT_EQ(tipAt(0, 2).toStdString(), longPath);
}

}  // namespace
