/*
 * Holds the folder chooser's option boxes and carries their state in and out through m_values. The
 * constructor fills the boxes from the values given; later changes reach m_values only through
 * UpdateData, which a click on the exclusion box also calls.
 */
#include "dialogs/BrowseOptionDlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPixmap>

#include "res/Dialogs.h"
#include "ui/DialogBuilder.h"
#include "ui/PixelArt.h"

namespace quarn {

CBrowseOptionDlg::CBrowseOptionDlg(const CFolderPanelValues& values, QWidget* parent)
    : QWidget(parent), m_values(values)
{
    BuildDialog(*res::FindDialogTemplate(res::IDD_BROWSE_OPTION), this);
    if (auto* icon = qobject_cast<QLabel*>(DialogItem(this, res::IDC_ICON)))
        icon->setPixmap(QPixmap::fromImage(FolderIconImage()));
    Box(res::IDC_SUBFOLDER)->setChecked(m_values.subFolder);
    Box(res::IDC_EXT)->setChecked(m_values.ext);
    Box(res::IDC_MOV)->setChecked(m_values.mov);
    Box(res::IDC_STR)->setChecked(m_values.str);
    // setChecked does not emit clicked, so the first enabled state has to be set by hand.
    EnableMovieBoxes();
    connect(Box(res::IDC_EXT), &QCheckBox::clicked, this, &CBrowseOptionDlg::OnExtClicked);
}

QCheckBox* CBrowseOptionDlg::Box(int id) const { return qobject_cast<QCheckBox*>(DialogItem(const_cast<CBrowseOptionDlg*>(this), id)); }

void CBrowseOptionDlg::UpdateData()
{
    // Movie ticks are stored even while their boxes are disabled, so a reader of the values must
    // look at ext as well.
    m_values.subFolder = Box(res::IDC_SUBFOLDER)->isChecked();
    m_values.ext = Box(res::IDC_EXT)->isChecked();
    m_values.mov = Box(res::IDC_MOV)->isChecked();
    m_values.str = Box(res::IDC_STR)->isChecked();
}

void CBrowseOptionDlg::OnExtClicked()
{
    UpdateData();
    EnableMovieBoxes();
}

// The movie boxes keep their ticks while disabled; only the exclusion box decides whether they count.
void CBrowseOptionDlg::EnableMovieBoxes()
{
    const bool on = Box(res::IDC_EXT)->isChecked();
    Box(res::IDC_STR)->setEnabled(on);
    Box(res::IDC_MOV)->setEnabled(on);
}

}  // namespace quarn
