// Building the list of files to read.
#pragma once

#include <string>
#include <vector>

#include "platform/Event.h"

namespace quarn {

struct CFolderOptions {
    bool subFolder = false;
    bool ext = false;  // exclusion by extension on
    bool str = false;  // with ext: skip ".str"
    bool mov = false;  // with ext: skip ".mov"
    bool operator==(const CFolderOptions&) const = default;
};

// A folder that could not be listed, with the errno of the failing call.
struct CFolderFailure {
    std::string path;
    int osError = 0;
};

// Appends the folder's files sorted bytewise, then (with subFolder) each sub
// folder's depth first, also sorted. A folder that cannot be listed adds
// nothing, and is appended to failures when that is given. The folder itself
// may be a symbolic link; symbolic links to folders inside it are neither
// entered nor listed (links to files are listed), and no folder is entered
// twice. Once `abort` is set the walk ends at the next name; what was
// listed stays.
void EnumerateFolder(const std::string& folder, const CFolderOptions& options, std::vector<std::string>& files,
                     std::vector<CFolderFailure>* failures = nullptr, const CManualResetEvent* abort = nullptr);

// The list with each cue sheet in it replaced by the files it names that
// hold a data track, in sheet order (a named file that is missing stays, so
// that its read shows why). A file a sheet of the list names is not read on
// its own as well; a sheet is never read through a sheet. A .cue file that
// is no sheet stays as it is.
std::vector<std::string> ExpandCueSheets(const std::vector<std::string>& files);

// Splits command-line text at single blanks; no quoting; empty pieces dropped.
std::vector<std::string> SplitCommandLine(const std::string& text);

}  // namespace quarn
