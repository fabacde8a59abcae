/*
 * Remembers, for the life of the process, the folder last used and the folder last saved to. The
 * Note functions update them and the start-folder functions read them, falling back from saved to
 * used to the home folder.
 */
#include "ui/RecentFolders.h"

#include <filesystem>

#include <QDir>

#include "platform/File.h"

namespace quarn {
namespace {

// An empty string means that nothing has been noted yet.
struct CRecent {
    std::string used;
    std::string saved;
};

CRecent& Recent()
{
    static CRecent recent;
    return recent;
}

// Only full paths are kept: a relative one would follow the current folder.
std::string RememberedFolderOf(const std::string& file)
{
    return !file.empty() && file.front() == '/' ? FolderOf(file) : std::string();
}

}  // namespace

std::string DialogStartFolder()
{
    const std::string& used = Recent().used;
    return used.empty() ? QDir::homePath().toStdString() : used;
}

std::string SaveStartFolder()
{
    const std::string& saved = Recent().saved;
    return saved.empty() ? DialogStartFolder() : saved;
}

void NoteFileUsed(const std::string& file)
{
    if (std::string folder = RememberedFolderOf(file); !folder.empty())
        Recent().used = std::move(folder);
}

void NoteFolderUsed(const std::string& folder)
{
    // A relative folder is ignored and the earlier one stays.
    if (std::filesystem::path(folder).is_absolute())
        Recent().used = folder;
}

void NoteFileSaved(const std::string& file)
{
    if (std::string folder = RememberedFolderOf(file); !folder.empty()) {
        // Copied first, since the next line moves the string away.
        Recent().used = folder;
        Recent().saved = std::move(folder);
    }
}

void ForgetRecentFolders() { Recent() = {}; }

}  // namespace quarn
