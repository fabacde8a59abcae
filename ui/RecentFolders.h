// Where the file dialogs start: the folder last used in this run, and for
// Save the folder of the last save. Nothing of it is stored between runs.
#pragma once

#include <string>

namespace quarn {

// The folder last used by a file dialog, or the home folder before the first.
std::string DialogStartFolder();
// The folder of the last save, or DialogStartFolder() before the first.
std::string SaveStartFolder();

// A file chosen in a dialog: its folder becomes the last used.
void NoteFileUsed(const std::string& file);
// A folder chosen in a dialog becomes the last used.
void NoteFolderUsed(const std::string& folder);
// A file written by Save: its folder is the last used and the last saved.
void NoteFileSaved(const std::string& file);

// Back to the state at start, for tests.
void ForgetRecentFolders();

}  // namespace quarn
