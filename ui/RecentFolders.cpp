#include "ui/RecentFolders.h"

#include <filesystem>

#include <QDir>

namespace quarn {
namespace {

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
std::string FolderOf(const std::string& file)
{
    const std::filesystem::path path(file);
    return path.is_absolute() ? path.parent_path().string() : std::string();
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
    if (std::string folder = FolderOf(file); !folder.empty())
        Recent().used = std::move(folder);
}

void NoteFolderUsed(const std::string& folder)
{
    if (std::filesystem::path(folder).is_absolute())
        Recent().used = folder;
}

void NoteFileSaved(const std::string& file)
{
    if (std::string folder = FolderOf(file); !folder.empty()) {
        Recent().used = folder;
        Recent().saved = std::move(folder);
    }
}

void ForgetRecentFolders() { Recent() = {}; }

}  // namespace quarn
