/*
 * Lets the user edit the environment values and register the file association, on two tabs of one
 * sheet. The first page works on its own copy of the document's values and emits Modified when the
 * user changes one, which enables Apply. Apply and OK both hand that copy back through ApplySheet.
 * The second page stands apart from this: its button registers at once, whatever way the sheet is
 * closed later.
 */
#include "dialogs/EnvSheet.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialogs/ColorButton.h"
#include "dialogs/ColorChooser.h"
#include "res/DialogArt.h"
#include "res/Dialogs.h"
#include "res/Texts.h"
#include "shell/AssocIcons.h"
#include "shell/FileAssociation.h"
#include "ui/DialogBuilder.h"
#include "ui/MessageBox.h"
#include "ui/PixelArt.h"
#include "document/WaitCursor.h"

namespace quarn {

// --- page 1 -----------------------------------------------------------------

CPpOption1::CPpOption1(QWidget* parent) : QWidget(parent)
{
    // The controls must be built before the lines below look them up by id; the template pointer
    // is used without a null check, so the template has to exist.
    BuildDialog(*res::FindDialogTemplate(res::IDD_SHEET_SCREEN), this);
    // The swatch takes the place the builder kept for it, and its place in the tab order.
    setTabOrder(WindowSaveBox(), ReplaceWithColorButton(DialogItem(this, IDC_COLOUR)));
    SetDialogIcon(this, IDC_ICON_WINDOW, PixelArtImage(res::ScreenGroupArt(0), 2));
    SetDialogIcon(this, IDC_ICON_COLOUR, PixelArtImage(res::ScreenGroupArt(1), 2));
    // clicked, unlike toggled, does not fire on setChecked, so InitPage can fill the box without
    // marking the page as modified.
    connect(WindowSaveBox(), &QCheckBox::clicked, this, [this](bool on) {
        m_values.windowSave = on ? 1 : 0;
        emit Modified();
    });
    connect(ColourButton(), &QPushButton::clicked, this, &CPpOption1::OnColourClicked);
}

QCheckBox* CPpOption1::WindowSaveBox() const
{
    return qobject_cast<QCheckBox*>(DialogItem(const_cast<CPpOption1*>(this), IDC_WINDOW_SAVE));
}

CColorButton* CPpOption1::ColourButton() const
{
    // The cast gives null for a plain button, so this works once the constructor has put the
    // swatch in the placeholder's place.
    return qobject_cast<CColorButton*>(DialogItem(const_cast<CPpOption1*>(this), IDC_COLOUR));
}

QLabel* CPpOption1::ColourText() const
{
    return qobject_cast<QLabel*>(DialogItem(const_cast<CPpOption1*>(this), IDC_COLOUR_TEXT));
}

void CPpOption1::InitPage(const CEnvironmentValues& values)
{
    // The whole set is copied, so values without a control on this page go back to the document as
    // they came.
    m_values = values;
    WindowSaveBox()->setChecked(m_values.windowSave != 0);
    ShowColour();
}

void CPpOption1::ShowColour()
{
    ColourButton()->SetColor(m_values.backColour);
    ColourText()->setText(QString::fromStdString(ColorText(m_values.backColour)));
}

// The chooser writes the colour and the custom colours straight into m_values and refreshes swatch
// and text, which leaves just the signal to send.
void CPpOption1::OnColourClicked()
{
    // A cancelled chooser changes nothing and leaves Apply as it was.
    if (ChooseColorSetting(this, m_values.backColour, m_values.customColours, ColourButton(), ColourText()))
        emit Modified();
}

// --- page 2 -----------------------------------------------------------------

CPpOption2::CPpOption2(QWidget* parent) : QWidget(parent)
{
    BuildDialog(*res::FindDialogTemplate(res::IDD_SHEET_ASSOC), this);
    SetDialogIcon(this, IDC_ICON, PixelArtImage(res::AssocGroupArt(), 2));
    QListWidget* list = IconList();
    // Pictures only, in the order whose index the association records.
    for (int i = 0; i < AssociationIconCount(); ++i)
        list->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(AssociationIconImage(i, 32))), QString()));
    // The choice stays visible when the focus moves to the button.
    QPalette pal = list->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    list->setPalette(pal);
    // Connected after the list is filled, so filling it cannot call the slot.
    connect(list, &QListWidget::itemSelectionChanged, this, &CPpOption2::OnSelectionChanged);
    connect(AssociateButton(), &QPushButton::clicked, this, &CPpOption2::OnAssociate);
}

QListWidget* CPpOption2::IconList() const
{
    return qobject_cast<QListWidget*>(DialogItem(const_cast<CPpOption2*>(this), IDC_ICONS));
}

QPushButton* CPpOption2::AssociateButton() const
{
    return qobject_cast<QPushButton*>(DialogItem(const_cast<CPpOption2*>(this), IDC_ASSOCIATE));
}

void CPpOption2::OnSelectionChanged()
{
    const bool selected = !IconList()->selectedItems().isEmpty();
    if (AssociateButton()->isEnabled() != selected)
        AssociateButton()->setEnabled(selected);
}

void CPpOption2::OnAssociate()
{
    const QList<QListWidgetItem*> selected = IconList()->selectedItems();
    if (selected.isEmpty())
        return;
    // The row serves as the icon index because the constructor added the pictures in index order.
    const int icon = IconList()->row(selected.front());
    bool ok = false;
    {
        // The inner block ends the wait cursor's life before the message box opens, so the user
        // does not answer it under a wait cursor.
        CWaitCursor wait(m_ui);
        ok = MakeFileAssociation()->Register(icon);
    }
    ShowMessageBox(this, ok ? res::kAssociationDone : res::kAssociationFailed);
}

// --- sheet ------------------------------------------------------------------

CPsOption::CPsOption(CQuarnDoc& doc, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_tabs(new QTabWidget(this)), m_page1(new CPpOption1), m_page2(new CPpOption2),
      m_buttons(new QDialogButtonBox(this))
{
    setWindowTitle(QString::fromUtf8(res::kSheetCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(DialogFont(*res::FindDialogTemplate(res::IDD_SHEET_SCREEN)));
    // The pages were created without a parent; addTab makes them children of the tab widget, which
    // then deletes them.
    m_tabs->addTab(m_page1, QString::fromUtf8(res::FindDialogTemplate(res::IDD_SHEET_SCREEN)->caption));
    m_page2->SetUi(doc.Ui());
    m_tabs->addTab(m_page2, QString::fromUtf8(res::FindDialogTemplate(res::IDD_SHEET_ASSOC)->caption));
    QPushButton* ok = m_buttons->addButton(QString::fromUtf8(res::kSheetOk), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = m_buttons->addButton(QString::fromUtf8(res::kSheetCancel), QDialogButtonBox::RejectRole);
    QPushButton* apply = m_buttons->addButton(QString::fromUtf8(res::kSheetApply), QDialogButtonBox::ApplyRole);
    ok->setObjectName(QStringLiteral("1"));
    cancel->setObjectName(QStringLiteral("2"));
    // The buttons carry their ids as object names, which is how Button(id) finds them: Button(1)
    // is OK, Button(2) Cancel.
    apply->setObjectName(QString::number(kApplyId));
    ok->setDefault(true);
    apply->setEnabled(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // After applying, the button stays grey until the page reports the next change. The sheet
    // remains open.
    connect(apply, &QPushButton::clicked, this, [this, apply] {
        ApplySheet();
        apply->setEnabled(false);
    });
    connect(m_page1, &CPpOption1::Modified, apply, [apply] { apply->setEnabled(true); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The values are put in last; since this emits no Modified, the sheet opens with Apply
    // disabled.
    m_page1->InitPage(doc.EnvironmentValues());
}

QPushButton* CPsOption::Button(int id) const
{
    return m_buttons->findChild<QPushButton*>(QString::number(id));
}

void CPsOption::ApplySheet() { m_doc.ApplyEnvironment(m_page1->Values()); }

int CPsOption::exec()
{
    // The page is chosen here and not in the constructor, so the owner can set m_nActivePage
    // between the two.
    m_tabs->setCurrentIndex(m_nActivePage);
    return QDialog::exec();
}

void CPsOption::done(int result)
{
    // Taken whichever way the sheet goes; only OK hands it on.
    m_nActivePage = m_tabs->currentIndex();
    // OK, Cancel and the close button all end in done, so the tab index is stored before exec
    // returns.
    QDialog::done(result);
}

void RunEnvironmentCommand(CQuarnDoc& doc, QWidget* parent)
{
    CPsOption sheet(doc, parent);
    sheet.m_nActivePage = doc.m_nSheetPage;
    // Cancel drops the edits made since the last Apply and leaves the remembered page alone, but
    // what Apply already handed over stays.
    if (sheet.exec() != QDialog::Accepted)
        return;
    sheet.ApplySheet();
    doc.m_nSheetPage = sheet.m_nActivePage;
}

}  // namespace quarn
