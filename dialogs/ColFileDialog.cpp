#include "dialogs/ColFileDialog.h"

#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "document/QuarnDoc.h"
#include "image/ReadResult.h"
#include "res/Dialogs.h"
#include "res/Strings.h"
#include "ui/DialogBuilder.h"
#include "ui/FileFilter.h"
#include "ui/RecentFolders.h"
#include "ui/StoredText.h"

namespace quarn {
namespace {


}  // namespace

CColFileDialog::CColFileDialog(bool openFileDialog, const std::string& defExt, const std::string& fileName,
                               const std::string& filter, QWidget* parent)
    : QFileDialog(parent), m_bOpenFileDialog(openFileDialog)
{
    // The native dialogs have no room for the panel.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::HideNameFilterDetails, true);
    setAcceptMode(openFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(openFileDialog ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!defExt.empty())
        setDefaultSuffix(QString::fromStdString(defExt));
    setNameFilters(NameFiltersFromTable(filter.c_str()));
    if (!fileName.empty())
        selectFile(QString::fromStdString(fileName));

    auto* host = new QWidget(this);
    BuildDialog(*res::FindDialogTemplate(res::IDD_COL_FILE), host);
    m_description = qobject_cast<QLineEdit*>(DialogItem(host, res::IDC_COL_DESCRIPTION));
    m_count = qobject_cast<QLineEdit*>(DialogItem(host, res::IDC_COL_COUNT));
    if (auto* label = qobject_cast<QLabel*>(DialogItem(host, res::IDC_COL_DESCRIPTION_LABEL)))
        label->setBuddy(m_description);
    if (auto* label = qobject_cast<QLabel*>(DialogItem(host, res::IDC_COL_COUNT_LABEL)))
        label->setBuddy(m_count);
    PlacePanel(host);

    connect(this, &QFileDialog::currentChanged, this, &CColFileDialog::OnFileNameChange);
}

// The panel's labels share the grid's column with the file-name label and its
// boxes the column of the file-name box, so they line up whatever the style
// and size. Should the chooser stop being a grid, the panel as the template
// lays it out goes below everything.
void CColFileDialog::PlacePanel(QWidget* host)
{
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid) {
        if (layout())
            layout()->addWidget(host);
        return;
    }
    const int row = grid->rowCount();
    const int ids[2][2] = {{res::IDC_COL_DESCRIPTION_LABEL, res::IDC_COL_DESCRIPTION},
                           {res::IDC_COL_COUNT_LABEL, res::IDC_COL_COUNT}};
    for (int r = 0; r < 2; ++r) {
        QWidget* label = DialogItem(host, ids[r][0]);
        QWidget* edit = DialogItem(host, ids[r][1]);
        const int templateWidth = edit->width();
        label->setParent(this);
        edit->setParent(this);
        edit->setMinimumSize(0, 0);
        edit->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        label->setMinimumSize(0, 0);
        label->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        grid->addWidget(label, row + r, 0);
        if (ids[r][1] == res::IDC_COL_COUNT) {
            // Its left edge follows the file-name box; its width stays the template's.
            edit->setFixedWidth(templateWidth);
            grid->addWidget(edit, row + r, 1, Qt::AlignLeft);
        } else {
            grid->addWidget(edit, row + r, 1);
        }
        label->show();
        edit->show();
    }
    host->hide();
}

void CColFileDialog::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    if (!m_initDone) {
        m_initDone = true;
        OnInitDone();
    }
}

void CColFileDialog::OnInitDone()
{
    if (m_bOpenFileDialog)
        m_description->setReadOnly(true);
    else
        m_count->setText(QString::fromStdString(FormatNumber(static_cast<int64_t>(m_nImageCount))));
}

void CColFileDialog::OnFileNameChange(const QString& path)
{
    if (!m_bOpenFileDialog)
        return;
    CCollectionHeader header;
    // A folder opens but is refused by the file layer, so it clears too.
    if (path.isEmpty() || !PeekCollectionHeader(path.toStdString(), header)) {
        m_description->clear();
        m_count->clear();
        return;
    }
    m_description->setText(StoredTextToQString(header.description));
    m_description->setCursorPosition(0);
    // Unsigned: a count past 2^31 is still a count.
    m_count->setText(QString::fromStdString(FormatNumber(static_cast<int64_t>(header.imageCount))));
}

void CColFileDialog::done(int result)
{
    // Taken as the dialog closes, OK or not; the caller uses it only after OK.
    if (!m_bOpenFileDialog)
        m_strDescription = CutDescription(m_description->text().toStdString());
    QFileDialog::done(result);
}

bool RunCollectionFileDialog(QWidget* parent, CCollectionChoice& choice)
{
    CColFileDialog dialog(choice.forOpen, "col", "", LoadStringText(str::CollectionFilter), parent);
    const QString start = QString::fromStdString(choice.startFolder);
    dialog.setDirectory(!start.isEmpty() && QFileInfo(start).isDir() ? start : QDir::homePath());
    dialog.m_nImageCount = choice.imageCount;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    choice.path = dialog.selectedFiles().first().toStdString();
    NoteFileUsed(choice.path);
    if (!choice.forOpen)
        choice.description = dialog.m_strDescription;
    return true;
}

}  // namespace quarn
