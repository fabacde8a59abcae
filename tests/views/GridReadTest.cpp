// The grid view running reads through its reader thread: progress, the
// end heard once, a stop, and a close part way.
#include <gtest/gtest.h>

#include <QApplication>

#include <string>
#include <vector>

#include "document/QuarnDoc.h"
#include "image/ReadResult.h"
#include "res/CommandIds.h"
#include "tests/common/QtWait.h"
#include "tests/common/TimBuilder.h"
#include "tests/views/GridViewFixture.h"
#include "views/QuarnView.h"

using namespace quarn;
using namespace quarn::grid_test;

namespace {

// --- reading through the view's reader thread ---------------------------

class GridReadTest : public GridViewTest {
protected:
    GridReadTest()
    {
        QObject::connect(view.get(), &CQuarnView::ReadEnded, view.get(), [this] { ++ends; });
    }
    bool WaitDone()
    {
        return WaitFor([&] { return ends > 0; }, 20000);
    }
    int ends = 0;
    TempDir files;
};

TEST_F(GridReadTest, ReadsFilesAndReportsProgress)
{
    SetClient(740, 525);
    // The frame decides on drops from the idle event; a read leaves the window's switch alone.
    view->setAcceptDrops(true);
    test::TimShape shape;
    const auto tim = test::BuildTim(shape);
    std::vector<uint8_t> a(0x10000 + tim.size() + 16, 0xEE);
    std::copy(tim.begin(), tim.end(), a.begin() + 0x800);
    std::copy(tim.begin(), tim.end(), a.begin() + 0x10000);
    std::vector<uint8_t> c = tim;
    c.resize(tim.size() + 64, 0);
    doc->m_fileList = {files.Write("a.bin", a), files.File("missing.bin"), files.Write("c.tim", c)};

    doc->BeginReading();
    EXPECT_TRUE(view->acceptDrops());
    // Three small files may be read before this line; the window hears of
    // the end only from its own event loop.
    EXPECT_EQ(ends, 0);
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(doc->IsIdle());
    EXPECT_TRUE(doc->m_fileList.empty());
    EXPECT_TRUE(view->acceptDrops());

    ASSERT_EQ(doc->m_results.GetResultCount(), 3u);
    EXPECT_EQ(doc->m_results.GetResult(1)->m_nErrorCode, 2);
    ASSERT_EQ(doc->m_results.GetImageCount(), 3u);
    EXPECT_EQ(doc->m_results.GetImage(0)->m_source.number, 1);
    EXPECT_EQ(doc->m_results.GetImage(1)->m_source.number, 2);
    EXPECT_EQ(doc->m_results.GetImage(2)->m_source.number, 1);
    EXPECT_EQ(doc->m_results.GetImage(1)->m_source.offset, 0x10000);
    EXPECT_EQ(view->PageCount(), 1);

    // A second read on the same view starts a new thread.
    ends = 0;
    doc->m_fileList = {files.File("c.tim")};
    doc->BeginReading();
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(doc->m_results.GetImageCount(), 4u);
}

TEST_F(GridReadTest, EmptyFileListStillEnds)
{
    doc->BeginReading();
    ASSERT_TRUE(WaitDone());
    EXPECT_TRUE(doc->IsIdle());
}

TEST_F(GridReadTest, AbortStopsTheReaderAndDoneStillArrives)
{
    doc->m_set.readMB = 1;
    const std::vector<uint8_t> big(8u << 20, 0);
    for (int i = 0; i < 6; ++i)
        doc->m_fileList.push_back(files.Write("big" + std::to_string(i), big));
    doc->BeginReading();
    doc->OnCommand(cmd::AbortReading);
    EXPECT_TRUE(doc->IsIdle());
    EXPECT_FALSE(doc->Reader().AbortEvent().IsSet());
    EXPECT_TRUE(doc->m_fileList.empty());
    EXPECT_EQ(recorder.Count(HINT_STOP_READING), 1);
    ASSERT_TRUE(WaitDone());
    EXPECT_LT(doc->m_results.GetResultCount(), 6u);
    QCoreApplication::processEvents();
    EXPECT_EQ(ends, 1);
}

TEST_F(GridReadTest, ClosingDuringAReadStopsIt)
{
    doc->m_set.readMB = 1;
    const std::vector<uint8_t> big(8u << 20, 0);
    for (int i = 0; i < 6; ++i)
        doc->m_fileList.push_back(files.Write("big" + std::to_string(i), big));
    doc->BeginReading();
    view.reset();
    EXPECT_TRUE(doc->IsIdle());
    EXPECT_FALSE(doc->Reader().AbortEvent().IsSet());
    EXPECT_TRUE(doc->m_fileList.empty());
    EXPECT_EQ(recorder.Count(HINT_STOP_READING), 1);  // every view heard the stop
    QCoreApplication::processEvents();  // whatever the reader posted is dropped with the view
}

}  // namespace
