// The environment settings sheet: page memory, Apply, the association page.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/QtWait.h"
#include "dialogs/ColorButton.h"
#include "dialogs/ColorChooser.h"
#include "dialogs/EnvSheet.h"
#include "document/DocTestSupport.h"
#include "res/Texts.h"
#include "shell/FileAssociation.h"
#include "ui/MessageBox.h"

using namespace quarn;

namespace {

// Replaces the main window for the document: it stores the window-save value and counts repaints,
// so the tests can tell when a setting was handed over and whether it caused a redraw.
class FrameUi : public test::FakeUi {
public:
    uint32_t WindowSave() const override { return windowSave; }
    void SetWindowSave(uint32_t value) override { windowSave = value; }
    void RepaintMainWindow() override { ++repaints; }
    uint32_t windowSave = 1;
    int repaints = 0;
};

// Connects a document to the fake window and collects message box texts instead of showing them,
// since a real box would block the test.
class EnvSheetTest : public test::StoreTest {
protected:
    EnvSheetTest()
    {
        doc.SetUi(&ui);
        SetMessageBoxHook([this](const std::string& text) { messages.push_back(text); });
    }
    ~EnvSheetTest() override
    {
        // The hook captures this fixture and a test's factory captures that test's locals. Both
        // are set globally, so they are removed here before later tests could call into destroyed
        // objects.
        SetMessageBoxHook({});
        SetFileAssociationFactory({});
        // The document is told to let go of the fake window before either member is destroyed.
        doc.SetUi(nullptr);
    }

    // Runs the command with act done on the sheet once it is up.
    void RunWith(const std::function<void(CPsOption&)>& act)
    {
        // Stays false if the callback never ran or stopped at its ASSERT, so a sheet that failed
        // to open can't pass unnoticed.
        bool acted = false;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(test::WaitFor([] { return qobject_cast<CPsOption*>(QApplication::activeModalWidget()); }));
            auto* sheet = qobject_cast<CPsOption*>(QApplication::activeModalWidget());
            // Read before `act` gets the sheet, because `act` may switch the page.
            openedOn = sheet->Tabs()->currentIndex();
            act(*sheet);
            acted = true;
        });
        // Blocks until the sheet closes, so `act` has to end by closing it.
        RunEnvironmentCommand(doc, nullptr);
        EXPECT_TRUE(acted);
    }

    FrameUi ui;
    CQuarnDoc doc;
    std::vector<std::string> messages;
    int openedOn = -1;
};

// The page is stored only when the sheet ends with OK. The cases switch forwards and backwards,
// and the second one shows that a page merely visited before Cancel is forgotten.
TEST_F(EnvSheetTest, RemembersThePageOnlyThroughOk)
{
    struct Case {
        int start;
        int switchTo;
        bool ok;
        int opened, after;
    };
    const Case cases[] = {
        {0, 1, true, 0, 1},
        {0, 1, false, 0, 0},
        {1, 1, false, 1, 1},
        {1, 0, true, 1, 0},
    };
    for (const Case& c : cases) {
        doc.m_nSheetPage = c.start;
        RunWith([&](CPsOption& sheet) {
            sheet.Tabs()->setCurrentIndex(c.switchTo);
            // Buttons are looked up by id: 1 is OK and 2 is Cancel.
            QTest::mouseClick(sheet.Button(c.ok ? 1 : 2), Qt::LeftButton);
        });
        EXPECT_EQ(openedOn, c.opened);
        EXPECT_EQ(doc.m_nSheetPage, c.after) << c.start << c.switchTo << c.ok;
    }
}

// Follows one value through three states: changed on the page only, handed on by Apply, and kept
// when the sheet is then cancelled.
TEST_F(EnvSheetTest, ApplyHandsTheWindowValueOnAtOnceAndCancelKeepsIt)
{
    ui.windowSave = 1;
    RunWith([&](CPsOption& sheet) {
        QPushButton* apply = sheet.Button(CPsOption::kApplyId);
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_TRUE(sheet.ScreenPage()->WindowSaveBox()->isChecked());
        QTest::mouseClick(sheet.ScreenPage()->WindowSaveBox(), Qt::LeftButton);
        EXPECT_TRUE(apply->isEnabled());
        EXPECT_EQ(ui.windowSave, 1u) << "nothing before Apply";
        QTest::mouseClick(apply, Qt::LeftButton);
        EXPECT_EQ(ui.windowSave, 0u);
        EXPECT_FALSE(apply->isEnabled());
        // The repaint belongs to the background colour alone, so applying a different setting must
        // not redraw the main window.
        EXPECT_EQ(ui.repaints, 0) << "the colour did not change";
        QTest::mouseClick(sheet.Button(2), Qt::LeftButton);
    });
    EXPECT_EQ(ui.windowSave, 0u) << "Cancel does not undo an Apply";
}

// Clicks the page's swatch and lets act answer the chooser it opens.
void ChooseWith(CPpOption1* page, const std::function<void(CQuarnColorDialog*)>& act)
{
    // The chooser is modal on top of the sheet, which is modal already. The wait goes on until the
    // active modal widget is really the chooser, because the sheet is the active one before that.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(test::WaitFor([] { return qobject_cast<CQuarnColorDialog*>(QApplication::activeModalWidget()); }));
        act(qobject_cast<CQuarnColorDialog*>(QApplication::activeModalWidget()));
    });
    // This click returns only after the chooser has closed, so callers can check the page right
    // away.
    QTest::mouseClick(page->ColourButton(), Qt::LeftButton);
}

TEST_F(EnvSheetTest, ColourAppliesWhileTheSheetStaysOpen)
{
    doc.m_set.infoBackColor = 0x00112233;
    RunWith([&](CPsOption& sheet) {
        CPpOption1* page = sheet.ScreenPage();
        QPushButton* apply = sheet.Button(CPsOption::kApplyId);
        // 0x00112233 has 0x33 = 51 in the red byte, 0x22 = 34 in green and 0x11 = 17 in blue.
        EXPECT_EQ(page->ColourText()->text(), QStringLiteral("現在の色： RGB( 51, 34, 17 )"));
        EXPECT_EQ(page->ColourButton()->Color(), 0x00112233u);

        ChooseWith(page, [](CQuarnColorDialog* d) {
            d->setCurrentColor(QColor(1, 2, 3));
            d->reject();
        });
        EXPECT_FALSE(apply->isEnabled()) << "a cancelled chooser marks nothing";
        EXPECT_EQ(page->ColourButton()->Color(), 0x00112233u);

        ChooseWith(page, [](CQuarnColorDialog* d) {
            d->setCurrentColor(QColor(255, 128, 0));
            d->accept();
        });
        EXPECT_TRUE(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        EXPECT_EQ(doc.m_set.infoBackColor, 0x000080FFu);
        // One Apply with a changed colour gives one repaint. Neither the cancelled chooser nor the
        // accepted one caused any by itself.
        EXPECT_EQ(ui.repaints, 1);
        EXPECT_TRUE(sheet.isVisible());

        // The system button closes the chooser too, so no accept() follows. The page shows the new
        // text at once, but the document takes the value only with the next Apply.
        ChooseWith(page, [](CQuarnColorDialog* d) { QTest::mouseClick(d->SysColorButton(), Qt::LeftButton); });
        EXPECT_EQ(page->ColourText()->text(), QStringLiteral("現在の色： システムウィンドウ色"));
        QTest::mouseClick(apply, Qt::LeftButton);
        EXPECT_EQ(doc.m_set.infoBackColor, kSystemWindowColour);
        EXPECT_EQ(ui.repaints, 2);
        QTest::mouseClick(sheet.Button(2), Qt::LeftButton);
    });
    EXPECT_EQ(doc.m_set.infoBackColor, kSystemWindowColour) << "Cancel does not undo an Apply";
}

TEST_F(EnvSheetTest, ApplyingTheSameValuesTwiceRepaintsOnce)
{
    // Starts from the document's current values, so everything that isn't changed below is applied
    // as it already was.
    CEnvironmentValues v = doc.EnvironmentValues();
    v.backColour = 0x00336699;
    v.customColours[3] = 0x00010203;
    doc.ApplyEnvironment(v);
    // By now the document holds the same colour, so this call finds no difference and must not
    // repaint.
    doc.ApplyEnvironment(v);
    EXPECT_EQ(doc.m_set.infoBackColor, 0x00336699u);
    EXPECT_EQ(doc.m_set.customColors[3], 0x00010203u);
    EXPECT_EQ(ui.repaints, 1);
}

TEST_F(EnvSheetTest, AssociateButtonFollowsTheIconSelection)
{
    CPpOption2 page;
    page.resize(page.size());
    page.show();
    QListWidget* list = page.IconList();
    ASSERT_GT(list->count(), 0);
    // No icon is chosen at the start, so there is nothing yet that could be associated.
    EXPECT_FALSE(page.AssociateButton()->isEnabled());
    const QRect item = list->visualItemRect(list->item(list->count() - 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_TRUE(page.AssociateButton()->isEnabled());
    // Three pixels in from the lower right corner of the viewport, where the test expects no icon
    // to lie.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->viewport()->width() - 3,
                                                                      list->viewport()->height() - 3));
    EXPECT_FALSE(page.AssociateButton()->isEnabled()) << "a click on empty space clears the choice";
}

// Stands in for the desktop's update tools: the MIME database takes our package.
class WorkingTools : public ICommandRunner {
public:
    Result Run(const std::string& program, const std::vector<std::string>& args, std::string*) override
    {
        // Only this program leaves a trace: a `types` file naming image/x-tim in the folder given
        // as its first argument. The temporary stream is closed at the end of the statement, so
        // the file is complete when Run returns. Other programs just report success.
        if (program == "update-mime-database")
            std::ofstream(args.at(0) + "/types") << "image/x-tim\n";
        return Result::Ok;
    }
};

TEST_F(EnvSheetTest, AssociationWithTheChosenIconSaysItIsDone)
{
    test::TempDir dir;
    const std::string program = dir.File("quarn");
    { std::ofstream(program) << "#!/bin/sh\n"; }
    // The owner needs execute permission on the script for it to be a program that can be started.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const CXdgDirs dirs{dir.File("data"), dir.File("config"), {}};
    // A new association object is built on each call, with its own runner, because ownership
    // passes to the caller.
    SetFileAssociationFactory(
        [&] { return std::make_unique<CFileAssociation>(dirs, program, std::make_unique<WorkingTools>()); });
    CPpOption2 page;
    page.show();
    ASSERT_GE(page.IconList()->count(), 3);
    // Index 2 twice covers registering the same icon again, and the step to 1 covers replacing it
    // by another.
    for (int icon : {2, 2, 1}) {
        page.IconList()->setCurrentRow(icon);
        messages.clear();
        QTest::mouseClick(page.AssociateButton(), Qt::LeftButton);
        EXPECT_EQ(messages, std::vector<std::string>{res::kAssociationDone}) << icon;
        // The status is read through a separate object on the same folders, so the index comes
        // from what the registration left there and not from the memory of the object that wrote
        // it.
        EXPECT_EQ(CFileAssociation(dirs, program).Status().iconIndex, icon) << "registering again overwrites";
    }
}

TEST_F(EnvSheetTest, FailedAssociationShowsThePageMessage)
{
    // A data folder that is a file: nothing can be written under it.
    test::TempDir dir;
    const std::string blocker = dir.File("data");
    { std::ofstream(blocker) << "x"; }
    // The configuration folder lies in the usable temporary directory, so the failure comes from
    // the data folder alone.
    SetFileAssociationFactory([&] {
        return std::make_unique<CFileAssociation>(CXdgDirs{blocker, dir.File("config"), {}});
    });
    CPpOption2 page;
    page.show();
    page.IconList()->setCurrentRow(0);
    QTest::mouseClick(page.AssociateButton(), Qt::LeftButton);
    // An ASSERT, because the next line reads the first message and needs it to exist.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], res::kAssociationFailed);
}

}  // namespace
