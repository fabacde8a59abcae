/*
 * Edits a copy of the document's option values. RunOptionsCommand fills the dialog's public
 * members, the first show carries them into the controls, and OK reads them back through
 * UpdateData. Members set after that first show do not reach the controls. The document is changed
 * only by ApplyOptions, after the dialog was accepted.
 */
#include "dialogs/OptionDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "document/QuarnDoc.h"
#include "res/DialogArt.h"
#include "res/Dialogs.h"
#include "res/Strings.h"
#include "res/Texts.h"
#include "ui/DialogBuilder.h"
#include "ui/MessageBox.h"
#include "ui/PixelArt.h"
#include "ui/UpDown.h"

namespace quarn {
namespace {

// The position in this array is the value of m_nPicSize: 0 normal, 1 large, 2 largest. InitDialog
// and UpdateData both rely on the order.
constexpr int kSizeRadios[3] = {COptionDlg::IDC_SIZE_NORMAL, COptionDlg::IDC_SIZE_LARGE, COptionDlg::IDC_SIZE_LARGEST};

}  // namespace

COptionDlg::COptionDlg(QWidget* parent) : QDialog(parent)
{
    // The template has to hold push buttons with the ids 1 and 2, which are wired to accept and
    // reject.
    const res::CDlgTemplate* tmpl = res::FindDialogTemplate(res::IDD_OPTION);
    BuildModalDialog(*tmpl, this);
    connect(qobject_cast<QPushButton*>(DialogItem(this, 1)), &QPushButton::clicked, this, &COptionDlg::accept);
    connect(qobject_cast<QPushButton*>(DialogItem(this, 2)), &QPushButton::clicked, this, &COptionDlg::reject);
    // Only the warning line is red; every other text keeps the dialog's colours.
    if (QWidget* warning = DialogItem(this, IDC_WARNING)) {
        QPalette pal = warning->palette();
        pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
        warning->setPalette(pal);
    }
}

QLineEdit* COptionDlg::BufferEdit() const
{
    return qobject_cast<QLineEdit*>(DialogItem(const_cast<COptionDlg*>(this), IDC_BUFFER));
}
CUpDown* COptionDlg::Spin() const { return qobject_cast<CUpDown*>(DialogItem(const_cast<COptionDlg*>(this), IDC_SPIN)); }
QCheckBox* COptionDlg::AddBox() const
{
    return qobject_cast<QCheckBox*>(DialogItem(const_cast<COptionDlg*>(this), IDC_ADD));
}

void COptionDlg::showEvent(QShowEvent* event)
{
    // Filling waits for the first show because the caller sets the members after construction; the
    // flag keeps a later show from overwriting what the user has entered.
    if (!m_bInitDone) {
        m_bInitDone = true;
        InitDialog();
    }
    QDialog::showEvent(event);
}

void COptionDlg::InitDialog()
{
    AddBox()->setChecked(m_nAdd != 0);
    BufferEdit()->setText(QString::number(m_nBufferMB));
    // A size outside 0 to 2 matches no radio, so none gets checked here.
    for (int i = 0; i < 3; ++i) {
        if (auto* radio = qobject_cast<QRadioButton*>(DialogItem(this, kSizeRadios[i])))
            radio->setChecked(i == m_nPicSize);
    }
    SetDialogIcon(this, IDC_ICON_SIZE, PixelArtImage(res::OptionGroupArt(0), 2));
    SetDialogIcon(this, IDC_ICON_BUFFER, PixelArtImage(res::OptionGroupArt(1), 2));
    SetDialogIcon(this, IDC_ICON_ADD, PixelArtImage(res::OptionGroupArt(2), 2));
    Spin()->SetRange(kMinBufferMB, kMaxBufferMB);
}

bool COptionDlg::UpdateData()
{
    int buffer = 0;
    const IntegerParse parsed = ParseDialogInteger(BufferEdit()->text(), kMinBufferMB, kMaxBufferMB, buffer);
    // Members are written only past this check, so a refused entry leaves them all as they were.
    // Any failure but notInteger gets the range prompt, filled with 1 and 5.
    if (parsed != IntegerParse::ok) {
        const std::string prompt = parsed == IntegerParse::notInteger
            ? std::string(res::kPromptInteger)
            : FormatText(res::kPromptRange, {std::to_string(kMinBufferMB), std::to_string(kMaxBufferMB)});
        ShowMessageBox(this, prompt);
        BufferEdit()->setFocus(Qt::OtherFocusReason);
        BufferEdit()->selectAll();
        return false;
    }
    m_nAdd = AddBox()->isChecked() ? 1 : 0;
    m_nBufferMB = buffer;
    m_nPicSize = -1;
    for (int i = 0; i < 3; ++i) {
        auto* radio = qobject_cast<QRadioButton*>(DialogItem(this, kSizeRadios[i]));
        if (radio && radio->isChecked())
            m_nPicSize = i;
    }
    return true;
}

void COptionDlg::accept()
{
    // A refused buffer size keeps the dialog open for another try.
    if (UpdateData())
        QDialog::accept();
}

void RunOptionsCommand(CQuarnDoc& doc, QWidget* parent)
{
    COptionDlg dlg(parent);
    // Any nonzero value counts as on and goes back as 1 after OK.
    dlg.m_nAdd = doc.m_set.picAdd != 0 ? 1 : 0;
    dlg.m_nBufferMB = doc.m_set.readMB;
    dlg.m_nPicSize = static_cast<int>(doc.m_set.picSize);
    if (dlg.exec() != QDialog::Accepted)
        return;
    COptionValues values;
    values.picAdd = static_cast<uint32_t>(dlg.m_nAdd);
    // The narrowing loses nothing: after OK the size lies between 1 and 5.
    values.readMB = static_cast<uint32_t>(dlg.m_nBufferMB);
    // No radio checked cannot come from the dialog; keep the size then.
    values.picSize = dlg.m_nPicSize < 0 ? static_cast<int>(doc.m_set.picSize) : dlg.m_nPicSize;
    doc.ApplyOptions(values);
}

}  // namespace quarn
