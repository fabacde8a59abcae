// The commands of the running window as their owners registered them: each
// one has its owner, and the rules of the window's own commands.
#include <gtest/gtest.h>

#include <QSettings>

#include <memory>
#include <set>
#include <span>

#include "app/MainFrame.h"
#include "app/QuarnApp.h"
#include "common/TimBuilder.h"
#include "document/QuarnDoc.h"
#include "res/ImageMenu.h"
#include "res/Menus.h"
#include "ui/CommandManager.h"

using namespace quarn;
using quarn::test::TempDir;

namespace {

class WindowCommandsTest : public ::testing::Test {
protected:
    WindowCommandsTest()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(store.File("")));
        app = std::make_unique<CQuarnApp>();
        EXPECT_TRUE(app->InitInstance({}));
        doc = app->Document();
        commands = app->MainFrame()->Commands();
    }
    ~WindowCommandsTest() override { doc->Reader().IdleEvent().Set(); }

    TempDir store;
    std::unique_ptr<CQuarnApp> app;
    CQuarnDoc* doc = nullptr;
    CCommandManager* commands = nullptr;
};

// A menu item, button or key whose command nobody registered would do
// nothing; one registered twice would run whichever owner came first.
TEST_F(WindowCommandsTest, EveryCommandOfTheWindowHasExactlyOneOwner)
{
    std::set<unsigned> ids;
    for (std::span<const res::CMenuEntry> entries : {res::MainMenu(), res::ImageContextMenu()})
        for (const res::CMenuEntry& e : entries)
            if (e.kind == res::MenuKind::Item)
                ids.insert(e.id);
    for (unsigned id : res::MainToolBar())
        if (id != 0)
            ids.insert(id);
    for (const res::CAccelEntry& k : res::MainAccelerators())
        ids.insert(k.id);
    for (unsigned id : ids)
        EXPECT_EQ(commands->OwnerCount(id), 1) << id;
}

// The dialog and export commands, which the window's layers own, against
// the document state that decides them.
TEST_F(WindowCommandsTest, DialogAndExportCommandsFollowTheDocumentState)
{
    using namespace cmd;
    const unsigned ids[] = {FileSave, EditCopy, Wallpaper, Options, BackColour, ReadResults, CountImages, Environment};
    const std::set<unsigned> always = {CountImages, Environment};
    struct Case {
        const char* name;
        bool reading;
        bool result;
        bool bitmap;
        std::set<unsigned> enabled;
    } cases[] = {
        {"idle, empty", false, false, false, {Options, BackColour}},
        {"idle, a read result", false, true, false, {Options, BackColour, ReadResults}},
        {"idle, image shown", false, true, true, {Options, BackColour, ReadResults, FileSave, EditCopy, Wallpaper}},
        {"reading, image shown", true, true, true, {FileSave, EditCopy, Wallpaper}},
        {"reading, empty", true, false, false, {}},
    };
    for (const Case& c : cases) {
        doc->ClearContents();
        doc->Reader().IdleEvent().Set();
        if (c.result) {
            auto result = std::make_unique<CReadResult>();
            result->m_strPath = "/x.bin";
            doc->m_results.AddResult(std::move(result));
        }
        if (c.bitmap) {
            doc->m_currentImage.m_pBitmap = std::make_unique<uint8_t[]>(4);
            doc->m_currentImage.m_nBitmapSize = 4;
        }
        if (c.reading)
            doc->Reader().IdleEvent().Reset();
        for (unsigned id : ids) {
            const bool want = always.count(id) == 1 || c.enabled.count(id) == 1;
            EXPECT_EQ(commands->Query(id).IsEnabled(), want) << c.name << ": command " << id;
        }
    }
}

}  // namespace
