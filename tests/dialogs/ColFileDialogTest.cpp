/*
 * Drives the collection file dialog in its open and save forms against real files in a temporary
 * folder. For opening, small headers are written to disk, their rows are clicked in Qt's own file
 * list, and the description and count boxes are read back. For saving, the dialog runs modally
 * while a zero timer answers it, and the caller's choice structure is checked afterwards. The last
 * test compares the added rows with the file name row in both forms.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "common/QtWait.h"
#include "common/TimBuilder.h"
#include "dialogs/ColFileDialog.h"
#include "document/QuarnDoc.h"
#include "image/ByteOrder.h"
#include "res/Dialogs.h"
#include "res/Strings.h"

namespace quarn {
namespace {

using test::TempDir;

// A collection header with a description and an image count, and nothing after it.
std::vector<uint8_t> Header(const std::string& description, uint32_t count, uint16_t version = 0x0100)
{
    // The header is 84 bytes: magic at 0, version at 4, description at 6, count at 72. Starting
    // from zeros leaves the unwritten bytes, among them the rest of a short description, at zero.
    std::vector<uint8_t> bytes(84, 0);
    std::memcpy(bytes.data(), "QNRK", 4);
    Put16(bytes.data() + 4, version);
    // Copies at most 64 bytes, so a longer description ends at offset 70 and can't run into the
    // count at 72.
    std::memcpy(bytes.data() + 6, description.data(), std::min<size_t>(description.size(), 64));
    Put32(bytes.data() + 72, count);
    return bytes;
}

std::unique_ptr<CColFileDialog> MakeDialog(bool open, const TempDir& dir)
{
    // The folder is set after construction; the tests rely on the list showing exactly the files
    // they wrote there.
    auto dialog = std::make_unique<CColFileDialog>(open, "col", "", LoadStringText(str::CollectionFilter), nullptr);
    dialog->setDirectory(QString::fromStdString(dir.Path().string()));
    return dialog;
}

// Makes the file the current row of the chooser's list, as a click does.
void SelectRow(CColFileDialog& dialog, const std::string& path)
{
    // "listView" is the object name Qt gives the file list inside its non-native dialog.
    auto* list = dialog.findChild<QListView*>("listView");
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_TRUE(list && model);
    const QString p = QString::fromStdString(path);
    // QFileSystemModel reads folders in the background, so a new file has no index or visible
    // rectangle at first. Clicking before both exist would miss the row.
    ASSERT_TRUE(test::WaitFor([&] { return model->index(p).isValid() && list->visualRect(model->index(p)).isValid(); }));
    // Item views receive their mouse events on the viewport, and visualRect is in viewport
    // coordinates too.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(p)).center());
}

// Covers readable headers, files that are not collections and a folder. The last two kinds must
// leave both boxes empty.
TEST(ColFileDialog, OpenPanelShowsTheSelectedCollectionsHeader)
{
    TempDir dir;
    // Each row gives the file content and the two texts expected. The Shift-JIS bytes must show
    // the same text as the UTF-8 row, markup must appear literally, 0xFFFFFFFF must print unsigned
    // with separators, and 83 bytes is one short of a header.
    struct Row {
        std::string name;
        std::vector<uint8_t> bytes;  // empty: a folder
        QString description, count;
    } rows[] = {
        {"ok.col", Header("テスト", 1234), "テスト", "1,234"},
        {"v101.col", Header("newer", 7, 0x0101), "newer", "7"},  // only the magic is tested here
        {"sjis.col", Header(std::string("\x83\x65\x83\x58\x83\x67", 6), 2), "テスト", "2"},
        {"huge.col", Header("<b>many</b>", 0xFFFFFFFFu), "<b>many</b>", "4,294,967,295"},
        {"bad.bin", std::vector<uint8_t>(100, 'x'), "", ""},
        {"short.col", std::vector<uint8_t>(83, 0), "", ""},
        {"sub", {}, "", ""},
    };
    for (const Row& r : rows) {
        if (r.bytes.empty())
            std::filesystem::create_directory(dir.File(r.name));
        else
            dir.Write(r.name, r.bytes);
    }
    auto dialog = MakeDialog(true, dir);
    // With the collection filter in place, bad.bin would not be listed and its row could never be
    // clicked.
    dialog->setNameFilter("*");  // every row, folders and non-collections too
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_TRUE(dialog->DescriptionEdit()->isReadOnly());
    EXPECT_TRUE(dialog->CountEdit()->isReadOnly());
    for (const Row& r : rows) {
        // Each row follows one that shows something, so an emptied box is seen.
        SelectRow(*dialog, dir.File("ok.col"));
        SelectRow(*dialog, dir.File(r.name));
        EXPECT_EQ(dialog->DescriptionEdit()->text(), r.description) << r.name;
        EXPECT_EQ(dialog->CountEdit()->text(), r.count) << r.name;
    }
}

// Runs the save dialog modally; act gets it while it is up.
bool RunSave(const TempDir& dir, uint64_t count, CCollectionChoice& choice,
             const std::function<void(CColFileDialog*)>& act)
{
    // Queued before the modal call, so it runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CColFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
    // These three fields are the input; path and description are read by the tests as output after
    // the call returns.
    choice.forOpen = false;
    choice.imageCount = count;
    choice.startFolder = dir.Path().string();
    return RunCollectionFileDialog(nullptr, choice);
}

TEST(ColFileDialog, SavePanelShowsTheCountAndTakesTheDescriptionOnlyOnOk)
{
    TempDir dir;
    // The count comes from the caller, not from a file, and zero must show as "0" instead of an
    // empty box.
    for (const auto& [count, text] : {std::pair<uint64_t, const char*>{0, "0"}, {1234, "1,234"}}) {
        CCollectionChoice choice;
        EXPECT_FALSE(RunSave(dir, count, choice, [&](CColFileDialog* d) {
            EXPECT_EQ(d->CountEdit()->text(), QString::fromUtf8(text));
            EXPECT_TRUE(d->CountEdit()->isReadOnly());
            EXPECT_TRUE(d->DescriptionEdit()->text().isEmpty());
            EXPECT_FALSE(d->DescriptionEdit()->isReadOnly());
            QTest::keyClicks(d->DescriptionEdit(), "typed then cancelled");
            d->reject();
        }));
        EXPECT_TRUE(choice.path.empty());
        EXPECT_TRUE(choice.description.empty());
    }

    CCollectionChoice choice;
    EXPECT_TRUE(RunSave(dir, 3, choice, [&](CColFileDialog* d) {
        // Seventy characters go in and 63 are expected back, one fewer than the 64 bytes that the
        // description takes up in the header.
        d->DescriptionEdit()->setText(QString(70, 'd'));
        // The name has no extension; the path checked below ends in .col, so the dialog supplies
        // it.
        d->selectFile("zz");
        QMetaObject::invokeMethod(d, "accept");
    }));
    EXPECT_EQ(choice.path, dir.File("zz.col"));
    EXPECT_EQ(choice.description, std::string(63, 'd'));
}

TEST(ColFileDialog, PanelRowsLineUpWithTheFileNameRow)
{
    TempDir dir;
    for (bool open : {true, false}) {
        auto dialog = MakeDialog(open, dir);
        dialog->resize(700, 500);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // These are the object names Qt uses in its own dialog. They serve as the reference for
        // the added rows, so no pixel positions are written down here.
        auto* nameLabel = dialog->findChild<QLabel*>("fileNameLabel");
        auto* nameEdit = dialog->findChild<QLineEdit*>("fileNameEdit");
        auto* typeCombo = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_TRUE(nameLabel && nameEdit && typeCombo);
        // The added controls carry their resource number, in decimal, as object name.
        auto item = [&](int id) { return dialog->findChild<QWidget*>(QString::number(id)); };
        for (int id : {res::IDC_COL_DESCRIPTION_LABEL, res::IDC_COL_COUNT_LABEL}) {
            ASSERT_NE(item(id), nullptr);
            EXPECT_EQ(item(id)->x(), nameLabel->x()) << id;
            EXPECT_EQ(item(id)->width(), nameLabel->width()) << id;
            EXPECT_GT(item(id)->y(), typeCombo->geometry().bottom()) << id;
        }
        EXPECT_EQ(item(res::IDC_COL_DESCRIPTION)->x(), nameEdit->x());
        EXPECT_EQ(item(res::IDC_COL_DESCRIPTION)->width(), nameEdit->width());
        EXPECT_EQ(item(res::IDC_COL_COUNT)->x(), nameEdit->x());
        EXPECT_LT(item(res::IDC_COL_COUNT)->width(), nameEdit->width());
        EXPECT_GT(item(res::IDC_COL_COUNT)->y(), item(res::IDC_COL_DESCRIPTION)->geometry().bottom());
        // The mnemonics reach the boxes.
        EXPECT_EQ(qobject_cast<QLabel*>(item(res::IDC_COL_DESCRIPTION_LABEL))->buddy(),
                  item(res::IDC_COL_DESCRIPTION));
        EXPECT_EQ(qobject_cast<QLabel*>(item(res::IDC_COL_COUNT_LABEL))->buddy(), item(res::IDC_COL_COUNT));
    }
}

}  // namespace
}  // namespace quarn
