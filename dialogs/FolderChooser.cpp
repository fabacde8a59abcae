/*
 * Builds Qt's own file dialog in two forms, a folder chooser with the browse options panel set
 * into its grid and an open dialog for files, and runs each modally. The Create functions only
 * build the dialog and return it. The Choose functions execute it, write the caller's variables
 * only on OK, note what was used, and delete the dialog.
 */
#include "dialogs/FolderChooser.h"

#include <vector>

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include "dialogs/BrowseOptionDlg.h"
#include "res/CommandIds.h"
#include "res/Strings.h"
#include "ui/FileFilter.h"
#include "ui/RecentFolders.h"

namespace quarn {
namespace {

// Puts the panel on a row of its own above the row that holds the buttons.
// QFileDialog's widget layout is a grid in every Qt 6 release; should that
// change, the panel goes below everything rather than nowhere.
void PlacePanelAboveButtons(QFileDialog* dialog, QWidget* panel)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    int buttonIndex = grid && buttons ? grid->indexOf(buttons) : -1;
    if (buttonIndex < 0) {
        if (dialog->layout())
            dialog->layout()->addWidget(panel);
        return;
    }
    int row = 0, col = 0, rowSpan = 0, colSpan = 0;
    grid->getItemPosition(buttonIndex, &row, &col, &rowSpan, &colSpan);
    // The panel takes the row where the buttons start, and whatever starts there or lower moves
    // down by one: with the buttons in row 2, items of rows 2 and 3 go to rows 3 and 4.
    const int insertRow = row;
    struct Placed {
        QLayoutItem* item;
        int row, col, rowSpan, colSpan;
    };
    std::vector<Placed> moved;
    // Runs from the last item to the first because takeAt shifts the later indexes down; a forward
    // walk would skip the item after each one taken.
    for (int i = grid->count() - 1; i >= 0; --i) {
        int r, c, rs, cs;
        grid->getItemPosition(i, &r, &c, &rs, &cs);
        if (r >= insertRow)
            moved.push_back({grid->takeAt(i), r, c, rs, cs});
    }
    // Walking the list backwards puts the items back in their former order.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        grid->addItem(it->item, it->row + 1, it->col, it->rowSpan, it->colSpan);
    grid->addWidget(panel, insertRow, 0, 1, grid->columnCount(), Qt::AlignLeft);
}

}  // namespace

QFileDialog* CreateFolderChooser(QWidget* parent, const std::string& folder, const CFolderPanelValues& values,
                                 CBrowseOptionDlg** panel)
{
    auto* dialog = new QFileDialog(parent);
    // The panel needs a widget layout to go into, which a native dialog does not offer.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setWindowTitle(QString::fromUtf8(LoadStringText(str::OpenFolderTitle)));
    dialog->setLabelText(QFileDialog::LookIn, QString::fromUtf8(LoadStringText(str::OpenFolderPrompt)));
    const QString start = QString::fromStdString(folder);
    if (!start.isEmpty() && QFileInfo(start).isDir()) {
        QDir up(start);
        // Opens the parent with the folder selected in it, so that OK straight away returns that
        // folder: /a/b shows /a with b selected. A root has no parent and is opened itself.
        if (up.cdUp()) {
            dialog->setDirectory(up);
            dialog->selectFile(start);
        } else {
            dialog->setDirectory(start);
        }
    }
    // The dialog owns the panel, so the pointer handed out through panel lasts only as long as the
    // dialog.
    auto* options = new CBrowseOptionDlg(values, dialog);
    PlacePanelAboveButtons(dialog, options);
    if (panel)
        *panel = options;
    return dialog;
}

bool ChooseFolderWithOptions(QWidget* parent, std::string& folder, CFolderPanelValues& values)
{
    CBrowseOptionDlg* panel = nullptr;
    QFileDialog* dialog = CreateFolderChooser(parent, folder, values, &panel);
    const bool ok = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    // The panel reads its boxes as the chooser closes, but only OK hands them on.
    panel->UpdateData();
    if (ok) {
        folder = QDir::cleanPath(dialog->selectedFiles().first()).toStdString();
        values = panel->Values();
        NoteFolderUsed(folder);
    }
    // Deleted here, or it would live on until its parent goes. The panel goes with it, so its
    // values are copied out first.
    delete dialog;
    return ok;
}

QFileDialog* CreateOpenFileDialog(QWidget* parent)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setWindowTitle(QString::fromStdString(CommandToolTip(cmd::FileOpen)));
    dialog->setNameFilters(NameFiltersFromTable(LoadStringText(str::OpenFilter)));
    dialog->setDirectory(QString::fromStdString(DialogStartFolder()));
    return dialog;
}

bool ChooseOpenFilePaths(QWidget* parent, std::vector<std::string>& paths)
{
    QFileDialog* dialog = CreateOpenFileDialog(parent);
    const bool ok = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    if (ok) {
        paths.clear();
        for (const QString& f : dialog->selectedFiles())
            paths.push_back(f.toStdString());
        NoteFileUsed(paths.front());
    }
    delete dialog;
    return ok;
}

bool ChooseOpenFilePath(QWidget* parent, std::string& path)
{
    std::vector<std::string> paths;
    if (!ChooseOpenFilePaths(parent, paths))
        return false;
    // The dialog lets several files be chosen; the first is taken.
    path = paths.front();
    return true;
}

}  // namespace quarn
