// The commands that export many images, and their dialog.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <filesystem>
#include <memory>
#include <set>

#include "common/KeepingSink.h"
#include "common/QtWait.h"
#include "common/TimBuilder.h"
#include "dialogs/BatchExportCommands.h"
#include "dialogs/ExportDlg.h"
#include "document/Commands.h"
#include "document/QuarnDoc.h"
#include "platform/Event.h"
#include "reader/ReadProgress.h"
#include "reader/ScanEngine.h"
#include "res/CommandIds.h"
#include "ui/MessageBox.h"

using namespace quarn;
using quarn::test::TempDir;
using quarn::test::WaitFor;

namespace {

// Drives the batch export commands and their dialog against a real document whose images come from
// scanning small generated TIM files. The fixture redirects the settings store, collects message
// box texts and fills a command table; AddFile then puts scanned images into the document's
// results, and each exporting dialog gets a callback that collects them for the chosen naming.
// Tests start the dialog, wait until its summary exists, and compare that with the output folder.
// The reader's idle event stands for "no read runs", so resetting it disables the commands without
// a real read.
class ExportDlgTest : public ::testing::Test {
protected:
    ExportDlgTest()
    {
        // Must come before the document is built: a document takes its settings from the store
        // when constructed, and QSettings objects made earlier would keep the old path.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(store.File("")));
        doc = std::make_unique<CQuarnDoc>();
        SetMessageBoxHook([this](const std::string& text) { messages.push_back(text); });
        AddBatchExportCommands(table, *doc, nullptr);
    }
    ~ExportDlgTest() override
    {
        // The hook captures this and writes to messages, so it is taken away before the members
        // go.
        SetMessageBoxHook({});
        // The document is null when a test has already destroyed it. Otherwise the reader is left
        // idle, even if a test ended with the event reset.
        if (doc)
            doc->Reader().IdleEvent().Set();
    }

    // A file of `count` 16-bit images placed in VRAM, scanned into the document.
    std::vector<std::vector<uint8_t>> AddFile(const std::string& name, int count, uint16_t size = 8)
    {
        std::vector<std::vector<uint8_t>> tims;
        // Three bytes ahead of the first image, so the scan has to find it at offset 3 and not at
        // the start.
        std::vector<uint8_t> data(3, 0);
        for (int i = 0; i < count; ++i) {
            test::TimShape s{16, 0, 0, static_cast<uint16_t>(100 + i), 200, size, size};
            // Images differ in fill and in VRAM x, so one exported under another's name would not
            // compare equal. The fill repeats after 256 images.
            s.fill = static_cast<uint8_t>(i);
            tims.push_back(test::BuildTim(s));
            data.insert(data.end(), tims.back().begin(), tims.back().end());
        }
        CReadProgress progress;
        CManualResetEvent abort(false);
        test::CKeepingSink sink;
        // The scan runs to its end within this call; the progress, the abort event and the sink
        // are locals, and callers use the document's images right after.
        CScanEngine(doc->m_results, progress, abort).ScanFiles({src.Write(name, data)}, CScanOptions{}, sink);
        return tims;
    }

    // The id must be one that AddBatchExportCommands registered, as the found command is used
    // without a check.
    bool Enabled(unsigned id) { return table.Find(id)->State(id).IsEnabled(); }

    static std::set<std::string> Names(const std::filesystem::path& folder)
    {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.insert(e.path().filename().string());
        return names;
    }

    // Members are destroyed in reverse order: the table goes before the document its commands were
    // made for, and the folders, the settings store among them, outlast both.
    TempDir store, src, out;
    std::unique_ptr<CQuarnDoc> doc;
    CCommandTable table;
    std::vector<std::string> messages;
};

// Each command is enabled when it has something to export and no read runs.
TEST_F(ExportDlgTest, EachCommandHasSomethingToExportAndNoReadRuns)
{
    const unsigned ids[3] = {cmd::ExportAll, cmd::ExportFile, cmd::ExportMarked};
    auto states = [&] {
        std::vector<bool> on;
        for (unsigned id : ids)
            on.push_back(Enabled(id));
        return on;
    };
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
    AddFile("A.DAT", 3);
    AddFile("B.DAT", 2);
    EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
    // A.DAT holds images 0 to 2, so index 3 is the first image of B.DAT. Exporting a file needs a
    // current image to tell which file is meant.
    doc->SelectImage(3);
    EXPECT_EQ(states(), (std::vector<bool>{true, true, false}));
    doc->m_marks.Toggle(0);
    EXPECT_EQ(states(), (std::vector<bool>{true, true, true}));
    // Results, selection and marks are all unchanged; the read alone turns the three commands off.
    doc->Reader().IdleEvent().Reset();
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
    doc->Reader().IdleEvent().Set();

    // What each takes: everything, the current image's file, the marks.
    EXPECT_EQ(AllImages(*doc).count, 5u);
    // The file of image 3 covers indices 3 and 4; index 2 is the last image of A.DAT and must stay
    // out.
    const CExportChoice file = ImagesOfCurrentFile(*doc);
    EXPECT_EQ(file.count, 2u);
    EXPECT_FALSE(file.chosen(2));
    EXPECT_TRUE(file.chosen(3) && file.chosen(4));
    doc->m_marks.Toggle(4);
    const CExportChoice marked = MarkedImages(*doc);
    EXPECT_EQ(marked.count, 2u);
    EXPECT_TRUE(marked.chosen(0) && marked.chosen(4) && !marked.chosen(3));
}

TEST_F(ExportDlgTest, ExportsWithTheChoicesAndRemembersThem)
{
    const auto tims = AddFile("GAME.DAT", 3);
    doc->m_set.exportFolder = out.Path().string();
    doc->m_set.exportFormat = 3;
    CExportDlg dialog(doc->m_set, 3,
                      [this](ExportNaming naming) {
                          return CollectExportImages(doc->m_results, [](size_t) { return true; }, naming, nullptr);
                      });
    dialog.show();
    EXPECT_EQ(dialog.FolderEdit()->text().toStdString(), out.Path().string());
    EXPECT_EQ(dialog.FormatBox()->currentIndex(), 3);
    EXPECT_FALSE(dialog.PaletteGroup()->button(0)->isEnabled());  // a TIM holds all its palettes
    // The palette choice follows the format at once. Index 3 is put back before the start, since
    // the files checked below are TIMs.
    dialog.FormatBox()->setCurrentIndex(0);
    EXPECT_TRUE(dialog.PaletteGroup()->button(0)->isEnabled());
    dialog.FormatBox()->setCurrentIndex(3);

    QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
    // The summary pointer stays null until the export has ended, which makes it the signal to wait
    // for. It is dereferenced next, hence the assertion.
    ASSERT_TRUE(WaitFor([&] { return dialog.Summary() != nullptr; }));
    EXPECT_EQ(dialog.Summary()->written, 3u);
    EXPECT_EQ(dialog.ProgressBar()->value(), 3);
    EXPECT_NE(dialog.ProgressLabel()->text().indexOf(QStringLiteral("3/3")), -1);
    EXPECT_NE(dialog.SummaryLabel()->text().indexOf(QStringLiteral("書き出した画像：3 枚")), -1)
        << dialog.SummaryLabel()->text().toStdString();
    EXPECT_EQ(dialog.CancelButton()->text(), QStringLiteral("閉じる"));
    // Numbers in file names count from 1, so GAME_2 is the image at index 1.
    EXPECT_EQ(test::ReadAll(out.File("GAME_2.tim")), tims[1]);
    EXPECT_TRUE(messages.empty());

    // The choices are kept for the next time, in the settings store.
    EXPECT_EQ(doc->m_set.exportFormat, 3u);
    doc->m_set.exportNames = 1;
    // Destroying the document is what writes its settings, including the name choice set just
    // above, so it has to happen before the next document reads the store.
    doc.reset();
    CQuarnDoc again;
    EXPECT_EQ(again.m_set.exportFolder, out.Path().string());
    EXPECT_EQ(again.m_set.exportFormat, 3u);
    EXPECT_EQ(again.m_set.exportNames, 1u);
    CExportDlg next(again.m_set, 0, {});
    EXPECT_EQ(next.NameGroup()->checkedId(), 1);
    EXPECT_EQ(next.FolderEdit()->text().toStdString(), out.Path().string());
}

TEST_F(ExportDlgTest, CancelStopsPartWayAndTheSummarySaysSo)
{
    // 2000 images on a single thread leave plenty to do when Cancel is clicked straight after the
    // start.
    AddFile("MANY.DAT", 2000, 32);
    doc->m_set.exportFolder = out.Path().string();
    CExportDlg dialog(doc->m_set, 2000, [this](ExportNaming naming) {
        return CollectExportImages(doc->m_results, [](size_t) { return true; }, naming, nullptr);
    });
    dialog.SetThreads(1);
    dialog.show();
    dialog.StartExport();
    ASSERT_TRUE(dialog.Running());
    // The same button has two roles: during the export it asks for a stop, and once the summary
    // shows it closes the dialog, as the second click below does.
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return dialog.Summary() != nullptr; }));
    EXPECT_TRUE(dialog.isVisible());  // the summary shows until the user closes it
    EXPECT_EQ(dialog.Summary()->stop, ExportStop::Cancelled);
    EXPECT_GT(dialog.Summary()->skipped, 0u);
    // The folder holds exactly the files the summary counts, so the cancel left no extra or
    // temporary file behind.
    EXPECT_EQ(Names(out.Path()).size(), dialog.Summary()->files);
    EXPECT_NE(dialog.SummaryLabel()->text().indexOf(QStringLiteral("中止")), -1);
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

// A folder that takes nothing is told once, not once per image.
TEST_F(ExportDlgTest, AFolderThatCannotBeWrittenIsToldOnce)
{
    AddFile("GAME.DAT", 20);
    // An existing plain file used as the folder path: the path is there, but nothing can be
    // created below it.
    const std::string notFolder = out.Write("file", {1});
    CExportDlg dialog(doc->m_set, 20, [this](ExportNaming naming) {
        return CollectExportImages(doc->m_results, [](size_t) { return true; }, naming, nullptr);
    });
    dialog.show();
    dialog.FolderEdit()->setText(QString::fromStdString(notFolder));
    dialog.StartExport();
    ASSERT_TRUE(WaitFor([&] { return dialog.Summary() != nullptr; }));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(notFolder), std::string::npos) << messages[0];
    // The images count as skipped, since the folder's failure stopped the export as a whole.
    EXPECT_EQ(dialog.Summary()->skipped, 20u);

    // No folder at all: the same message, and nothing starts.
    messages.clear();
    // This dialog has no function to collect images with; the empty folder alone must be enough to
    // refuse the start.
    CExportDlg empty(doc->m_set, 20, {});
    empty.FolderEdit()->clear();
    empty.StartExport();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(empty.Running());
}

}  // namespace
