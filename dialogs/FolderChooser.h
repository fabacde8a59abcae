// The folder chooser with the browse options panel, and the Open dialog.
#pragma once

#include <string>
#include <vector>

#include "document/Settings.h"

class QFileDialog;
class QWidget;

namespace quarn {

class CBrowseOptionDlg;

// A non-native directory dialog titled "フォルダで開く", starting in folder
// (when it names one), with the panel above its buttons. On OK, folder and
// values take the choice; on cancel both stay untouched.
bool ChooseFolderWithOptions(QWidget* parent, std::string& folder, CFolderPanelValues& values);

// The chooser as ChooseFolderWithOptions builds it, for tests that drive it.
QFileDialog* CreateFolderChooser(QWidget* parent, const std::string& folder, const CFolderPanelValues& values,
                                 CBrowseOptionDlg** panel);

// Open with the filter of str::OpenFilter; one existing file. It starts in the
// folder a file dialog last used in this run.
bool ChooseOpenFilePath(QWidget* parent, std::string& path);
// The same dialog with several files chosen at once (Ctrl and Shift in its list).
bool ChooseOpenFilePaths(QWidget* parent, std::vector<std::string>& paths);
QFileDialog* CreateOpenFileDialog(QWidget* parent);

}  // namespace quarn
