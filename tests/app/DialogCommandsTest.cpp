// The dialog commands in the running window: each opens its dialog, and the
// environment settings reach the frame and the image pane.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>

#include "app/MainFrame.h"
#include "app/QuarnApp.h"
#include "common/QtWait.h"
#include "common/TimBuilder.h"
#include "document/QuarnDoc.h"
#include "ui/CommandManager.h"
#include "views/TimImageWnd.h"
#include "views/TimInfoView.h"

using namespace quarn;
using quarn::test::TempDir;
using quarn::test::WaitFor;

namespace {

class DialogCommandsTest : public ::testing::Test {
protected:
    DialogCommandsTest()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(store.File("")));
        app = std::make_unique<CQuarnApp>();
        EXPECT_TRUE(app->InitInstance({}));
    }
    // The caption of the modal dialog the command opened, which is then
    // cancelled; page: the tab it opened on, when it has tabs.
    QString RunAndClose(const std::function<void()>& command, int* page = nullptr)
    {
        QString caption;
        QTimer::singleShot(0, [&] {
            if (!WaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000))
                return;
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            caption = dialog->windowTitle();
            EXPECT_EQ(dialog->parentWidget(), app->MainFrame()) << caption.toStdString();
            if (auto* tabs = dialog->findChild<QTabWidget*>(); tabs && page)
                *page = tabs->currentIndex();
            dialog->reject();
        });
        command();
        return caption;
    }

    TempDir store;
    std::unique_ptr<CQuarnApp> app;
};

class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
    int paints = 0;
};

TEST_F(DialogCommandsTest, EachCommandOpensItsDialogOverTheWindow)
{
    CQuarnDoc& doc = *app->Document();
    auto result = std::make_unique<CReadResult>();
    result->m_strPath = "/x.bin";
    doc.m_results.AddResult(std::move(result));  // the results command needs one read result
    const std::pair<unsigned, const char*> cases[] = {
        {cmd::Options, "オプション"},
        {cmd::ReadResults, "ファイル読み込み結果"},
        {cmd::CountImages, "表示中の画像数"},
        {cmd::Environment, "オプション設定"},
        {cmd::BackColour, "オプション設定"},
    };
    CCommandManager* commands = app->MainFrame()->Commands();
    for (const auto& [id, caption] : cases) {
        doc.m_nSheetPage = 1;
        int page = -1;
        EXPECT_EQ(RunAndClose([&] { EXPECT_TRUE(commands->Execute(id)); }, &page).toStdString(), caption) << id;
        // The environment sheet opens where it was left; the background colour on its first page.
        if (id == cmd::Environment || id == cmd::BackColour) {
            EXPECT_EQ(page, id == cmd::BackColour ? 0 : 1) << id;
        }
    }
    EXPECT_EQ(RunAndClose([&] { EXPECT_TRUE(commands->Execute(cmd::AppAbout)); }).toStdString(),
              "Quarn Version Infomation");
}

TEST_F(DialogCommandsTest, EnvironmentValuesReachTheFrameAndRepaintThePane)
{
    CQuarnDoc& doc = *app->Document();
    CMainFrame* frame = app->MainFrame();
    PaintCounter counter;
    // The pane paints on its scroll area's viewport.
    QWidget* pane = frame->InfoView()->ImageWnd()->viewport();
    pane->installEventFilter(&counter);
    QApplication::processEvents();

    CEnvironmentValues values = doc.EnvironmentValues();
    EXPECT_EQ(values.windowSave, frame->m_bWindowSave);
    values.windowSave = 0;
    values.backColour = 0x00FF0000;
    counter.paints = 0;
    counter.paints = 0;
    doc.ApplyEnvironment(values);
    EXPECT_EQ(frame->m_bWindowSave, 0u);
    EXPECT_TRUE(WaitFor([&] { return counter.paints > 0; }, 2000)) << "the pane repaints with no other event";
    const QImage shot = pane->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(0, 0, 255));
    pane->removeEventFilter(&counter);
}

}  // namespace
