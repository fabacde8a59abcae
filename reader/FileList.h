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
// nothing, and is appended to failures when that is given. A folder reached
// again through a symbolic link is not entered twice. Once `abort` is set the
// walk ends at the next name; what was listed stays.
void EnumerateFolder(const std::string& folder, const CFolderOptions& options, std::vector<std::string>& files,
                     std::vector<CFolderFailure>* failures = nullptr, const CManualResetEvent* abort = nullptr);

// Splits command-line text at single blanks; no quoting; empty pieces dropped.
std::vector<std::string> SplitCommandLine(const std::string& text);

}  // namespace quarn
