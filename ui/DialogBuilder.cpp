/*
 * Turns a dialog template into live Qt widgets placed where the platform would put them.
 * BuildModalDialog sets up the window frame and then calls BuildDialog, which derives pixel sizes
 * from the template's font through CDialogUnits, makes one widget per template entry, and then
 * links labels to the controls they announce. Template order matters throughout: it forms the
 * radio groups, pairs an up-down with the edit before it and decides which control a label's
 * mnemonic reaches. Afterwards DialogItem and SetDialogIcon find a control by the object name that
 * BuildDialog made from its id.
 */
#include "ui/DialogBuilder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QPixmap>
#include <QSlider>
#include <QSpinBox>
#include <QTreeView>
#include <QWidget>

#include <vector>

#include "ui/Fonts.h"
#include "ui/UpDown.h"

namespace quarn {
namespace {

// MulDiv rounding, as the platform converts dialog units.
int Scale(int units, int base, int divisor) { return (units * base + divisor / 2) / divisor; }

// Tab reaches a radio group once, at its checked button (the first while none
// is); the arrows move within it. Qt would stop at every button.
void KeepOneTabStop(QButtonGroup* group)
{
    const QList<QAbstractButton*> buttons = group->buttons();
    // With nothing checked the first button added is the stop; value(0) gives null for an empty
    // group, and the loop below then does nothing.
    QAbstractButton* stop = group->checkedButton() ? group->checkedButton() : buttons.value(0);
    for (QAbstractButton* b : buttons)
        b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

// A one-line static whose text is wider than its box grows on the side away
// from its alignment, as far as the dialog allows; the platform would draw
// the text past the box rather than cut it.
void FitOneLine(QLabel* label, const QSize& dialog)
{
    const int need = label->fontMetrics().horizontalAdvance(label->text()) + 1;
    QRect r = label->geometry();
    if (need <= r.width())
        return;
    // QRect's right() is left + width - 1, hence the ones: with need 60, a right edge at 99 moves
    // the left to 40, while a left edge at 10 puts the right at 69.
    if (label->alignment() & Qt::AlignRight)
        r.setLeft(std::max(0, r.right() + 1 - need));
    else
        r.setRight(std::min(dialog.width() - 1, r.left() + need - 1));
    label->setGeometry(r);
}

}  // namespace

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetrics fm(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Dividing by 26, adding 1 and halving rounds the average of the 52 letters to the nearest
    // pixel: a total of 320 gives 12, then 13 / 2 = 6. The floor of 1 keeps a degenerate font from
    // collapsing the dialog to nothing.
    m_baseX = std::max(1, (fm.horizontalAdvance(letters) / 26 + 1) / 2);
    m_baseY = std::max(1, fm.height());
}

int CDialogUnits::X(int units) const { return Scale(units, m_baseX, 4); }
int CDialogUnits::Y(int units) const { return Scale(units, m_baseY, 8); }

QRect CDialogUnits::Rect(int x, int y, int w, int h) const
{
    // Both edges are converted, not the width and height, so controls that touch in dialog units
    // also touch in pixels. With a base of 6, x 3 and w 3 give edges 5 and 9, a width of 4, though
    // X(3) alone is 5.
    const int left = X(x);
    const int top = Y(y);
    return QRect(left, top, X(x + w) - left, Y(y + h) - top);
}

QFont DialogFont(const res::CDlgTemplate& tmpl) { return GothicFont(tmpl.pointSize); }

QSize BuildDialog(const res::CDlgTemplate& tmpl, QWidget* host)
{
    const QFont font = DialogFont(tmpl);
    // Children inherit this font, and FitOneLine measures labels with it inside the loop, so it
    // has to be set before they are created.
    host->setFont(font);
    const CDialogUnits du(font);
    const QSize size(du.X(tmpl.width), du.Y(tmpl.height));
    // Holds one widget per template control in the same order, so made[i] belongs to
    // tmpl.controls[i]; the mnemonic pass at the end relies on that.
    std::vector<QWidget*> made;
    QButtonGroup* radios = nullptr;
    for (const res::CDlgControl& c : tmpl.controls) {
        const QString text = QString::fromUtf8(c.text);
        QWidget* w = nullptr;
        // A radio group is a run of neighbouring radio buttons; any other control ends it, and a
        // kGroup flag starts a new one. Radios A(kGroup), B, C(kGroup), D form the groups A, B and
        // C, D.
        if (c.kind != res::CtlKind::RadioButton || (c.flags & res::kGroup))
            radios = nullptr;
        switch (c.kind) {
        case res::CtlKind::CheckBox:
            w = new QCheckBox(text, host);
            break;
        case res::CtlKind::GroupBox:
            w = new QGroupBox(text, host);
            break;
        case res::CtlKind::StaticText: {
            auto* label = new QLabel(text, host);
            // Without this QLabel guesses the format, and text that looks like markup would be
            // rendered as rich text.
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(((c.flags & res::kRightAlign) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
            w = label;
            break;
        }
        case res::CtlKind::StaticIcon:
            w = new QLabel(host);
            static_cast<QLabel*>(w)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            break;
        case res::CtlKind::PushButton:
        case res::CtlKind::DefPushButton: {
            auto* button = new QPushButton(text, host);
            button->setDefault(c.kind == res::CtlKind::DefPushButton);
            w = button;
            break;
        }
        case res::CtlKind::RadioButton: {
            auto* radio = new QRadioButton(text, host);
            if (!radios) {
                radios = new QButtonGroup(host);
                // The tab stop has to follow the checked button, whether the user or the code
                // changes it. The group is also the context object, so the connection ends with
                // it.
                QObject::connect(radios, &QButtonGroup::buttonToggled, radios,
                                 [radios](QAbstractButton*, bool) { KeepOneTabStop(radios); });
            }
            // Button ids count from 0 in template order within each group, because the size is
            // taken before the button is added.
            radios->addButton(radio, static_cast<int>(radios->buttons().size()));
            w = radio;
            break;
        }
        case res::CtlKind::Edit: {
            auto* edit = new QLineEdit(text, host);
            edit->setAlignment(((c.flags & res::kRightAlign) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            edit->setReadOnly(c.flags & res::kReadOnly);
            w = edit;
            break;
        }
        case res::CtlKind::UpDown:
            w = new CUpDown(host);
            break;
        case res::CtlKind::ListReport: {
            auto* view = new QTreeView(host);
            view->setRootIsDecorated(false);
            // Lets the view measure one row and reuse its height, so rows of differing heights
            // must not be put in this view.
            view->setUniformRowHeights(true);
            view->setItemsExpandable(false);
            view->setSortingEnabled(false);
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->header()->setSectionsClickable(false);
            view->header()->setSectionsMovable(false);
            view->header()->setStretchLastSection(false);
            w = view;
            break;
        }
        case res::CtlKind::ListIcon: {
            auto* list = new QListWidget(host);
            list->setViewMode(QListView::IconMode);
            list->setMovement(QListView::Static);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            list->setIconSize(QSize(32, 32));
            w = list;
            break;
        }
        case res::CtlKind::SpinEdit: {
            auto* spin = new QSpinBox(host);
            spin->setWrapping(false);
            w = spin;
            break;
        }
        case res::CtlKind::Slider: {
            auto* slider = new QSlider(Qt::Horizontal, host);
            slider->setTickPosition(QSlider::NoTicks);
            w = slider;
            break;
        }
        case res::CtlKind::ColourButton:
            // A plain button in the swatch's place, for the owner to replace.
            w = new QPushButton(host);
            break;
        }
        w->setGeometry(du.Rect(c.x, c.y, c.width, c.height));
        // A control with a negative id stays unnamed, and DialogItem cannot find it.
        if (c.id >= 0)
            w->setObjectName(QString::number(c.id));
        if (c.flags & res::kDisabled)
            w->setEnabled(false);
        if (c.flags & res::kHidden)
            w->hide();
        // Radio buttons are left out because KeepOneTabStop sets their focus policy from the
        // group's state.
        if (c.kind != res::CtlKind::RadioButton)
            w->setFocusPolicy((c.flags & res::kTabStop) ? Qt::StrongFocus : Qt::NoFocus);
        // A group box is only a frame behind its neighbours; on top it would take their clicks.
        if (c.kind == res::CtlKind::GroupBox)
            w->lower();
        if (c.kind == res::CtlKind::StaticText) {
            auto* label = static_cast<QLabel*>(w);
            // Boxes of two lines or more wrap, as the platform's statics do.
            if (c.height >= 16)
                label->setWordWrap(true);
            else
                FitOneLine(label, size);
        }
        // The buddy is the control directly before the up-down in the template; if that is no line
        // edit, the cast passes null.
        if (c.kind == res::CtlKind::UpDown && !made.empty())
            static_cast<CUpDown*>(w)->SetBuddy(qobject_cast<QLineEdit*>(made.back()));
        made.push_back(w);
        // A new radio button comes with Qt's own focus policy, so the group is settled again after
        // each addition.
        if (radios)
            KeepOneTabStop(radios);
    }
    // A static with a mnemonic hands the focus to the next control that takes
    // it; without a buddy QLabel would print the '&'.
    for (size_t i = 0; i < made.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(made[i]);
        const res::CDlgControl& c = tmpl.controls[i];
        // Icon statics are QLabels too, so the kind is checked as well as the class.
        if (!label || c.kind != res::CtlKind::StaticText || (c.flags & res::kNoPrefix) || !label->text().contains('&'))
            continue;
        for (size_t j = i + 1; j < made.size(); ++j) {
            // The test needs the tab bit, so a radio button with ClickFocus is passed over in
            // favour of its group's tab stop.
            if (made[j]->focusPolicy() & Qt::TabFocus) {
                label->setBuddy(made[j]);
                break;
            }
        }
    }
    host->setFixedSize(size);
    return size;
}

void BuildModalDialog(const res::CDlgTemplate& tmpl, QDialog* dialog)
{
    if (tmpl.caption)
        dialog->setWindowTitle(QString::fromUtf8(tmpl.caption));
    // CustomizeWindowHint switches off the default decorations, leaving just those named here.
    // Changing the flags hides a window that is already visible, so build the dialog before
    // showing it.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
    BuildDialog(tmpl, dialog);
}

void SetDialogIcon(QWidget* host, int id, const QImage& image)
{
    // An id that is missing or names something other than a label is ignored.
    auto* label = qobject_cast<QLabel*>(DialogItem(host, id));
    if (!label)
        return;
    // Icon statics take the icon's own size at their top-left corner.
    label->setPixmap(QPixmap::fromImage(image));
    label->resize(image.size());
}

QWidget* DialogItem(QWidget* host, int id)
{
    // The search stops at host's own children, so widgets nested inside a control cannot be
    // mistaken for a template control.
    return host->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

}  // namespace quarn
