// The browse options panel and the folder chooser that carries it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

#include "common/TimBuilder.h"
#include "dialogs/BrowseOptionDlg.h"
#include "dialogs/FolderChooser.h"
#include "res/Dialogs.h"
#include "ui/RecentFolders.h"

using namespace quarn;

namespace {

// Compares field by field so that a whole set of panel values can be checked in one expectation.
// The brace lists in these tests give the values in the order subFolder, ext, mov, str.
bool Same(const CFolderPanelValues& a, const CFolderPanelValues& b)
{
    return a.subFolder == b.subFolder && a.ext == b.ext && a.mov == b.mov && a.str == b.str;
}

// Being enabled and being ticked are separate states here: switching the exclusion box greys or
// frees the movie boxes without touching their ticks.
TEST(BrowseOption, MovieBoxesFollowTheExclusionBoxButKeepTheirTicks)
{
    // Exclusion starts off while both movie boxes start ticked, which is the combination where a
    // greyed box must still show its tick.
    const CFolderPanelValues in{true, false, true, true};
    CBrowseOptionDlg panel(in);
    EXPECT_TRUE(panel.Box(res::IDC_SUBFOLDER)->isChecked());
    EXPECT_FALSE(panel.Box(res::IDC_EXT)->isChecked());
    for (int id : {res::IDC_STR, res::IDC_MOV}) {
        EXPECT_FALSE(panel.Box(id)->isEnabled()) << id;
        EXPECT_TRUE(panel.Box(id)->isChecked()) << id;
    }
    panel.show();
    QTest::mouseClick(panel.Box(res::IDC_EXT), Qt::LeftButton);
    EXPECT_TRUE(panel.Box(res::IDC_STR)->isEnabled());
    EXPECT_TRUE(panel.Box(res::IDC_MOV)->isEnabled());
    // The movie box can only be clicked while exclusion is on, so its tick is cleared between the
    // two exclusion clicks. The last click then greys it again with the new state inside.
    QTest::mouseClick(panel.Box(res::IDC_MOV), Qt::LeftButton);
    QTest::mouseClick(panel.Box(res::IDC_EXT), Qt::LeftButton);
    EXPECT_FALSE(panel.Box(res::IDC_MOV)->isEnabled());
    // Disabled boxes still hand their values on.
    panel.UpdateData();
    // Against the starting values only mov differs. The exclusion box was clicked twice and is
    // back to off, and str keeps its tick although its box is disabled.
    EXPECT_TRUE(Same(panel.Values(), CFolderPanelValues{true, false, false, true}));
}

// The enabled state must be right from construction, without waiting for a first click on the
// exclusion box.
TEST(BrowseOption, ExclusionOnEnablesTheMovieBoxesAtOnce)
{
    CBrowseOptionDlg panel(CFolderPanelValues{false, true, false, false});
    EXPECT_TRUE(panel.Box(res::IDC_STR)->isEnabled());
    EXPECT_TRUE(panel.Box(res::IDC_MOV)->isEnabled());
}

TEST(FolderChooser, PanelSitsAboveTheButtons)
{
    CBrowseOptionDlg* panel = nullptr;
    std::unique_ptr<QFileDialog> dialog(CreateFolderChooser(nullptr, "", CFolderPanelValues{}, &panel));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("フォルダで開く"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    // The panel is a Qt widget placed inside the dialog, and the button box is looked up as a
    // child; both need Qt's own dialog, because a native one has no such widgets.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    dialog->show();
    // Geometry is compared only after the window is exposed, when the layout has given the widgets
    // their final places.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->parentWidget(), dialog.get());
    EXPECT_LE(panel->geometry().bottom(), buttons->geometry().top());
}

// Runs the chooser modally; `act` gets the open dialog and its panel.
bool RunChooser(std::string& folder, CFolderPanelValues& values,
                const std::function<void(QFileDialog*, CBrowseOptionDlg*)>& act)
{
    // The zero timer can't fire until an event loop runs, which happens inside the blocking call
    // below. That call also keeps the captured references valid while the callback uses them.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog, dialog->findChild<CBrowseOptionDlg*>());
    });
    return ChooseFolderWithOptions(nullptr, folder, values);
}

// The first run changes a box and rejects, the second accepts, so the same edit is seen once
// dropped and once delivered.
TEST(FolderChooser, ValuesReachTheCallerOnlyAfterOk)
{
    quarn::test::TempDir dir;
    std::filesystem::create_directory(dir.File("pick"));
    const std::string pick = dir.File("pick");

    std::string folder = pick;
    CFolderPanelValues values{};
    EXPECT_FALSE(RunChooser(folder, values, [](QFileDialog* d, CBrowseOptionDlg* p) {
        p->Box(res::IDC_SUBFOLDER)->setChecked(true);
        d->reject();
    }));
    EXPECT_TRUE(Same(values, CFolderPanelValues{}));
    EXPECT_EQ(folder, pick);

    // The second run starts in the parent folder, so finding `pick` afterwards shows that the
    // choice was written back and is not just the starting value.
    folder = dir.Path().string();
    EXPECT_TRUE(RunChooser(folder, values, [&](QFileDialog* d, CBrowseOptionDlg* p) {
        p->Box(res::IDC_SUBFOLDER)->setChecked(true);
        p->Box(res::IDC_EXT)->setChecked(true);
        d->setDirectory(QString::fromStdString(pick));
        d->selectFile(QString::fromStdString(pick));
        // accept() is protected in QFileDialog, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(d, "accept");
    }));
    EXPECT_TRUE(Same(values, CFolderPanelValues{true, true, false, false}));
    EXPECT_EQ(folder, pick);
}

TEST(OpenDialog, FiltersOfTheStringTable)
{
    std::unique_ptr<QFileDialog> dialog(CreateOpenFileDialog(nullptr));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles) << "several files at once, as drops and the command line take them";
    EXPECT_EQ(dialog->nameFilters().size(), 2);
    EXPECT_TRUE(dialog->testOption(QFileDialog::HideNameFilterDetails));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("開く"));
}

// Open starts in the folder a file dialog last used in this run, not in the
// folder the program was started from; a cancelled dialog moves nothing.
TEST(OpenDialog, StartsWhereTheLastFileWasChosen)
{
    // The remembered folder outlives a single dialog. Clearing it first makes the home folder the
    // expected start, whatever ran earlier in the same process.
    ForgetRecentFolders();
    quarn::test::TempDir dir;
    std::filesystem::create_directory(dir.File("disc"));
    const std::string file = dir.Write("disc/GAME.BIN", {1, 2, 3});
    EXPECT_EQ(std::unique_ptr<QFileDialog>(CreateOpenFileDialog(nullptr))->directory(), QDir::home());

    // Shows the open dialog, lets `answer` respond to it and returns the chosen path, or an empty
    // string when the dialog was cancelled. The callback is copied into the timer's lambda, so it
    // doesn't depend on the parameter's lifetime.
    auto run = [](std::function<void(QFileDialog*)> answer) {
        QTimer::singleShot(0, [answer] { answer(qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); });
        std::string path;
        return ChooseOpenFilePath(nullptr, path) ? path : std::string();
    };
    EXPECT_EQ(run([&](QFileDialog* d) {
        d->selectFile(QString::fromStdString(file));
        QMetaObject::invokeMethod(d, "accept");
    }), file);
    const QDir disc(QString::fromStdString(dir.File("disc")));
    // A new dialog is created for each look at the starting folder, because the folder is picked
    // when the dialog is made.
    EXPECT_EQ(std::unique_ptr<QFileDialog>(CreateOpenFileDialog(nullptr))->directory(), disc);

    EXPECT_EQ(run([&](QFileDialog* d) {
        // The cancelled dialog is moved to another folder before it is rejected. The next one must
        // still start in `disc`, so browsing alone doesn't count as use.
        d->setDirectory(QString::fromStdString(dir.Path().string()));
        d->reject();
    }), "");
    EXPECT_EQ(std::unique_ptr<QFileDialog>(CreateOpenFileDialog(nullptr))->directory(), disc);

    // Open Folder's choice is a folder used as well.
    std::string folder = dir.Path().string();
    CFolderPanelValues values{};
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The dialog stands in the parent and has `disc` selected, so the folder to remember is
        // the selected one, not the one being listed.
        d->setDirectory(QString::fromStdString(dir.Path().string()));
        d->selectFile(QString::fromStdString(dir.File("disc")));
        QMetaObject::invokeMethod(d, "accept");
    });
    ASSERT_TRUE(ChooseFolderWithOptions(nullptr, folder, values));
    EXPECT_EQ(std::unique_ptr<QFileDialog>(CreateOpenFileDialog(nullptr))->directory().absolutePath(),
              QString::fromStdString(dir.File("disc")));
    // Leaves no remembered folder behind that points into the temporary directory of this test.
    ForgetRecentFolders();
}

}  // namespace
