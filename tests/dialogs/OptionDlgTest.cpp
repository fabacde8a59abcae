// The options dialog and what its OK does to the document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <optional>

#include "dialogs/OptionDlg.h"
#include "document/DocTestSupport.h"
#include "res/Strings.h"
#include "ui/DialogBuilder.h"
#include "ui/MessageBox.h"
#include "ui/UpDown.h"

using namespace quarn;

namespace {

// Checks the options dialog by itself, then how the document takes its values. The dialog tests
// open COptionDlg with preset members, work its controls with simulated clicks and keys, and read
// the members back after OK. The command tests leave the dialog out and hand COptionValues
// straight to CQuarnDoc::ApplyOptions, where AnsweringUi supplies the Yes or No and HintLog
// records the hints the document sends. Both halves deal with the same three values: the additive
// flag, the buffer size and the picture size.
class OptionDlgTest : public testing::Test {
protected:
    OptionDlgTest()
    {
        SetMessageBoxHook([this](const std::string& text) { prompts.push_back(text); });
    }
    ~OptionDlgTest() override { SetMessageBoxHook({}); }

    // A dialog shown with these values, as the command fills it.
    std::unique_ptr<COptionDlg> Open(int add, int64_t mb, int size)
    {
        // The members are set after construction and before show(), so the controls must have
        // taken them over by the time the dialog is visible.
        auto dlg = std::make_unique<COptionDlg>();
        dlg->m_nAdd = add;
        dlg->m_nBufferMB = mb;
        dlg->m_nPicSize = size;
        dlg->show();
        return dlg;
    }
    // Gives null when the id belongs to a control that is not a radio button.
    QRadioButton* Radio(COptionDlg& dlg, int id) { return qobject_cast<QRadioButton*>(DialogItem(&dlg, id)); }

    std::vector<std::string> prompts;
};

// One pixel is enough. The limits leave room for smoothed text edges, while a grey, black or white
// pixel has equal channels and cannot pass.
bool HasRed(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                return true;
        }
    return false;
}

TEST_F(OptionDlgTest, OpensWithTheValuesAndOnlyTheWarningInRed)
{
    auto dlg = Open(0, 1, 0);
    EXPECT_TRUE(Radio(*dlg, COptionDlg::IDC_SIZE_NORMAL)->isChecked());
    EXPECT_FALSE(Radio(*dlg, COptionDlg::IDC_SIZE_LARGE)->isChecked());
    EXPECT_EQ(dlg->BufferEdit()->text(), "1");
    EXPECT_FALSE(dlg->AddBox()->isChecked());
    EXPECT_TRUE(HasRed(DialogItem(dlg.get(), COptionDlg::IDC_WARNING)->grab().toImage()));
    // Labels with an object name are left out, the warning among them, and so are empty ones; what
    // remains is the plain text that must not be red.
    for (QLabel* other : dlg->findChildren<QLabel*>()) {
        if (other->objectName().isEmpty() && !other->text().isEmpty()) {
            EXPECT_FALSE(HasRed(other->grab().toImage())) << other->text().toStdString();
        }
    }

    auto stored = Open(1, 9, 2);
    EXPECT_TRUE(Radio(*stored, COptionDlg::IDC_SIZE_LARGEST)->isChecked());
    EXPECT_TRUE(stored->AddBox()->isChecked());
    EXPECT_EQ(stored->BufferEdit()->text(), "9") << "a stored value outside 1 to 5 is shown as it is";
}

TEST_F(OptionDlgTest, BufferSizeMustBeAWholeNumberFromOneToFive)
{
    struct Case {
        const char* text;
        std::optional<int> accepted;  // empty: refused
    };
    // Blanks around the number and a leading plus are accepted, so " 3 " gives 3 and "+1" gives 1.
    // Trailing letters and fractions are refused whole, and 99999999999, too large for 32 bits,
    // must not wrap into the range.
    const Case cases[] = {
        {"0", {}}, {"6", {}}, {"abc", {}}, {"", {}}, {"-1", {}}, {"99999999999", {}}, {"3x", {}}, {"2.5", {}},
        {" 3 ", 3}, {"5", 5}, {"+1", 1},
    };
    for (const Case& c : cases) {
        prompts.clear();
        auto dlg = Open(0, 1, 0);
        dlg->BufferEdit()->setText(QString::fromUtf8(c.text));
        // Ticked in every case as a probe: m_nAdd becomes 1 if OK reads the controls back and
        // stays 0 if the refusal comes first.
        dlg->AddBox()->setChecked(true);
        QTest::mouseClick(DialogItem(dlg.get(), 1), Qt::LeftButton);
        if (c.accepted) {
            EXPECT_EQ(dlg->result(), QDialog::Accepted) << c.text;
            EXPECT_EQ(dlg->m_nBufferMB, *c.accepted) << c.text;
            EXPECT_EQ(dlg->m_nAdd, 1);
            EXPECT_TRUE(prompts.empty()) << c.text;
        } else {
            EXPECT_TRUE(dlg->isVisible()) << c.text;
            ASSERT_EQ(prompts.size(), 1u) << c.text;
            // The whole text is selected and has the focus, so typing replaces the bad value. For
            // the empty text both sides are empty.
            EXPECT_EQ(dlg->BufferEdit()->selectedText(), dlg->BufferEdit()->text()) << c.text;
            EXPECT_EQ(dlg->focusWidget(), dlg->BufferEdit()) << c.text;
            EXPECT_EQ(dlg->m_nAdd, 0) << "nothing is read back from a refused OK: " << c.text;
        }
    }
}

TEST_F(OptionDlgTest, ChangingTheSizeAndBackCountsAsNoChange)
{
    // Opens at 1, the large size, then goes to the largest and back. OK reports the button checked
    // at that moment, not that buttons were clicked.
    auto dlg = Open(0, 1, 1);
    QTest::mouseClick(Radio(*dlg, COptionDlg::IDC_SIZE_LARGEST), Qt::LeftButton);
    QTest::mouseClick(Radio(*dlg, COptionDlg::IDC_SIZE_LARGE), Qt::LeftButton);
    QTest::mouseClick(DialogItem(dlg.get(), 1), Qt::LeftButton);
    EXPECT_EQ(dlg->m_nPicSize, 1);
}

TEST_F(OptionDlgTest, UpDownStepsWithinTheRangeAndFollowsTheTypedText)
{
    auto dlg = Open(0, 5, 0);
    CUpDown* spin = dlg->Spin();
    QLineEdit* edit = dlg->BufferEdit();
    // It sits at the edit's right edge.
    EXPECT_EQ(spin->geometry().left(), edit->geometry().right() + 1);
    EXPECT_EQ(spin->geometry().top(), edit->geometry().top());

    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(edit->text(), "5") << "no wrap at the top";
    edit->setText("1");
    QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
    EXPECT_EQ(edit->text(), "1") << "no wrap at the bottom";
    edit->setFocus();
    // The arrow keys go to the edit, which has the focus, and still step the number as the buttons
    // do.
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "2");
    // The 9 is first brought down to 5 and then stepped to 4; stepping before limiting would give
    // 8, and then 5.
    edit->setText("9");
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "4") << "an out-of-range text is brought into range before the step";
    // The last position is the 4 from the step before, so one step up gives 5.
    edit->setText("x");
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "5") << "unreadable text steps from the last position";
}

TEST_F(OptionDlgTest, TabReachesTheSizeGroupOnceAtTheCheckedButtonAndTheBuddyTakesAltB)
{
    auto dlg = Open(0, 1, 1);
    // QApplication::focusWidget() reports a widget of the active window only, so the dialog has to
    // be made active before the focus is followed.
    QApplication::setActiveWindow(dlg.get());
    DialogItem(dlg.get(), 2)->setFocus();  // Cancel, the last stop
    // Tab goes round from the last stop to the first. It lands on the checked Large button and not
    // on the group's first one, and the next Tab leaves the group.
    QTest::keyClick(dlg.get(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Radio(*dlg, COptionDlg::IDC_SIZE_LARGE));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dlg->BufferEdit());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dlg->AddBox());
    // Sent while the check box has the focus: the mnemonic belongs to a label, which passes the
    // focus to its buddy, the edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), dlg->BufferEdit());
}

// --- the command's document side ----------------------------------------------

class AnsweringUi : public test::FakeUi {
public:
    // Records each question and gives the preset answer, so a test can tell "asked and refused"
    // from "not asked".
    bool AskYesNo(const std::string& text) override
    {
        questions.push_back(text);
        return answer;
    }
    bool answer = false;
    std::vector<std::string> questions;
};

class OptionsCommandTest : public test::StoreTest {};

TEST_F(OptionsCommandTest, SizeChangeClearsOnlyAfterYesAndSideSettingsAlwaysStay)
{
    struct Case {
        const char* name;
        // The order is additive flag, megabytes, size. A non-zero flag is stored as 1, as the 7 in
        // the second case shows.
        COptionValues in;
        bool answer;
        bool loaded;
        int size;
        uint32_t mb, add;
        // These differ only in the No case, where the question comes up but nothing is cleared.
        // The buffer size and the flag are stored there all the same.
        bool asked, cleared;
        // Sizes 0, 1 and 2 give thumbnails 64, 80 and 96 wide. The same width must reach the next
        // read's scan options, or new thumbnails would not match the view.
        int thumb;
    };
    const Case cases[] = {
        {"buffer only", {0, 3, 0}, true, true, 0, 3, 0, false, false, 64},
        {"additive only", {7, 1, 0}, true, true, 0, 1, 1, false, false, 64},
        {"size, No", {1, 3, 2}, false, true, 0, 3, 1, true, false, 64},
        {"size, Yes", {0, 1, 2}, true, true, 2, 1, 0, true, true, 96},
        {"size, Yes, nothing loaded", {0, 1, 1}, true, false, 1, 1, 0, true, true, 80},
    };
    for (const Case& c : cases) {
        // Declared before the document, so it outlives the pointer the document holds; the pointer
        // is taken back at the end of the case as well.
        AnsweringUi ui;
        ui.answer = c.answer;
        CQuarnDoc doc;
        doc.SetUi(&ui);
        test::HintLog log(doc);
        if (c.loaded) {
            doc.m_fileList = {"/a.bin"};
            test::FinishRead(doc, 2);
        }
        doc.ApplyOptions(c.in);
        EXPECT_EQ(doc.m_set.picSize, static_cast<uint32_t>(c.size)) << c.name;
        EXPECT_EQ(doc.m_set.readMB, c.mb) << c.name;
        EXPECT_EQ(doc.m_set.picAdd, c.add) << c.name;
        EXPECT_EQ(doc.m_nThumbWidth, c.thumb) << c.name;
        EXPECT_EQ(doc.ScanOptions().thumbWidth, c.thumb) << c.name << ": the next read's thumbnails";
        ASSERT_EQ(ui.questions.size(), c.asked ? 1u : 0u) << c.name;
        if (c.asked) {
            EXPECT_EQ(ui.questions[0], LoadStringText(str::ClearForNewSize));
        }
        // The clear has to be the first hint sent. The check for an empty log keeps index 0 valid
        // in the cases without one.
        EXPECT_EQ(!log.hints.empty() && log.hints[0] == HINT_CLEAR, c.cleared) << c.name;
        EXPECT_EQ(doc.m_results.GetResultCount(), c.loaded && !c.cleared ? 1u : 0u) << c.name;
        doc.SetUi(nullptr);
    }
}

TEST_F(OptionsCommandTest, ReadStartedWhileTheDialogWasUpKeepsTheSizeAndTheLists)
{
    AnsweringUi ui;
    ui.answer = true;
    CQuarnDoc doc;
    doc.SetUi(&ui);
    doc.m_fileList = {"/a.bin"};
    test::FinishRead(doc, 1);
    test::HintLog log(doc);
    doc.Reader().IdleEvent().Reset();  // a dropped file started a read
    // Asks for size 2 while a read runs. Only the megabytes and the flag are taken; the size is
    // dropped without a question, although the answer here would be Yes.
    doc.ApplyOptions({1, 4, 2});
    EXPECT_EQ(doc.m_set.picSize, 0u);
    EXPECT_EQ(doc.m_nThumbWidth, 64);
    EXPECT_EQ(doc.m_set.readMB, 4u);
    EXPECT_EQ(doc.m_set.picAdd, 1u);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(log.hints.empty());
    EXPECT_EQ(doc.m_results.GetResultCount(), 1u);
    // Ends the pretended read before the document is destroyed.
    doc.Reader().IdleEvent().Set();
    doc.SetUi(nullptr);
}

}  // namespace
