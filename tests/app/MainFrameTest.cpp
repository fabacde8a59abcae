// The main frame against a real document: the progress of a read in the
// status bar, dropped files, the keys through the actions, the saved window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QSettings>
#include <QStatusTipEvent>
#include <QSplitter>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

#include "app/MainFrame.h"
#include "app/PrgStatusBar.h"
#include "common/TimBuilder.h"
#include "common/QtWait.h"
#include "document/QuarnDoc.h"
#include "document/RegistryKey.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "shell/AssocIcons.h"
#include "ui/CommandManager.h"
#include "views/QuarnView.h"
#include "platform/File.h"
#include "views/TimImageWnd.h"
#include "views/TimInfoView.h"

using namespace quarn;
using quarn::test::TempDir;
using quarn::test::WaitFor;

namespace {

class MainFrameTest : public ::testing::Test {
protected:
    MainFrameTest()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(store.File("")));
        NewFrame();
    }
    ~MainFrameTest() override
    {
        doc->Reader().IdleEvent().Set();  // a test that faked a read must not leave the grid waiting
        frame.reset();
        doc.reset();
    }
    void NewFrame()
    {
        frame.reset();
        doc.reset();
        doc = std::make_unique<CQuarnDoc>();
        doc->m_set.dumpFolder.clear();
        frame = std::make_unique<CMainFrame>(doc.get());
    }
    void FillProgress(uint64_t length, uint64_t position, int index, int count, const std::string& name)
    {
        doc->Reader().Progress().length = length;
        doc->Reader().Progress().position = position;
        doc->Reader().Progress().fileIndex = index;
        doc->Reader().Progress().fileCount = count;
        doc->Reader().Progress().SetName(name);
    }
    QString Pane(int i) const { return frame->StatusBar()->PaneText(i); }
    bool Enabled(unsigned id) const { return frame->Commands()->Action(id)->isEnabled(); }

    void AddImages(int n)
    {
        auto r = std::make_unique<CReadResult>();
        r->m_strPath = "/nowhere/file";
        r->m_strDisplayName = "file";
        CReadResult* raw = r.get();
        doc->m_results.AddResult(std::move(r));
        for (int i = 0; i < n; ++i) {
            auto rec = std::make_unique<CTimImage>();
            rec->m_layout.depth = 4;
            rec->m_layout.clutRows = 1;
            rec->m_source.number = i + 1;
            rec->m_source.result = raw;
            doc->Reader().AddImage(doc->m_results, raw, std::move(rec));
        }
        QCoreApplication::processEvents();
    }

    // A drag of these paths; true when the frame took it.
    bool Drop(const std::vector<std::string>& paths, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const std::string& p : paths)
            urls << QUrl::fromLocalFile(QString::fromStdString(p));
        mime.setUrls(urls);
        // A file manager proposes a move when the user holds Shift.
        QDragEnterEvent enter(QPoint(10, 10), offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(frame.get(), &enter);
        QDropEvent drop(QPointF(10, 10), offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(frame.get(), &drop);
        lastDropAction = drop.dropAction();
        if (enter.isAccepted()) {
            EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        }
        return enter.isAccepted() && drop.isAccepted();
    }

    TempDir store;
    std::unique_ptr<CQuarnDoc> doc;
    std::unique_ptr<CMainFrame> frame;
    Qt::DropAction lastDropAction = Qt::IgnoreAction;
};

// With the keyboard in the information view, the keys scroll a zoomed image
// larger than the pane (the grid's arrow keys are the grid's only while it
// has the keyboard), and a shrinking window keeps the pane usable.
TEST_F(MainFrameTest, KeysScrollTheZoomedImageAndThePaneKeepsItsHeight)
{
    frame->resize(640, 520);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    TempDir dir;
    quarn::test::TimShape shape;
    shape.depth = 16;
    shape.w = 400;
    shape.h = 300;
    const std::string path = dir.Write("big.tim", quarn::test::BuildTim(shape));
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::Mode::Read));
    ASSERT_TRUE(doc->m_currentImage.ReadFrom(file));
    doc->m_dZoom = 4.0;
    CTimInfoView* info = frame->InfoView();
    info->ShowCurrentImage();
    info->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(WaitFor([&] { return info->hasFocus(); }));
    frame->Commands()->UpdateActions();  // as the idle update does between keys
    QScrollBar* h = info->ImageWnd()->horizontalScrollBar();
    QScrollBar* v = info->ImageWnd()->verticalScrollBar();
    ASSERT_GT(h->maximum(), 100);
    ASSERT_GT(v->maximum(), 100);
    QTest::keyClick(info, Qt::Key_Right);
    QTest::keyClick(info, Qt::Key_Right);
    QTest::keyClick(info, Qt::Key_Down);
    EXPECT_EQ(h->value(), 2 * CTimInfoView::kKeyStep);
    EXPECT_EQ(v->value(), CTimInfoView::kKeyStep);
    QTest::keyClick(info, Qt::Key_PageDown);
    EXPECT_EQ(v->value(), CTimInfoView::kKeyStep + CTimImageWnd::kPageStep);
    QTest::keyClick(info, Qt::Key_End);
    EXPECT_EQ(h->value(), h->maximum());
    EXPECT_EQ(v->value(), v->maximum());
    QTest::keyClick(info, Qt::Key_Left);
    EXPECT_EQ(h->value(), h->maximum() - CTimInfoView::kKeyStep);
    QTest::keyClick(info, Qt::Key_Home);
    EXPECT_EQ(h->value(), 0);
    EXPECT_EQ(v->value(), 0);

    frame->resize(640, 120);
    QTest::qWait(20);
    EXPECT_GE(info->height(), CTimInfoView::kMinimumHeight);
}

// One application icon: the disc with "TIM" that the launcher and the
// association page show is the window's and the status bar's too.
TEST_F(MainFrameTest, WindowAndStatusBarShowTheApplicationIcon)
{
    for (int size : {16, 32, 48}) {
        const QImage want = AssociationIconImage(0, size).convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(frame->windowIcon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32), want)
            << size;
    }
    bool found = false;
    for (QLabel* label : frame->StatusBar()->findChildren<QLabel*>()) {
        if (label->pixmap().isNull())
            continue;
        found = true;
        EXPECT_EQ(label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                  AssociationIconImage(0, 16).convertToFormat(QImage::Format_ARGB32));
    }
    EXPECT_TRUE(found);
}

// A read as the frame sees it: the timer samples the reader's block, and the
// panes follow it without a message per file.
TEST_F(MainFrameTest, ReadOfSeveralFilesShowsCountNameAndBarThenClears)
{
    doc->Reader().IdleEvent().Reset();  // as while a read runs
    frame->OnUpdate(HINT_START_READING);
    EXPECT_TRUE(frame->IsProgressTimerActive());
    frame->PollProgress();
    EXPECT_FALSE(frame->StatusBar()->IsProgressShown()) << "the files are not known yet";
    EXPECT_EQ(Pane(1), QString());

    const char* names[] = {"a.bin", "b.bin", "c.bin"};
    for (int i = 0; i < 3; ++i) {
        FillProgress(1000, 0, i, 3, names[i]);
        frame->PollProgress();
        EXPECT_EQ(Pane(1), QStringLiteral("ファイル数：%1/3").arg(i + 1));
        EXPECT_EQ(Pane(2), QString::fromLatin1(names[i]));
        EXPECT_TRUE(frame->StatusBar()->IsProgressShown());
        EXPECT_EQ(frame->StatusBar()->Progress(), 0);
        doc->Reader().Progress().position = 426;
        frame->PollProgress();
        EXPECT_EQ(frame->StatusBar()->Progress(), 42);
        doc->Reader().Progress().position = 1000;
        frame->PollProgress();
        EXPECT_EQ(frame->StatusBar()->Progress(), 100);
    }
    // The reader's idle event alone ends it on the next tick.
    doc->Reader().IdleEvent().Set();
    frame->PollProgress();
    EXPECT_EQ(Pane(1), QString());
    EXPECT_FALSE(frame->IsProgressTimerActive());
    // The read found 1,234 images: the message pane says so until the next read.
    auto result = std::make_unique<CReadResult>();
    CReadResult* raw = result.get();
    doc->m_results.AddResult(std::move(result));
    for (int i = 0; i < 1234; ++i)
        doc->m_results.AddImage(raw, std::make_unique<CTimImage>());
    frame->OnUpdate(HINT_READ_ENDED);
    EXPECT_EQ(Pane(1), QString());
    EXPECT_EQ(Pane(2), QString());
    EXPECT_FALSE(frame->StatusBar()->IsProgressShown());
    EXPECT_FALSE(frame->IsProgressTimerActive());
    EXPECT_EQ(Pane(0), QStringLiteral("読み込み完了：画像 1,234 枚"));
    frame->StatusBar()->showMessage(QStringLiteral("prompt"));
    frame->StatusBar()->clearMessage();
    EXPECT_EQ(Pane(0), QStringLiteral("読み込み完了：画像 1,234 枚")) << "a prompt shows over it, then it is back";
    frame->OnUpdate(HINT_START_READING);
    EXPECT_EQ(Pane(0), QStringLiteral(" "));
    frame->OnUpdate(HINT_STOP_READING);
    EXPECT_EQ(Pane(0), QStringLiteral("読み込み完了：画像 1,234 枚"));
    // Clearing the images takes the count away with them.
    doc->Reader().IdleEvent().Set();
    frame->OnUpdate(HINT_CLEAR);
    EXPECT_EQ(Pane(0), QStringLiteral(" "));
}

TEST_F(MainFrameTest, TheEndAndTheStopOfAReadClearToo)
{
    for (int hint : {int(HINT_READ_ENDED), int(HINT_STOP_READING)}) {
        doc->Reader().IdleEvent().Reset();
        frame->OnUpdate(HINT_START_READING);
        FillProgress(5000, 100, 0, 4, "x.bin");
        frame->PollProgress();
        ASSERT_TRUE(frame->StatusBar()->IsProgressShown());
        frame->OnUpdate(hint);
        EXPECT_FALSE(frame->StatusBar()->IsProgressShown()) << hint;
        EXPECT_EQ(Pane(1), QString()) << hint;
        EXPECT_FALSE(frame->IsProgressTimerActive()) << hint;
    }
    doc->Reader().IdleEvent().Set();
}

TEST_F(MainFrameTest, PercentageOfOddLengths)
{
    struct Case {
        uint64_t length, position;
        int percent;
    };
    const Case cases[] = {
        {0, 0, 100},                          // an empty file is read as soon as it begins
        {100, 250, 100},                      // a position from the next file: never past the end
        {3, 1, 33},                           // truncated, not rounded
        {uint64_t(8) << 30, uint64_t(4) << 30, 50},  // beyond 32 bits
    };
    for (const Case& c : cases) {
        FillProgress(c.length, c.position, 0, 1, "f");
        EXPECT_EQ(frame->ProgressPercent(), c.percent) << c.length << "/" << c.position;
    }
    // A new file that starts where the last one was sampled still moves the bar.
    doc->Reader().IdleEvent().Reset();
    frame->OnUpdate(HINT_START_READING);
    FillProgress(100, 30, 0, 2, "a");
    frame->PollProgress();
    FillProgress(100, 100, 0, 2, "a");
    frame->PollProgress();
    FillProgress(100, 30, 1, 2, "b");
    frame->PollProgress();
    EXPECT_EQ(frame->StatusBar()->Progress(), 30);
    doc->Reader().IdleEvent().Set();
}

TEST_F(MainFrameTest, DroppedFilesAreReadButRefusedWhileReading)
{
    TempDir dir;
    const std::string a = dir.Write("a.tim", quarn::test::BuildTim({}));
    const std::string b = dir.Write("b.tim", quarn::test::BuildTim({}));

    doc->Reader().IdleEvent().Reset();  // as while a read runs
    EXPECT_FALSE(Drop({a}));
    EXPECT_TRUE(doc->m_fileList.empty());
    doc->Reader().IdleEvent().Set();

    bool done = false;
    QObject::connect(frame->GridView(), &CQuarnView::ReadEnded, frame.get(), [&] { done = true; });

    EXPECT_FALSE(Drop({a}, Qt::MoveAction)) << "a drop that can only move is refused";
    EXPECT_TRUE(doc->m_fileList.empty());
    EXPECT_TRUE(Drop({a, b}));
    EXPECT_EQ(lastDropAction, Qt::CopyAction) << "taken as a copy, never as a move";
    ASSERT_TRUE(WaitFor([&] { return done && doc->IsIdle(); }));
    EXPECT_FALSE(frame->StatusBar()->IsProgressShown());
    EXPECT_EQ(doc->m_results.GetImageCount(), 2u);
    EXPECT_EQ(Pane(1), QString());
    EXPECT_EQ(Pane(2), QString());
    EXPECT_FALSE(frame->IsProgressTimerActive());
    // Dropping works again once the read is over.
    EXPECT_TRUE(WaitFor([&] { return frame->acceptDrops(); }));
}

// Counts the queued calls delivered to any object.
class MetaCallCounter : public QObject {
public:
    MetaCallCounter() { qApp->installEventFilter(this); }
    ~MetaCallCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++calls;
        return QObject::eventFilter(watched, event);
    }
    int calls = 0;
};

// However many files a read has, the window is sent no more than a wake it
// has not answered: a window that handles nothing during the read finds one
// queued call, and then every image and the end of the read.
TEST_F(MainFrameTest, AReadOfManyFilesQueuesOneWakeWhateverTheirNumber)
{
    TempDir dir;
    const std::vector<uint8_t> tim = quarn::test::BuildTim({});
    for (int files : {20, 2000}) {
        SCOPED_TRACE(files);
        doc->ClearContents();
        for (int i = 0; i < files; ++i) {
            // Every other file holds an image, so that the reader has records to announce too.
            const std::string name = "f" + std::to_string(files) + "_" + std::to_string(i);
            doc->m_fileList.push_back(dir.Write(name, i % 2 ? tim : std::vector<uint8_t>(64, 0xEE)));
        }
        const uint64_t wakesBefore = doc->Reader().WakeCount();
        MetaCallCounter counter;
        doc->BeginReading();
        ASSERT_TRUE(doc->Reader().IdleEvent().Wait(std::chrono::seconds(60)));  // nothing handled meanwhile
        EXPECT_EQ(doc->Reader().WakeCount() - wakesBefore, 1u);
        bool ended = false;
        auto c = QObject::connect(frame->GridView(), &CQuarnView::ReadEnded, frame.get(), [&] { ended = true; });
        ASSERT_TRUE(WaitFor([&] { return ended; }));
        QObject::disconnect(c);
        QCoreApplication::processEvents();
        // The wake and a few of the toolkit's own, the same for any number of files.
        EXPECT_LE(counter.calls, 5);
        EXPECT_EQ(doc->m_results.GetResultCount(), size_t(files));
        EXPECT_EQ(doc->m_results.GetImageCount(), size_t(files / 2));
        EXPECT_EQ(frame->GridView()->PageCount(), frame->GridView()->Layout().PageCount(files / 2));
        EXPECT_FALSE(frame->IsProgressTimerActive());
        EXPECT_FALSE(frame->StatusBar()->IsProgressShown());
    }
}

// Two reads back to back, each started before the window has seen the end of
// the one before, must not leave dropping switched off; a modal dialog
// refuses drops for as long as it is up.
TEST_F(MainFrameTest, DropsAreTakenAfterBackToBackReadsAndRefusedUnderAModalDialog)
{
    TempDir dir;
    const std::string a = dir.Write("a.tim", quarn::test::BuildTim({}));
    int done = 0;
    QObject::connect(frame->GridView(), &CQuarnView::ReadEnded, frame.get(), [&] { ++done; });
    for (int i = 0; i < 2; ++i) {
        doc->m_fileList = {a};
        doc->BeginReading();
        ASSERT_TRUE(doc->Reader().IdleEvent().Wait(std::chrono::seconds(20)));  // no events handled in between
    }
    // The window may hear of both ends at once.
    ASSERT_TRUE(WaitFor([&] { return done >= 1; }));
    QCoreApplication::processEvents();
    const int ends = done;
    EXPECT_TRUE(frame->acceptDrops());

    QDialog modal(frame.get());
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000));
    EXPECT_FALSE(Drop({a}));
    EXPECT_TRUE(doc->m_fileList.empty());
    modal.hide();
    ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 2000));
    EXPECT_TRUE(Drop({a}));
    ASSERT_TRUE(WaitFor([&] { return done == ends + 1 && doc->IsIdle(); }));
    EXPECT_EQ(doc->m_results.GetImageCount(), 1u);  // the drop cleared the two reads first
}

TEST_F(MainFrameTest, GridKeysFollowTheirEnableRulesThroughTheActions)
{
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->Commands()->UpdateActions();
    for (unsigned id : {cmd::GridRight, cmd::GridLeft, cmd::GridHome, cmd::GridEnd})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(cmd::GridPageDown));

    AddImages(5);
    frame->Commands()->UpdateActions();
    EXPECT_TRUE(Enabled(cmd::GridHome));
    EXPECT_FALSE(Enabled(cmd::GridRight));  // nothing selected yet
    QTest::keyClick(frame.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(doc->m_nSelection, 4);
    EXPECT_FALSE(Enabled(cmd::GridRight));
    QTest::keyClick(frame.get(), Qt::Key_Right);  // discarded: the last image
    EXPECT_EQ(doc->m_nSelection, 4);
    QTest::keyClick(frame.get(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(frame.get(), Qt::Key_Right);
    EXPECT_EQ(doc->m_nSelection, 1);
    EXPECT_TRUE(Enabled(cmd::GridLeft));
}

TEST_F(MainFrameTest, ReadingSwapsTheFileCommandsForAbort)
{
    frame->Commands()->UpdateActions();
    EXPECT_FALSE(Enabled(cmd::AbortReading));
    EXPECT_TRUE(Enabled(cmd::FileOpen));
    EXPECT_TRUE(Enabled(cmd::OpenFolder));
    doc->Reader().IdleEvent().Reset();
    frame->Commands()->UpdateActions();
    EXPECT_TRUE(Enabled(cmd::AbortReading));
    EXPECT_FALSE(Enabled(cmd::FileOpen));
    EXPECT_FALSE(Enabled(cmd::OpenFolder));
    // Open is refused while reading, whichever way it comes.
    EXPECT_FALSE(frame->Commands()->Execute(cmd::FileOpen));
    doc->Reader().IdleEvent().Set();
}

TEST_F(MainFrameTest, HighlightedCommandShowsItsPromptInPaneZero)
{
    EXPECT_EQ(Pane(0), QStringLiteral(" "));
    frame->Commands()->Action(cmd::AbortReading)->showStatusText(frame.get());
    EXPECT_EQ(Pane(0), QStringLiteral("ファイルの読み込みを中断する。"));
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(frame.get(), &none);
    EXPECT_EQ(Pane(0), QStringLiteral(" "));
}

TEST_F(MainFrameTest, WindowValuesSavedAndRestored)
{
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->setGeometry(40, 50, 700, 560);
    ASSERT_TRUE(WaitFor([&] { return frame->Splitter()->height() > 300; }));
    frame->Splitter()->setSizes({123, frame->Splitter()->height() - 123});
    const int saved = frame->Splitter()->sizes().first();
    frame->close();

    {
        CRegistryKey key;
        ASSERT_TRUE(key.Open(kWindowKey, CRegistryKey::modeOpen));
        EXPECT_EQ(key.QueryDWORD("BrowseHeight", 0), uint32_t(saved));
        EXPECT_EQ(key.QueryDWORD("Right", 0), 740u);
    }
    NewFrame();
    EXPECT_EQ(frame->InitialBrowseHeight(), saved);
    EXPECT_EQ(frame->geometry(), QRect(40, 50, 700, 560));
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    EXPECT_TRUE(WaitFor([&] { return frame->Splitter()->sizes().first() == saved; }));
}

TEST_F(MainFrameTest, WindowSaveOffWritesOnlyTheSwitch)
{
    frame->m_bWindowSave = 0;
    frame.reset();
    CRegistryKey key;
    ASSERT_TRUE(key.Open(kConfigKey, CRegistryKey::modeOpen));
    EXPECT_EQ(key.QueryDWORD("WindowSave", 1), 0u);
    EXPECT_FALSE(key.Open(kWindowKey, CRegistryKey::modeOpen));
    // Without saved values the upper row takes half the client height: the
    // window without its menu bar, at its default place.
    NewFrame();
    EXPECT_LT(frame->ClientHeight(), frame->height());
    EXPECT_EQ(frame->InitialBrowseHeight(), frame->ClientHeight() / 2);
}

TEST_F(MainFrameTest, FirstRunGrowsOnePixelButHalvesTheDefaultHeight)
{
    // The fixture's frame is a first run: WindowSave on, no Window values yet.
    // The half is taken at the default place, before the window grows.
    EXPECT_EQ(frame->InitialBrowseHeight(), (frame->ClientHeight() - 1) / 2);
}

}  // namespace
