// Start-up: the arguments, the refused first file, the title, and saving on exit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "app/DocumentUi.h"
#include "app/MainFrame.h"
#include "app/QuarnApp.h"
#include "common/Permissions.h"
#include "common/TimBuilder.h"
#include "common/QtWait.h"
#include "document/QuarnDoc.h"
#include "document/RegistryKey.h"
#include "ui/DesktopOpener.h"
#include "ui/MessageBox.h"

using namespace quarn;
using quarn::test::TempDir;
using quarn::test::WaitFor;

namespace {

class QuarnAppTest : public ::testing::Test {
protected:
    QuarnAppTest()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(store.File("")));
        SetMessageBoxHook([this](const std::string& text) { messages.push_back(text); });
    }
    ~QuarnAppTest() override
    {
        SetMessageBoxHook({});
        SetDesktopOpenerProgram({});
    }

    TempDir store;
    TempDir dir;
    std::vector<std::string> messages;
};

TEST_F(QuarnAppTest, FirstArgumentMustNameAReadableFile)
{
    const std::string file = dir.Write("a.tim", quarn::test::BuildTim({}));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{}, ""},
        {{file}, ""},
        {{file, dir.File("missing")}, ""},  // only the first is checked; the reader reports the rest
        {{dir.File("missing"), file}, dir.File("missing") + "\nファイルが見つかりません"},
        {{dir.Path().string()}, ""},  // a folder is read as Open Folder reads it
        {{dir.Path().string() + "/"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQuarnApp::CheckStartArguments(c.args), c.message) << (c.args.empty() ? "" : c.args[0]);

    // A folder that cannot be listed is refused as an unreadable file is
    // (the superuser lists every folder).
    const std::string shut = dir.File("shut");
    std::filesystem::create_directory(shut);
    std::filesystem::permissions(shut, std::filesystem::perms::none);
    if (test::PermissionBitsHold()) {
        EXPECT_EQ(CQuarnApp::CheckStartArguments({shut}), shut + "\nアクセス禁止のファイルです");
    }
    std::filesystem::permissions(shut, std::filesystem::perms::owner_all);
}

// quarn DIR reads the folder's files with the browse options as stored, the
// way Open Folder reads them; the options stay as they were.
TEST_F(QuarnAppTest, FolderOnTheCommandLineIsReadWithTheStoredBrowseOptions)
{
    {
        CRegistryKey key;
        ASSERT_TRUE(key.Open(kConfigKey, CRegistryKey::modeCreate));
        key.SetDWORD("SubFolder", 1);
        key.SetDWORD("Ext", 1);
        key.SetDWORD("STR", 1);
    }
    std::filesystem::create_directory(dir.File("sub"));
    const auto tim = quarn::test::BuildTim({});
    const std::string a = dir.Write("a.tim", tim);
    const std::string b = dir.Write("sub/b.tim", tim);
    dir.Write("movie.str", tim);
    CQuarnApp app;
    ASSERT_TRUE(app.InitInstance({dir.Path().string() + "/"}));
    CQuarnDoc& doc = *app.Document();
    ASSERT_TRUE(WaitFor([&] { return doc.IsIdle() && doc.m_results.GetResultCount() == 2; }));
    EXPECT_EQ(doc.m_results.GetResult(0)->m_strPath, a);
    EXPECT_EQ(doc.m_results.GetResult(1)->m_strPath, b);
    EXPECT_EQ(doc.m_results.GetImageCount(), 2u);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(doc.m_set.subFolder, 1u);
    EXPECT_TRUE(doc.m_set.folder.empty());  // the folder Open Folder last chose is not this one
}

TEST_F(QuarnAppTest, MissingFileEndsTheProgramBeforeItsWindow)
{
    CQuarnApp app;
    EXPECT_FALSE(app.InitInstance({dir.File("gone.tim")}));
    EXPECT_EQ(app.MainFrame(), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("gone.tim"), std::string::npos);
}

TEST_F(QuarnAppTest, StartsEmptyTitledQuarn)
{
    CQuarnApp app;
    ASSERT_TRUE(app.InitInstance({}));
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_EQ(app.MainFrame()->windowTitle(), QStringLiteral("Quarn"));
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_TRUE(app.Document()->IsIdle());
    EXPECT_EQ(app.Document()->m_results.GetResultCount(), 0u);
    EXPECT_TRUE(messages.empty());
}

// The desktop's opener starts detached and answers later; an opener that
// finds no application for the help page must still end in the help message.
TEST_F(QuarnAppTest, HelpOpenerThatFailsLaterShowsTheHelpMessage)
{
    const std::string page = dir.Write("Quarn.html", {0x3c, 0x70, 0x3e});
    CQuarnDoc doc;
    QWidget window;
    CWindowDocumentUi ui(doc, &window);
    SetDesktopOpenerProgram("false");
    EXPECT_TRUE(ui.OpenWithDesktop(page));
    ASSERT_TRUE(WaitFor([&] { return !messages.empty(); }));
    EXPECT_EQ(messages, std::vector<std::string>{"ヘルプファイルのオープンに失敗しました。\n" + page});

    messages.clear();
    EXPECT_FALSE(ui.OpenWithDesktop(dir.File("missing.html")));
    EXPECT_TRUE(messages.empty());  // the caller tells of a missing page itself
}

TEST_F(QuarnAppTest, ClosingDuringAReadStillSavesTheSettings)
{
    // Large enough that the scan is still running when the window closes,
    // on every core of a fast machine (a sparse file: it takes no disk).
    const std::string big = dir.File("big.bin");
    {
        std::ofstream out(big, std::ios::binary);
        out.write("", 0);
    }
    std::filesystem::resize_file(big, uintmax_t{4} << 30);
    const std::string tim = dir.Write("a.tim", quarn::test::BuildTim({}));
    {
        CQuarnApp app;
        ASSERT_TRUE(app.InitInstance({big, tim}));
        app.Document()->m_set.scrollDraw = 0;  // a value that differs from the default
        EXPECT_FALSE(app.Document()->IsIdle());
        app.MainFrame()->close();
    }
    CRegistryKey key;
    ASSERT_TRUE(key.Open(kConfigKey, CRegistryKey::modeOpen));
    EXPECT_EQ(key.QueryDWORD("ScrollDraw", 1), 0u);
    EXPECT_EQ(key.QueryDWORD("WindowSave", 0), 1u);
    EXPECT_TRUE(key.Open(kWindowKey, CRegistryKey::modeOpen));
}

}  // namespace
