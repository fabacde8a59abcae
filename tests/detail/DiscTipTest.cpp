// Tool tips that tell where in a disc image's own files an image lies: on a
// grid cell and on the information strip's file name line.
#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>

#include "DetailFixture.h"
#include "common/IsoBuilder.h"
#include "common/QtWait.h"
#include "res/Strings.h"
#include "views/QuarnView.h"
#include "views/TimInfoView.h"

namespace quarn::test {
namespace {

class DiscTipTest : public DetailTest {
protected:
    // A raw disc image whose `name` holds an image at 0x10, and a second
    // image in the system area, outside every file.
    void SetUp() override
    {
        DetailTest::SetUp();
        doc.m_set.dumpFolder.clear();
        MakeDisc("/DATA/CHECK01.TIM");
    }
    void MakeDisc(const std::string& name)
    {
        IsoBuilder b;
        std::vector<uint8_t> check(0x10, 0xEE);
        const auto tim = BuildTim(TimShape{});
        check.insert(check.end(), tim.begin(), tim.end());
        b.AddFile(name, check);
        std::vector<uint8_t> iso = b.Build();
        std::copy(tim.begin(), tim.end(), iso.begin() + 4 * kIsoSector);
        disc = dir.Write(std::to_string(++discs) + ".bin", RawFromIso(iso, RawMode::Mode2Form1));
        inFile = static_cast<int64_t>(RawOffset(uint64_t(b.FileSector(name)) * kIsoSector + 0x10,
                                                RawMode::Mode2Form1));
        outside = static_cast<int64_t>(RawOffset(4 * kIsoSector, RawMode::Mode2Form1));
    }

    void AddRecord(int64_t offset, int number)
    {
        if (doc.m_results.GetResultCount() == 0) {
            auto result = std::make_unique<CReadResult>();
            result->m_strPath = disc;
            result->m_strDisplayName = DisplayNameOf(disc);
            doc.m_results.AddResult(std::move(result));
        }
        CReadResult* result = doc.m_results.GetResult(0);
        const TimShape shape;
        auto record = std::make_unique<CTimImage>();
        record->m_layout.depth = 4;
        record->m_layout.clutColors = shape.clutColors;
        record->m_layout.clutRows = shape.clutRows;
        record->m_layout.width = static_cast<uint16_t>(shape.w * 4);
        record->m_layout.height = shape.h;
        record->m_source.offset = offset;
        record->m_source.number = number;
        record->m_source.result = result;
        doc.m_results.AddImage(result, std::move(record));
    }

    // What a tool tip request at `pos` of `target` shows ("" for none: the
    // request is passed on, as Qt expects of a widget without a tip there).
    static QString TipAt(QWidget* target, QPoint pos)
    {
        QHelpEvent help(QEvent::ToolTip, pos, target->mapToGlobal(pos));
        QApplication::sendEvent(target, &help);
        return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    std::string disc;
    int64_t inFile = 0, outside = 0;
    int discs = 0;
};

TEST_F(DiscTipTest, GridCellShowsNameNumberOffsetAndTheDiscPlace)
{
    AddRecord(inFile, 1);
    AddRecord(outside, 2);
    CQuarnView view(&doc);
    view.resize(740, 525);
    view.show();
    ASSERT_TRUE(WaitFor([&] { return view.viewport()->width() > 0; }));
    ASSERT_TRUE(WaitFor([&] { return view.Layout().clientWidth > 0; }));
    const CGridLayout& layout = view.Layout();
    auto centre = [&](int k) {
        const CCellRect cell = layout.Cell(k);
        return QPoint(cell.left + 10, cell.top + 10);
    };
    const std::string name = DisplayNameOf(disc);
    EXPECT_EQ(TipAt(view.viewport(), centre(0)).toStdString(),
              "ファイル名：" + name + "\n画像番号：1\n画像位置：" + FormatNumber(inFile) + " byte\n/DATA/CHECK01.TIM + 16");
    // Every cell has a tip; one outside the disc's files has no place line.
    EXPECT_EQ(TipAt(view.viewport(), centre(1)).toStdString(),
              "ファイル名：" + name + "\n画像番号：2\n画像位置：" + FormatNumber(outside) + " byte");
    EXPECT_EQ(TipAt(view.viewport(), centre(5)), QString());  // no image there
}

// A disc's names are its maker's: one that looks like markup shows as written.
TEST_F(DiscTipTest, NamesAreNeverTakenForMarkup)
{
    MakeDisc("/<B>BOLD.TIM");
    AddRecord(inFile, 1);
    CQuarnView view(&doc);
    view.resize(740, 525);
    view.show();
    ASSERT_TRUE(WaitFor([&] { return view.Layout().clientWidth > 0; }));
    const CCellRect cell = view.Layout().Cell(0);
    const QString tip = TipAt(view.viewport(), QPoint(cell.left + 10, cell.top + 10));
    EXPECT_TRUE(tip.contains("&lt;B&gt;BOLD.TIM + 16")) << tip.toStdString();
}

TEST_F(DiscTipTest, FileNameLineShowsTheDiscPlace)
{
    AddRecord(inFile, 1);
    AddRecord(outside, 2);
    CTimInfoView info(&doc);
    info.resize(700, 300);
    info.show();
    Select(0);
    ASSERT_TRUE(doc.m_currentImage.m_source.result);
    EXPECT_TRUE(TipAt(&info, QPoint(20, 8)).contains("/DATA/CHECK01.TIM + 16"));
    EXPECT_TRUE(TipAt(&info, QPoint(400, 8)).contains("/DATA/CHECK01.TIM + 16"));
    // The disc place only on the file name line; the rest of the strip
    // tells the VRAM places, and the strip's texts stay as they are.
    EXPECT_FALSE(TipAt(&info, QPoint(20, 25)).contains("CHECK01"));
    EXPECT_TRUE(TipAt(&info, QPoint(20, 25)).startsWith(QStringLiteral("VRAM：画像 (0, 0)")));
    EXPECT_EQ(CTimInfoView::ValueTexts(doc.m_currentImage, 1.0, 0)[0], disc);
    Select(1);
    EXPECT_FALSE(TipAt(&info, QPoint(20, 8)).contains("CHECK01"));
}

}  // namespace
}  // namespace quarn::test
