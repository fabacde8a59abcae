/*
 * Builds the slide show settings dialog from its template and keeps a working copy of the values
 * in m_values. The constructor fills the controls from that copy and connects signals afterwards,
 * so filling them runs no handler. Colour and zoom step are handled when the user changes them,
 * while check boxes, radio groups and seconds are read back together by UpdateData. That runs when
 * the timed-advance box is clicked, once after the first showing, and on OK, which closes the
 * dialog only if it succeeds.
 */
#include "slideshow/SlideOptionDlg.h"

#include <algorithm>
#include <vector>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QLineEdit>
#include <QTimer>

#include "dialogs/ColorButton.h"
#include "dialogs/ColorChooser.h"
#include "res/CommandIds.h"
#include "res/Dialogs.h"
#include "res/Strings.h"
#include "res/Texts.h"
#include "slideshow/SlideIcons.h"
#include "ui/DialogBuilder.h"
#include "ui/MessageBox.h"
#include "ui/UpDown.h"

namespace quarn {
namespace {

// The id must belong to a button that is in a group; the cast result is used without a test.
QButtonGroup* GroupOf(QDialog* dialog, int firstId)
{
    return qobject_cast<QAbstractButton*>(DialogItem(dialog, firstId))->group();
}

// A stored value that is no button's leaves the group without a check.
void CheckInGroup(QButtonGroup* group, uint32_t value)
{
    // A larger value would turn negative as an int, and QButtonGroup uses negative ids for buttons
    // added without one, so it could match the wrong button.
    if (QAbstractButton* b = value <= 0x7FFFFFFFu ? group->button(static_cast<int>(value)) : nullptr)
        b->setChecked(true);
}

// The checked position, or the value that came in when none is checked.
uint32_t GroupValue(const QButtonGroup* group, uint32_t previous)
{
    // checkedId() is -1 when nothing is checked; keeping the previous value lets an unknown stored
    // one survive an OK.
    const int id = group->checkedId();
    return id < 0 ? previous : static_cast<uint32_t>(id);
}

}  // namespace

QString ZoomStepLabel(int index)
{
    if (index < 0 || index > 6)
        return {};
    // Relies on the seven zoom commands having consecutive ids from Zoom25 on, in the order of the
    // slider's steps.
    return QString::fromStdString(CommandPrompt(cmd::Zoom25 + static_cast<unsigned>(index)));
}

CSlideOptionDlg::CSlideOptionDlg(const CSlideValues& values, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_values(values)
{
    // The template must exist, as the result is dereferenced at once.
    const res::CDlgTemplate& tmpl = *res::FindDialogTemplate(res::IDD_SLIDE_OPTION);
    BuildDialog(tmpl, this);
    setWindowTitle(QString::fromUtf8(tmpl.caption));

    // The swatch button takes the place the builder kept for it.
    m_pColorButton = ReplaceWithColorButton(Item(res::IDC_SS_COLOR));

    m_pColorText = qobject_cast<QLabel*>(Item(res::IDC_SS_COLOR_TEXT));
    m_pRatioText = qobject_cast<QLabel*>(Item(res::IDC_SS_RATIO_TEXT));
    m_pSeconds = qobject_cast<QLineEdit*>(Item(res::IDC_SS_TIME));
    m_pSpin = qobject_cast<CUpDown*>(Item(res::IDC_SS_TIME_SPIN));
    m_pSlider = qobject_cast<QSlider*>(Item(res::IDC_SS_RATIO));
    if (auto* label = qobject_cast<QLabel*>(Item(res::IDC_SS_TIME_LABEL)))
        label->setBuddy(m_pSeconds);

    // The builder makes one group of each run of radio buttons, so the three
    // stay independent of one another.
    m_pKindColor = GroupOf(this, res::IDC_SS_KIND_COLOR_INFO);
    m_pKindMask = GroupOf(this, res::IDC_SS_KIND_MASK_INFO);
    m_pKindRatio = GroupOf(this, res::IDC_SS_KIND_RATIO_INFO);

    // The tab order is the template's; the replaced button goes back in its place.
    QWidget* previous = nullptr;
    // Links each focusable control to the one before it. Controls with a negative id cannot be
    // looked up and are skipped, as are those that take no focus, so neither breaks the chain.
    for (const res::CDlgControl& c : tmpl.controls) {
        QWidget* w = c.id >= 0 ? Item(c.id) : nullptr;
        if (!w || w->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }

    // Any stored value but 0 shows as checked; UpdateData writes back 1, so a stored 5 becomes 1.
    qobject_cast<QCheckBox*>(Item(res::IDC_SS_USE_LBUTTON))->setChecked(m_values.useLButton != 0);
    qobject_cast<QCheckBox*>(Item(res::IDC_SS_USE_SPACE))->setChecked(m_values.useSpace != 0);
    qobject_cast<QCheckBox*>(Item(res::IDC_SS_USE_TIME))->setChecked(m_values.useTime != 0);
    CheckInGroup(m_pKindColor, m_values.kindColor);
    CheckInGroup(m_pKindMask, m_values.kindMask);
    CheckInGroup(m_pKindRatio, m_values.kindRatio);

    // A stored value outside 1 to 60 reaches the edit unchanged; the prompt
    // at opening asks for a good one.
    m_pSeconds->setText(QString::number(m_values.time));
    m_pSpin->SetRange(int(kMinSlideSeconds), int(kMaxSlideSeconds));

    // Set by hand because the radio buttons were checked before their signals were connected. Only
    // 0 turns the controls off, so a stored value that matches no button leaves them on.
    const bool colourOn = m_values.kindColor != 0;
    m_pColorButton->setEnabled(colourOn);
    m_pColorText->setEnabled(colourOn);
    const bool ratioOn = m_values.kindRatio != 0;
    m_pSlider->setEnabled(ratioOn);
    m_pRatioText->setEnabled(ratioOn);

    m_pSlider->setRange(0, 6);
    m_pSlider->setSingleStep(1);
    m_pSlider->setPageStep(1);
    m_pSlider->setTracking(true);
    {
        // The slider sits at the stored step; the step itself changes only when the user moves it.
        const QSignalBlocker block(m_pSlider);
        // Limited while still unsigned, since a huge value would turn negative as an int. A stored
        // 9 shows as step 6, but m_values.ratio stays 9 until the slider moves.
        m_pSlider->setValue(static_cast<int>(std::min<uint32_t>(m_values.ratio, 6)));
    }

    m_pColorButton->SetColor(m_values.color);
    m_pColorText->setText(QString::fromUtf8(ColorText(m_values.color)));
    // Reads the check box, so it has to come after the box was set above.
    EnableSeconds();
    m_pRatioText->setText(ZoomStepLabel(m_pSlider->value()));

    // The order must match SlideGroupIcon's indexes: colour, switching, transparency, zoom.
    const int icons[] = {res::IDC_SS_COLOR_ICON, res::IDC_SS_SWITCH_ICON, res::IDC_SS_MASK_ICON,
                         res::IDC_SS_RATIO_ICON};
    for (int i = 0; i < 4; ++i)
        if (auto* label = qobject_cast<QLabel*>(Item(icons[i])))
            label->setPixmap(QPixmap::fromImage(SlideGroupIcon(i)));

    // clicked comes only from the user, unlike toggled, so setting the box from code would not
    // start a read-back with its possible prompt.
    connect(qobject_cast<QAbstractButton*>(Item(res::IDC_SS_USE_TIME)), &QAbstractButton::clicked, this,
            &CSlideOptionDlg::OnUseTime);
    // Switching radio buttons toggles two of them, the one left and the one chosen; the test on
    // checked lets only the chosen one act. The targets are captured by value because the
    // connection outlives this constructor.
    auto enableOn = [this](int id, std::vector<QWidget*> targets, bool on) {
        connect(qobject_cast<QAbstractButton*>(Item(id)), &QAbstractButton::toggled, this, [targets, on](bool checked) {
            if (checked)
                for (QWidget* w : targets)
                    w->setEnabled(on);
        });
    };
    enableOn(res::IDC_SS_KIND_COLOR_INFO, {m_pColorButton, m_pColorText}, false);
    enableOn(res::IDC_SS_KIND_COLOR_SET, {m_pColorButton, m_pColorText}, true);
    enableOn(res::IDC_SS_KIND_RATIO_INFO, {m_pSlider, m_pRatioText}, false);
    enableOn(res::IDC_SS_KIND_RATIO_SET, {m_pSlider, m_pRatioText}, true);
    connect(m_pSlider, &QSlider::valueChanged, this, &CSlideOptionDlg::OnSlider);
    connect(m_pColorButton, &QPushButton::clicked, this, &CSlideOptionDlg::OnColorButton);
    connect(qobject_cast<QPushButton*>(Item(1)), &QPushButton::clicked, this, &CSlideOptionDlg::accept);
    connect(qobject_cast<QPushButton*>(Item(2)), &QPushButton::clicked, this, &CSlideOptionDlg::reject);

    // The first tab stop takes the focus.
    Item(res::IDC_SS_USE_SPACE)->setFocus();
}

QWidget* CSlideOptionDlg::Item(int id) const { return DialogItem(const_cast<CSlideOptionDlg*>(this), id); }

// The boxes and groups are stored before the seconds are tested, so a failure leaves them updated
// and only the time at its old value. Colour and zoom step are not read here, because their own
// handlers deal with them.
bool CSlideOptionDlg::UpdateData()
{
    m_values.useLButton = qobject_cast<QCheckBox*>(Item(res::IDC_SS_USE_LBUTTON))->isChecked() ? 1 : 0;
    m_values.useSpace = qobject_cast<QCheckBox*>(Item(res::IDC_SS_USE_SPACE))->isChecked() ? 1 : 0;
    m_values.useTime = qobject_cast<QCheckBox*>(Item(res::IDC_SS_USE_TIME))->isChecked() ? 1 : 0;
    m_values.kindColor = GroupValue(m_pKindColor, m_values.kindColor);
    m_values.kindMask = GroupValue(m_pKindMask, m_values.kindMask);
    m_values.kindRatio = GroupValue(m_pKindRatio, m_values.kindRatio);
    int seconds = 0;
    // The same limits bound the spin control and fill the prompt, so all three agree.
    if (ParseDialogInteger(m_pSeconds->text(), int(kMinSlideSeconds), int(kMaxSlideSeconds), seconds) !=
        IntegerParse::ok) {
        ShowMessageBox(this, FormatText(res::kPromptRange, {std::to_string(kMinSlideSeconds),
                                                             std::to_string(kMaxSlideSeconds)}));
        m_pSeconds->setFocus(Qt::OtherFocusReason);
        m_pSeconds->selectAll();
        return false;
    }
    m_values.time = static_cast<uint32_t>(seconds);
    return true;
}

// The result is ignored on purpose: with 75 in the box, unticking timed advance shows the range
// prompt and still greys the seconds out.
void CSlideOptionDlg::OnUseTime()
{
    UpdateData();
    EnableSeconds();
}

// Label, box and spin control change together. The text stays in a disabled box, and UpdateData
// still checks it.
void CSlideOptionDlg::EnableSeconds()
{
    const bool on = qobject_cast<QCheckBox*>(Item(res::IDC_SS_USE_TIME))->isChecked();
    Item(res::IDC_SS_TIME_LABEL)->setEnabled(on);
    m_pSeconds->setEnabled(on);
    m_pSpin->setEnabled(on);
}

// The rule runs once the dialog is up, so that a prompt for a stored value
// out of range shows over it.
void CSlideOptionDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown again after being hidden; the check belongs to the first showing only.
    if (m_bOpened)
        return;
    m_bOpened = true;
    // A zero timer fires from the event loop, after this event has been handled. With this as its
    // context, it is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, &CSlideOptionDlg::OnUseTime);
}

void CSlideOptionDlg::OnSlider(int position)
{
    // The one place that changes the stored step, so a dialog closed without moving the slider
    // hands back the value it was given.
    m_values.ratio = static_cast<uint32_t>(position);
    m_pRatioText->setText(ZoomStepLabel(position));
}

void CSlideOptionDlg::OnColorButton()
{
    // Works on the colour and custom colours in m_values, and passes along the swatch and the text
    // that show the choice.
    ChooseColorSetting(this, m_values.color, m_values.customColors, m_pColorButton, m_pColorText);
}

void CSlideOptionDlg::accept()
{
    // Names the base class because a plain accept() would call this override again.
    if (UpdateData())
        QDialog::accept();
}

}  // namespace quarn
